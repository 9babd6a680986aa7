#include "battleview/hud/BattleUnitIcons.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "battleview/frame/BattleScenePasses.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "engine/maths/Vector3.h"
#include "engine/effects/ClampedConvert.h"
#include "engine/effects/DamageDecal.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::uint32_t kIconFlagBits = 16;
constexpr std::uint32_t kIconsPerRow = 16;
// World units of a tile, and the 2D view's shift of the icons to the right.
constexpr float kTileSize = 32.0f;
constexpr float kFlatViewShift = 10.0f;

// Places of n icons as steps of s along the camera's up (u) and side (v) vectors, first to
// last: pairs side by side, rows of them upwards, an odd icon alone on the top row.
struct TIconPlace {
  float u, v;
};
constexpr TIconPlace kLayouts[MAX_UNIT_ICONS][MAX_UNIT_ICONS] = {
    {{0, 0}},
    {{0, -1}, {0, 1}},
    {{2, 0}, {0, -1}, {0, 1}},
    {{2, -1}, {2, 1}, {0, -1}, {0, 1}},
    {{4, 0}, {2, -1}, {2, 1}, {0, -1}, {0, 1}},
    {{4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}},
    {{6, 0}, {4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}},
    {{6, -1}, {6, 1}, {4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}},
};

// The share of the icon size one icon gets when n show.
float IconScale(std::uint32_t n) {
  if (n <= 1) return 1.0f;
  if (n <= 3) return 0.66f;
  if (n <= 6) return 0.5f;
  return 0.45f;
}

bool IconsHidden(CBattleDisplay& battle, const TBattlePassView& view) {
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) {
    const CVizQueue* queue = battle.Viz().GetVizQueue(q);
    if (queue && queue->GetHead()) return true;
  }
  return view.alternateView || view.hideOverlays || view.hideIcons || battle.State().mUnitCamera;
}

// The point the icons stand on: the average place of the men standing, else the tile's
// centre, in tiles.
void IconAnchor(const CUnit& unit, float& x, float& y) {
  float sumX = 0.0f, sumY = 0.0f;
  std::uint32_t standing = 0;
  for (std::uint32_t i = 0; i < unit.mManCount && i < MAX_UNIT_MEN; ++i) {
    if (!unit.mMen[i].IsNormal()) continue;
    sumX += static_cast<float>(unit.mMen[i].x) / 64.0f;
    sumY += static_cast<float>(unit.mMen[i].y) / 64.0f;
    ++standing;
  }
  if (standing == 0) {
    x = static_cast<float>(unit.mTileX) + 0.5f;
    y = static_cast<float>(unit.mTileY) + 0.5f;
    return;
  }
  x = sumX / static_cast<float>(standing);
  y = sumY / static_cast<float>(standing);
}

}  // namespace

std::uint32_t CBattleUnitIcons::GetAlpha() const {
  return std::min<std::uint32_t>(255u, (30u - std::min<std::uint32_t>(mFadeCounter, 30u)) * 9u);
}

void CBattleUnitIcons::QueueUnitIcons(CBattleDisplay& battle, const TBattlePassView& view, const CMCamera& camera,
                                      CDamageDecal& store) {
  const CBattleMap* map = battle.GetMap();
  if (!map) return;
  CMVector3 up = camera.mUp;
  up.Normalize();
  CMVector3 side;
  CMVector3::Cross(camera.mUp, side, camera.mForward);
  side.Normalize();
  mPlacedCount = 0;

  bool reduced = false;
  if (IconsHidden(battle, view)) {
    if (gTweak[TWEAK_KEEP_UNIT_ICONS_VISIBLE] == 0) {
      mFadeCounter = UNIT_ICON_FADE_FRAMES;
      return;
    }
    reduced = true;
  }
  const std::uint32_t alpha = GetAlpha() << 24;
  const bool coop = battle.Game().GetGameMode() == GAME_MODE_COOP;

  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    CSide& units = battle.GetSide(s);
    for (std::uint32_t i = 0; i < units.mUnitCount; ++i) {
      const CUnit& unit = units.mUnits[i];
      if (unit.IsCarried() || unit.mRemoved || unit.mDead) continue;
      if (!battle.IsTileSeenByViewer(unit.mTileX, unit.mTileY)) continue;

      // What the selection's orders could aim at, then the unit's own icons: those shown
      // while its side moves, and those shown always.
      std::uint32_t flags = reduced ? 0u : battle.State().mTargetMarks[s][i];
      const std::uint32_t own = unit.mIconMask;
      std::uint32_t colour = 0xFFFFFFu;
      if (unit.mSide == battle.State().mSideToMove) {
        flags |= own;
        if (unit.mSide == 0 && !battle.IsLocalCoopOwner(unit.mTeam)) colour = 0x7F7F7Fu;
      }
      flags &= 0xFFFFu;
      if (flags == 0 && !reduced) flags = 1;
      flags |= own >> 16;
      const std::uint32_t n = std::min<std::uint32_t>(std::popcount(flags & 0xFFFFu), MAX_UNIT_ICONS);
      if (n == 0) continue;

      float x = 0.0f, y = 0.0f;
      IconAnchor(unit, x, y);
      const float height = map->GetHeightAt(x, y) * MapHeightStep() + static_cast<float>(unit.GetSquadDef(esaIconHeight));
      const CMVector3 anchor(kTileSize * x + (view.view2D ? kFlatViewShift : 0.0f), height, -kTileSize * y);
      const float size = static_cast<float>(unit.GetSquadDef(esaIconSize)) / 10.0f;
      const float step = size * IconScale(n);

      std::uint8_t sheet = static_cast<std::uint8_t>(unit.mSide);
      if (unit.mSide == 0 && coop && (unit.mTeam & 1) && battle.State().mLocalCoopSlot != 1) sheet = UNIT_ICON_SHEET_PARTNER;
      // The icon row is the unit's variant byte taken as signed (-1 .. 2 in the editor).
      const auto row = static_cast<std::int8_t>(unit.mTextureVariant & 0xFF);
      const std::uint32_t rowBase = static_cast<std::uint32_t>(row + 1) * kIconsPerRow;

      std::uint32_t placed = 0;
      for (std::uint32_t bit = 0; bit < kIconFlagBits && placed < MAX_UNIT_ICONS; ++bit) {
        if (!(flags & (1u << bit))) continue;
        const TIconPlace& place = kLayouts[n - 1][placed++];
        CDamageMark mark{};
        mark.position[0] = anchor.x + step * (place.u * up.x + place.v * side.x);
        mark.position[1] = anchor.y + step * (place.u * up.y + place.v * side.y) - (size - step);
        mark.position[2] = anchor.z + step * (place.u * up.z + place.v * side.z);
        mark.size = step;
        mark.colour = colour | alpha;
        mark.group = sheet;
        mark.cell = static_cast<std::uint8_t>(bit + rowBase);
        store.AddMark(mark);
        if (mPlacedCount < MAX_PLACED_ICONS) {
          mPlaced[mPlacedCount++] = {{mark.position[0], mark.position[1], mark.position[2]}, step, unit.mTileX,
                                     unit.mTileY};
        }
      }
    }
  }
}

bool CBattleUnitIcons::UnitTileAt(const TBattleCameraFrame& camera, std::int32_t x, std::int32_t y, std::int32_t w,
                                  std::int32_t h, std::int32_t& tileX, std::int32_t& tileY) const {
  if (w <= 0 || h <= 0) return false;
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  const float halfW = static_cast<float>(w) / 2.0f, halfH = static_cast<float>(h) / 2.0f;
  float nearest = 0.0f;
  bool found = false;
  for (std::uint32_t i = 0; i < mPlacedCount; ++i) {
    const TPlacedIcon& icon = mPlaced[i];
    // Into the view (row vectors), then the projection; an icon faces the camera, so its square
    // keeps its side on the screen.
    float v[4], clip[4];
    for (int c = 0; c < 4; ++c) {
      v[c] = icon.position[0] * camera.view[0][c] + icon.position[1] * camera.view[1][c] +
             icon.position[2] * camera.view[2][c] + camera.view[3][c];
    }
    for (int c = 0; c < 4; ++c) {
      clip[c] = v[0] * camera.projection[0][c] + v[1] * camera.projection[1][c] + v[2] * camera.projection[2][c] +
                v[3] * camera.projection[3][c];
    }
    if (!(clip[3] > 0.0f)) continue;
    const float sx = (clip[0] / clip[3] + 1.0f) * halfW, sy = (1.0f - clip[1] / clip[3]) * halfH;
    const float rx = icon.size * camera.projection[0][0] / clip[3] * halfW;
    const float ry = icon.size * camera.projection[1][1] / clip[3] * halfH;
    if (px < sx - rx || px > sx + rx || py < sy - ry || py > sy + ry) continue;
    if (found && clip[3] >= nearest) continue;
    nearest = clip[3];
    tileX = icon.tileX;
    tileY = icon.tileY;
    found = true;
  }
  return found;
}

std::int32_t CBattleUnitIcons::CompareMarksByDistance(const CDamageMark& a, const CDamageMark& b, const CMVector3& eye) {
  const auto distance = [&eye](const CDamageMark& mark) {
    const CMVector3 d(mark.position[0] - eye.x, mark.position[1] - eye.y, mark.position[2] - eye.z);
    // Held to a range no view reaches, so that the truncation is always defined.
    return ClampedTrunc(d.Length(), 0, 1 << 24);
  };
  return distance(b) - distance(a);
}
