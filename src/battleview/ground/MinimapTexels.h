#pragma once
// The minimap's picture: one texel a playable tile in a 256 x 256 ARGB image, made from the
// battle alone (no device), so that the drawing uploads it and a test or the map fuzzer reads
// it. Texel (i, j) belongs to tile (i + 16, j + 16); a playable area wider or taller than the
// image is cut at its edge (map files come from outside).
#include "battle/effects/BattleAnimSlot.h"

#include <cstdint>
#include <vector>

class CBattleMap;
class CSide;

inline constexpr std::int32_t MINIMAP_TEXTURE_SIDE = 256;
inline constexpr std::uint32_t MINIMAP_CLEAR_COLOUR = 0xEE339933u;       // the whole image at turn tick 0
inline constexpr std::uint32_t MINIMAP_SELECTED_COLOUR = 0x00FFFF00u;    // the selected unit, with its alpha
inline constexpr std::uint32_t MINIMAP_PARTNER_COLOUR = 0xE0009900u;     // a co-op partner's unit
inline constexpr std::uint32_t MINIMAP_SIDE_COLOURS[2] = {0x00FFFFFFu, 0x00FF1111u};

// What the picture is made of.
struct TMinimapScene {
  const CBattleMap* map = nullptr;
  const CSide* sides = nullptr;               // both sides, null for none
  const TBattleAnimSlot* markers = nullptr;   // BATTLE_ANIM_SLOTS slots, null for none
  std::int32_t viewingSide = 0;
  std::int32_t sideToMove = 0;
  std::int32_t selectedUnit = -1;             // of the side to move
  std::int32_t turnTick = 0;
  std::uint8_t flash = 0;                     // the units' flash countdown, 0 none
  bool showHidden = false;                    // the editor's preview shows units out of sight
  std::uint32_t sideColours[2] = {MINIMAP_SIDE_COLOURS[0], MINIMAP_SIDE_COLOURS[1]};  // 0x00RRGGBB
  // Bit i: unit i of the side to move belongs to the co-op partner, not to this player.
  std::uint64_t partnerUnits = 0;
};

class CMinimapTexels {
 public:
  CMinimapTexels();

  // The picture made again from the scene. Texels outside the playable area keep what they
  // held, unless the turn tick is 0, when the whole image is cleared first.
  void Rebuild(const TMinimapScene& scene);

  std::uint32_t At(std::int32_t column, std::int32_t row) const {
    return mTexels[static_cast<std::size_t>(row) * MINIMAP_TEXTURE_SIDE + static_cast<std::size_t>(column)];
  }
  const std::uint32_t* Data() const { return mTexels.data(); }

  // The texels the playable area takes along a map side of that many tiles (0 when none).
  static std::int32_t PlayableTexels(std::int32_t mapSide);
  // The viewing side's sight of a tile as the minimap shows it: 0 never seen, 1 in sight, 2
  // seen before; a tile whose occupant is always seen counts as in sight.
  static std::uint32_t SightOf(const CBattleMap& map, std::int32_t x, std::int32_t y, std::int32_t side);

 private:
  std::uint32_t& Texel(std::int32_t column, std::int32_t row) {
    return mTexels[static_cast<std::size_t>(row) * MINIMAP_TEXTURE_SIDE + static_cast<std::size_t>(column)];
  }
  void PaintMarkers(const TMinimapScene& scene, std::int32_t columns, std::int32_t rows);
  void PaintUnits(const TMinimapScene& scene, std::int32_t columns, std::int32_t rows);

  std::vector<std::uint32_t> mTexels;
};
