#pragma once
// The scenario editor's brush over the battle map: what the editor panels chose and what the
// mouse holds down on the map. The editor sets it; the battle screen paints with it once a
// frame and turns the brush preview with its rotation.
#include <cstdint>
#include <vector>

struct CObjectDef;

// What the brush paints.
inline constexpr std::int32_t EDITOR_BRUSH_TILES = 0;
inline constexpr std::int32_t EDITOR_BRUSH_SCENARIO_MARKS = 4;
// A scenario mark painted with the second button: the mark's other meaning.
inline constexpr std::uint8_t SCENARIO_MARK_ALTERNATE = 64;
// Held while painting scenario marks, the first button erases them.
inline constexpr std::int32_t EDITOR_ERASE_KEY = 0x2E;

struct TEditorBrush {
  std::int32_t cursorX = -1;     // the tile under the mouse; below 0 when none
  std::int32_t cursorY = -1;
  std::int32_t mode = EDITOR_BRUSH_TILES;
  // A tile definition (or, with `singleCell`, a packed tile id), or a scenario mark index.
  std::int32_t selection = 0;
  std::int32_t rotation = 0;     // quarter turns, 0..3
  std::uint8_t firstButton = 0;  // held on the map
  std::uint8_t secondButton = 0;
  std::uint8_t singleCell = 0;
  // The tile set the auto-tiling chooses variants in; an index beyond the sets turns it off.
  std::int32_t tileSet = -1;

  // The map point under the mouse in tiles (fractions within the cursor tile).
  float pointX = 0.0f;
  float pointY = 0.0f;
  // The object the editor places: its definition (none: nothing is placed), its turn in
  // degrees, whether a snapped object takes the turn of the point it snaps to, and the
  // drawing choice it is placed with.
  const CObjectDef* object = nullptr;
  std::int32_t objectDegrees = 0;
  std::uint8_t snapRotation = 0;
  std::uint8_t objectDrawFlag = 0;
  // The objects picked for dragging (by id) and the tile they are dragged to (below 0: none).
  std::vector<std::uint32_t> selectedObjects;
  std::int32_t dragX = -1;
  std::int32_t dragY = -1;
  // The squad template the editor places units of; below 0 none.
  std::int32_t unitTemplate = -1;
  // The unit (by id) picked with Shift to move with the pointer; below 0 none.
  std::int32_t dragUnit = -1;
};
