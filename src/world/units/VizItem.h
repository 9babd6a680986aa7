#pragma once
// TVizItem: one timed visual step of the battle (a camera move, a unit turning, an
// animation, a floating text, a pause...). The visualisation queues hand the steps that
// animate a unit to that unit's own chain, so the record is shared by both.
//
// Steps live in memory only. A step names its unit and its script instance by id, and the
// queue finds them again when the step plays: a unit or script that has gone by then makes
// the step be skipped, never followed into freed memory.

#include <cstdint>

enum EVizType : std::int32_t {
  VIZ_CAMERA = 0,          // move the camera to show or centre a tile
  VIZ_TURN_TO_FIRE = 1,    // turn a unit, or its turret, towards a tile to fire
  VIZ_TURN_TO_FACE = 2,    // turn a unit to face a tile
  VIZ_UNIT_ANIM = 3,       // play a named animation on men of a unit
  VIZ_SPOT_ANIM = 4,       // play an animation file at a map point
  VIZ_TILE_TEXT = 5,       // floating text over a tile
  VIZ_UNIT_TEXT = 6,       // floating text over a unit
  VIZ_CALL = 7,            // deferred call of a built-in or a script FUNCTION
  VIZ_DELAY = 8,           // pause
  VIZ_WAIT_ON_MOVE = 9,    // wait until a unit has stopped moving
  VIZ_UNUSED = 10,         // a pool item never handed out
};

inline constexpr std::uint32_t VIZ_ANIM_FILE_SIZE = 32;
inline constexpr std::uint32_t VIZ_ANIM_NAME_SIZE = 32;
inline constexpr std::uint32_t VIZ_STRING_SIZE = 64;
inline constexpr std::uint32_t VIZ_PARAM_COUNT = 12;
inline constexpr std::int32_t VIZ_NO_UNIT = -1;

struct TVizItem {
  std::int32_t Type = VIZ_UNUSED;
  char animFile[VIZ_ANIM_FILE_SIZE] = {};
  char string[VIZ_STRING_SIZE] = {};
  std::int32_t Unit = VIZ_NO_UNIT;       // unit id (side * 1000 + index): types 1, 2, 3, 6, 9
  std::uint32_t Instance = 0;            // type 7: id of the script instance that owns the FUNCTION
  std::uint8_t hasInstance = 0;
  std::int32_t x = 0;                    // type 7: a reinforcement pop-up's side + 1, else 0
  std::int32_t y = 0;                    // type 7: the pop-up's reinforcement group
  std::int32_t data = 0;
  char animName[VIZ_ANIM_NAME_SIZE] = {}; // type 3
  std::uint32_t Colour = 0;
  std::int32_t Mask = 0;                 // type 3: men bits, negative = hold the last animation
  std::int32_t endFrame = 0;             // types 1, 2, 3: the no-wait flag
  std::int32_t params[VIZ_PARAM_COUNT] = {};
  std::int32_t ticksLeft = 0;            // type 4, once started: ticks until it ends
  std::uint32_t sequenceId = 0;
  std::uint8_t done = 0;
  std::uint8_t inUnitChain = 0;          // a unit's chain still holds the step
  TVizItem* next = nullptr;              // the following step of the unit's chain
};
