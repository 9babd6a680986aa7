#pragma once
// TOrderRecord: one order of a battle. Every change a player, the computer or a script makes to
// a battle enters it as one of these: which FUNCTION of which script runs with which 12
// arguments, and the synchronised seed before and after it ran. Records wait on the battle's
// pending list until the next update runs them, then stay in its replay list, and travel in
// saves and turn files as 140 little-endian bytes:
//
//   offset  0  kind                      offset 24  12 arguments
//          4  turn tick it ran at               72  0 (the script, found again on reading)
//          8  owner                             76  FUNCTION name, 64 bytes, terminated
//         12  seed before, 16 seed after
//         20  FUNCTION index (turn-control records: the sub-kind)
//
// The kinds, and what each part of the battle does with each, are in OrderKinds.h. In memory
// the owning script is held by its instance id; on disk it is found again from the kind and
// the owner (CBattleOrders::RelinkOrderScript).
#include "battle/orders/OrderKinds.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t ORDER_RECORD_SIZE = 140;
inline constexpr std::int32_t ORDER_ARG_COUNT = 12;
inline constexpr std::size_t ORDER_NAME_SIZE = 64;
// Records the pending list holds at most, counting those run in the current update: ten
// orders for every unit of both sides (2 x 64), far past what the game's own scripts queue at
// once. An order past it is dropped with a warning, and so a chain of orders that issue
// orders without end is cut within its update.
inline constexpr std::size_t MAX_PENDING_ORDERS = 1280;
// What AddCustomOrder answers when the pending list is full.
inline constexpr std::int32_t ORDER_LIST_FULL = -2;

struct TOrderRecord {
  std::int32_t kind = 0;
  std::int32_t tick = 0;
  std::int32_t owner = 0;
  std::uint32_t seedBefore = 0;
  std::uint32_t seedAfter = 0;
  std::int32_t function = 0;
  std::int32_t args[ORDER_ARG_COUNT] = {};
  std::uint32_t scriptId = 0;  // in memory only
  char name[ORDER_NAME_SIZE] = {};
};

// The record as its 140 bytes, offset 72 written as 0.
void WriteOrderRecord(const TOrderRecord& record, std::uint8_t (&bytes)[ORDER_RECORD_SIZE]);
// The record from its 140 bytes; the script id is 0 and the name is terminated within its 64
// bytes whatever the bytes hold.
TOrderRecord ReadOrderRecord(const std::uint8_t (&bytes)[ORDER_RECORD_SIZE]);
