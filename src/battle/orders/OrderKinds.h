#pragma once
// The kinds of order record, and what each part of the battle does with a record of each kind:
// one row a kind in the table that FindOrderKind reads (OrderKinds.cpp). The choice's script
// when an order is issued, the check a fresh record passes again where it runs, the replay of
// a received or replayed record and the tick order of a turn file all ask the table, never the
// kind number. A kind is added by a row there; the table does not compile while a row lacks
// what the replay needs, and a number without a row (one a forged or foreign turn carries) is
// refused by the replay as a record the sender could not have given.
//
// The numbers are those records carry in saves and turn files (OrderRecord.h): never renumber.
#include <cstdint>
#include <string>

class CBattleOrders;
class CBattleTurnFiles;
class CScriptInstance;
struct TOrderRecord;

inline constexpr std::int32_t ORDER_KIND_UNIT = 0;          // owner: the acting unit's id
inline constexpr std::int32_t ORDER_KIND_BONUS = 1;         // owner: side << 8 | bonus script index
inline constexpr std::int32_t ORDER_KIND_TURN_CONTROL = 3;  // FUNCTION index: the sub-kind
inline constexpr std::int32_t ORDER_KIND_NO_FUNCTION = 4;   // end of turn (owner -1), deployment placement
inline constexpr std::int32_t ORDER_KIND_CUSTOM = 5;        // owner: the script instance's id
// One past the highest number a kind has (2 names none).
inline constexpr std::int32_t ORDER_KIND_LIMIT = 6;
// The sub-kinds of a turn-control record: a surrender (owner: the winning side), a
// co-operative end of turn, and the end of a turn by mail (the tick it ended at, the seed it
// left), the last record of its file.
inline constexpr std::int32_t ORDER_TURN_CONTROL_SURRENDER = 0;
inline constexpr std::int32_t ORDER_TURN_CONTROL_COOP_END = 1;
inline constexpr std::int32_t ORDER_TURN_CONTROL_TURN_END = 2;

// One kind's row. Exactly one of `vouch` and `play` is set: a record either runs a FUNCTION of
// a script (the replay asks `vouch` which, then runs it as every order runs) or is played by
// the battle itself. The other columns may be null, meaning the kind has nothing of its own
// there.
struct TOrderKind {
  std::int32_t kind = -1;
  const char* name = nullptr;
  // Issuing: the script the kind's owner names, null when it names none (a unit gone, a bonus
  // card index past the side's cards). An offered choice of the kind runs in it.
  CScriptInstance* (CBattleOrders::*ownerScript)(std::int32_t owner) = nullptr;
  // Executing: a fresh record checked again just before it runs, as another machine's replay
  // will check it; false with what was expected, and the record does not run.
  bool (CBattleTurnFiles::*recheck)(const TOrderRecord& record, std::string& expected) = nullptr;
  // The replay of a record that runs a FUNCTION: the script it may run in for the replayed
  // side, or null with `expected` saying what it should have been (empty: a record that was
  // warned about and runs nothing).
  CScriptInstance* (CBattleTurnFiles::*vouch)(const TOrderRecord& record, std::string& expected) = nullptr;
  // The replay of a record the battle plays itself; `last`, no record of the list follows it.
  void (CBattleTurnFiles::*play)(TOrderRecord& record, bool last) = nullptr;
  // Turn files: the record ends a run of ticks, and the ticks after it count from 0 again.
  bool (*restartsTicks)(const TOrderRecord& record) = nullptr;
};

// The row of kind number `kind`, null when no kind has that number.
const TOrderKind* FindOrderKind(std::int32_t kind);
