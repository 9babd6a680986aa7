#pragma once
// TVizItem: one timed visual step of the battle (a camera move, a unit turning, an
// animation, a floating text, a pause...). The visualisation queues hand the steps that
// animate a unit to that unit's own chain, so the record is shared by both.
//
// Its 192-byte form is written little-endian in the order of the fields below, with the
// unit, instance, animation name and chain links written as 0 (they are rebuilt by whoever
// reads the record back).

#include <cstdint>

class CUnit;
class CScriptInstance;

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
inline constexpr std::uint32_t VIZ_STRING_SIZE = 64;
inline constexpr std::uint32_t VIZ_PARAM_COUNT = 12;
inline constexpr std::uint32_t VIZ_ITEM_RECORD_SIZE = 192;

struct TVizItem {
  std::int32_t Type = VIZ_UNUSED;
  char animFile[VIZ_ANIM_FILE_SIZE] = {};
  char string[VIZ_STRING_SIZE] = {};
  CUnit* Unit = nullptr;                 // types 1, 2, 3, 6, 9
  CScriptInstance* Instance = nullptr;   // type 7: the owner of a script FUNCTION; shares Unit's slot
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t data = 0;
  const char* animName = nullptr;        // type 3; the text must outlive the item
  std::uint32_t Colour = 0;
  std::int32_t Mask = 0;                 // type 3: men bits, negative = hold the last animation
  std::int32_t endFrame = 0;             // types 1, 2, 3: the no-wait flag
  std::int32_t params[VIZ_PARAM_COUNT] = {};
  std::uint32_t sequenceId = 0;
  std::uint8_t done = 0;
  TVizItem* next = nullptr;              // the following step of the unit's chain
};

void WriteVizItem(const TVizItem& item, std::uint8_t (&out)[VIZ_ITEM_RECORD_SIZE]);
// The pointer fields come back empty.
TVizItem ReadVizItem(const std::uint8_t (&in)[VIZ_ITEM_RECORD_SIZE]);
