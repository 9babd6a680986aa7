#pragma once
// A running battle animation: an animation file played at a map point (a spot animation), in
// one of the battle's 256 slots, with the effect that plays with it. The battle state stores
// each slot as the animation's name and this record.
#include <cstdint>

inline constexpr std::uint32_t BATTLE_ANIM_SLOTS = 256;
inline constexpr std::uint32_t BATTLE_ANIM_NAME_SIZE = 32;
inline constexpr std::uint32_t BATTLE_ANIM_SLOT_RECORD_SIZE = 48;
inline constexpr std::int32_t BATTLE_ANIM_FREE = -1;

struct TBattleAnimSlot {
  char name[BATTLE_ANIM_NAME_SIZE] = {};  // the loaded animation's name, empty when free
  std::int32_t anim = BATTLE_ANIM_FREE;   // the loaded animation's id
  float x = 0.0f;                         // map point in tiles
  float y = 0.0f;
  std::int32_t effect = -1;               // effect number, -1 none
  std::int32_t effectInstance = -1;       // the running effect, -1 none
  std::int32_t ticksLeft = 0;
  std::uint32_t sequenceId = 0;           // the visual step it ends
  std::int32_t showSide = -1;
  std::int32_t facing = 0;
  std::int32_t frame = 0;
  std::uint8_t loops = 0;
};
