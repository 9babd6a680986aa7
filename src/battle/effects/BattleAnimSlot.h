#pragma once
// A running battle animation or effect marker: an animation of the registry played at a map
// point, in one of the battle's 256 slots, with the particle effect that follows it. The
// battle fills, advances and frees the slots in its tick; the drawing only poses their models.
// The battle state stores each slot as the animation's name and a 48-byte record: position
// (3 floats), id, a pointer written as 0, time, a pointer written as 0, finish time, sequence
// id, loop value, minimap colour, heading (16 bits), side filter, billboard flag.
#include <cstdint>

inline constexpr std::uint32_t BATTLE_ANIM_SLOTS = 256;
inline constexpr std::uint32_t BATTLE_ANIM_NAME_SIZE = 32;
inline constexpr std::uint32_t BATTLE_ANIM_SLOT_RECORD_SIZE = 48;
inline constexpr std::int32_t BATTLE_ANIM_FREE = -1;       // id of a free slot
inline constexpr std::int32_t BATTLE_ANIM_NO_EFFECT = -2;  // id of a slot without a particle effect
// The reference a slot's particle effect carries: the slot | this.
inline constexpr std::uint32_t BATTLE_ANIM_EFFECT_TAG = 0xC0000000u;

struct TBattleAnimSlot {
  char name[BATTLE_ANIM_NAME_SIZE] = {};  // the animation's name, empty for none
  float position[3] = {};                 // world units: x, height, z
  std::int32_t id = BATTLE_ANIM_FREE;     // free, no effect, or the effect instance
  float time = 0.0f;                      // seconds played, one tick's 1/30 at a time
  std::int32_t finishTime = -1;           // milliseconds after which its visual step ends, -1 none
  std::uint32_t sequenceId = 0;           // the visual step it ends
  std::int32_t loop = 0;                  // an effect marker's id; negative loops
  std::uint32_t minimapColour = 0;        // 0xAARRGGBB on the minimap, 0 not shown there
  std::int16_t heading = 0;               // degrees
  std::uint8_t sideFilter = 0;            // 0 both sides, else the only side that sees it + 1
  std::uint8_t billboard = 0;             // turns to face the camera
  // Not saved: the registry entry of the name, bound again after a load; -1 none.
  std::int32_t anim = -1;

  bool IsUsed() const { return id != BATTLE_ANIM_FREE; }
  // Whether the viewing side sees it.
  bool IsSeenBy(std::int32_t viewingSide) const { return sideFilter == 0 || sideFilter == viewingSide + 1; }
};
