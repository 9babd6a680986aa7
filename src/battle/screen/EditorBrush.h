#pragma once
// The scenario editor's brush over the battle map: what the editor panels chose and what the
// mouse holds down on the map. The editor sets it; the battle screen paints with it once a
// frame and turns the brush preview with its rotation.
#include <cstdint>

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
};
