#pragma once
// One queued reaction: five words in this order. At most MAX_REACTIONS wait to run; a reactor
// word with REACTOR_OBJECT_BIT names a map object.
#include <cstdint>

inline constexpr std::uint32_t MAX_REACTIONS = 64;
inline constexpr std::uint32_t REACTOR_OBJECT_BIT = 0x80000000u;

struct TReactionEntry {
  std::int32_t actingUnit;   // id of the unit whose action provoked it
  std::uint32_t reactor;     // side << 24 | index, or object id | REACTOR_OBJECT_BIT
  std::int32_t score;        // higher runs first
  std::int32_t function;     // the reactor's FUNCTION that won
  std::int32_t check;        // its CHECK_ result (0 for objects)
};
static_assert(sizeof(TReactionEntry) == 20);
