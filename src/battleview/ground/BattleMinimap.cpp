/*
 * Turns the battle's state into a map picture and puts it on the screen as two strips, a textured
 * quad and a camera arrow. Draw runs the frame: it picks the mode, rebuilds and uploads the texels
 * when something changed, lets Place work out the layout and hands over to DrawStrips. The layout
 * ties the geometry together: QuadVertices and ArrowVertices turn by 90 degrees less its angle and
 * ScreenToTile turns back by the same amount, so the three must change together. The texture
 * belongs to one device, and Upload makes it again for another.
 */
#include "battleview/ground/BattleMinimap.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "engine/maths/Vector2.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
// The default corner of the minimap, in 1024 x 768 units.
constexpr std::int32_t kDefaultRight = 1022;
constexpr std::int32_t kDefaultBottom = 650;
// The texture coordinates stop just short of the playable area's far edge.
constexpr float kEdgeInset = 0.000001f;
constexpr float kVertexDepth = 0.0f;
// Both strips hold positions already in screen space; one rhw for all vertices keeps the texture
// mapping flat, without perspective.
constexpr float kVertexRhw = 0.1f;

// A screen coordinate in 1024 x 768 units scaled to the screen, as integers; a setting far
// off the screen is held where the rectangle's sums cannot overflow.
std::int32_t ScaleToScreen(std::int64_t units, std::int32_t screen, std::int32_t reference) {
  // The product is taken in 64 bits, so a large setting cannot overflow before the clamp. 1022
  // units on a screen 1920 wide give 1022 * 1920 / 1024 = 1916, cut down from 1916.25.
  constexpr std::int64_t kFar = std::int64_t{1} << 24;
  return static_cast<std::int32_t>(std::clamp(units * screen / reference, -kFar, kFar));
}

// An offset turned by `degrees` and moved to the centre.
void PlaceTurned(float dx, float dy, float degrees, const float (&centre)[2], TMinimapVertex& vertex) {
  CMVector2 point(dx, dy);
  point.Rotate(degrees * kDegreesToRadians);
  vertex.x = centre[0] + point.x;
  vertex.y = centre[1] + point.y;
}

TMinimapVertex Vertex(std::uint32_t colour, float u, float v) {
  return TMinimapVertex{0.0f, 0.0f, kVertexDepth, kVertexRhw, colour, u, v};
}

}  // namespace

CBattleMinimap::CBattleMinimap() = default;

CBattleMinimap::~CBattleMinimap() { ReleaseTexture(); }

std::int32_t CBattleMinimap::ModeOf(std::int32_t option, std::int32_t forced) {
  // Only -1 means "not forced". Option 2 with forced -1 gives 2; option 0 with forced 7 gives
  // MINIMAP_MODE_OFF, as does an option out of range.
  const std::int32_t mode = forced != -1 ? forced : option;
  return mode >= MINIMAP_MODE_NORMAL && mode <= MINIMAP_MODE_LARGE ? mode : MINIMAP_MODE_OFF;
}

TMinimapLayout CBattleMinimap::Place(const TMinimapPlacement& in) {
  TMinimapLayout out;
  out.mapWidth = in.mapWidth;
  out.mapHeight = in.mapHeight;
  const bool large = in.mode == MINIMAP_MODE_LARGE;
  out.scale = large ? 4 : 2;
  // The mean of the two screen ratios, so that one factor serves both directions: 1280 x 1024
  // gives (1.25 + 1.333) / 2, about 1.29.
  out.uiScale = (static_cast<float>(in.screenWidth) / 1024.0f + static_cast<float>(in.screenHeight) / 768.0f) / 2.0f;
  if (in.mapView) {
    out.angle = 0.0f;
  } else if (large) {
    out.angle = in.forcedMode == MINIMAP_MODE_LARGE ? 0.0f : static_cast<float>(in.northAngle);
  } else {
    out.angle = in.cameraHeading;
  }
  const std::int32_t columns = CMinimapTexels::PlayableTexels(in.mapWidth);
  const std::int32_t rows = CMinimapTexels::PlayableTexels(in.mapHeight);
  // Cut down to whole pixels: 64 columns at scale 2 and uiScale 1.29 give 165.
  out.width = static_cast<std::int32_t>(static_cast<float>(out.scale * columns) * out.uiScale);
  out.height = static_cast<std::int32_t>(static_cast<float>(out.scale * rows) * out.uiScale);
  const std::int32_t w = out.width, h = out.height;
  out.shown = w > 0 && h > 0;

  std::int32_t x = kDefaultRight, y = kDefaultBottom;
  if (in.positionX != MINIMAP_DEFAULT_POSITION) {
    x = in.positionX;
    y = in.positionY;
  }
  // The sign of y chooses what the position means: from 0 up, (x, y) is the bottom right corner;
  // below 0, x and -y are the centre.
  if (y >= 0) {
    const std::int32_t right = ScaleToScreen(x, in.screenWidth, 1024);
    const std::int32_t bottom = ScaleToScreen(y, in.screenHeight, 768);
    // In this branch the rectangle need not lie where the quad is drawn: the quad turns about the
    // centre, and ScreenToTile moves a point from there to the rectangle's middle before testing
    // it.
    out.rect = KernelRect{right - w, bottom - h, right, bottom};
    const std::int32_t turn = static_cast<std::int32_t>(out.angle);
    const bool square = static_cast<float>(turn) == out.angle;
    // The quad is turned by 90 less the angle, so at 0 and 180 it lies on its side: its height
    // runs across the screen and its width down it. Hence h shifts x and w shifts y.
    if (large && square && (turn == 0 || turn == 180)) {
      out.centre[0] = static_cast<float>(right - h / 2 - 4);
      out.centre[1] = static_cast<float>(bottom - w / 2);
    } else if (large && square && (turn == 90 || turn == 270)) {
      out.centre[0] = static_cast<float>(right - w / 2 - 4);
      out.centre[1] = static_cast<float>(bottom - h / 2);
    } else {
      // Far enough from the corner that the quad stays on the screen at any turn.
      const std::int32_t reach = std::max(w, h) * 140 / 200;
      // Seven tenths of the longer side, close to the half diagonal of a square: 200 x 200 puts
      // the centre 140 pixels in from both edges.
      out.centre[0] = static_cast<float>(right - reach);
      out.centre[1] = static_cast<float>(bottom - reach);
    }
  } else {
    const std::int32_t cx = ScaleToScreen(x, in.screenWidth, 1024);
    // Widened before the sign change, since the lowest 32-bit value has no positive counterpart.
    // On a 2048 x 1536 screen, x 512 and y -384 put the centre at (1024, 768).
    const std::int32_t cy = ScaleToScreen(-static_cast<std::int64_t>(y), in.screenHeight, 768);
    // Right and bottom are left and top plus the full size, so a width of 165 still spans 165
    // pixels after the halving.
    out.rect = KernelRect{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    out.centre[0] = static_cast<float>(cx);
    out.centre[1] = static_cast<float>(cy);
  }
  return out;
}

void CBattleMinimap::QuadVertices(const TMinimapLayout& layout, TMinimapVertex (&out)[4]) {
  // The playable part fills only the start of the 256-texel side: 64 columns end at u = 0.25, less
  // the inset.
  const float u1 = static_cast<float>(CMinimapTexels::PlayableTexels(layout.mapWidth)) / 256.0f - kEdgeInset;
  const float v1 = static_cast<float>(CMinimapTexels::PlayableTexels(layout.mapHeight)) / 256.0f - kEdgeInset;
  const float halfW = static_cast<float>(layout.width) / 2.0f, halfH = static_cast<float>(layout.height) / 2.0f;
  const float turn = 90.0f - layout.angle;
  const float corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {-halfW, halfH}, {halfW, halfH}};
  // Both coordinates run backwards, so the first texel lands at the unturned bottom right.
  // ArrowVertices and ScreenToTile count from the map's far edge for the same reason.
  const float uv[4][2] = {{u1, v1}, {0.0f, v1}, {u1, 0.0f}, {0.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    out[i] = Vertex(0xFFFFFFFFu, uv[i][0], uv[i][1]);
    PlaceTurned(corners[i][0], corners[i][1], turn, layout.centre, out[i]);
  }
}

void CBattleMinimap::ArrowVertices(const TMinimapLayout& layout, const TMinimapPlacement& placement,
                                   const float (&target)[2], TMinimapVertex (&out)[4]) {
  const float pixels = static_cast<float>(layout.scale) * layout.uiScale;
  // Pixels from the quad's middle before the turn. With a map 96 wide, a target at 48, 2 pixels a
  // tile and a width of 128 this is (96 - 48 - 16) * 2 - 64 = 0, the middle.
  const float px = (static_cast<float>(layout.mapWidth) - target[0] - 16.0f) * pixels - static_cast<float>(layout.width) / 2.0f;
  const float py = (static_cast<float>(layout.mapHeight) - target[1] - 16.0f) * pixels - static_cast<float>(layout.height) / 2.0f;
  TMinimapVertex tip = Vertex(MINIMAP_ARROW_TIP_COLOUR, 0.0f, 0.0f);
  PlaceTurned(px, py, 90.0f - layout.angle, layout.centre, tip);

  const float sx = static_cast<float>(placement.screenWidth) / 1024.0f;
  const float sy = static_cast<float>(placement.screenHeight) / 768.0f;
  // The normal minimap already turns with the camera, so the difference is 0 and the arrow points
  // straight up; on the large one it shows the heading against the map's fixed angle.
  const float heading = placement.mapView ? 0.0f : placement.cameraHeading - layout.angle;
  // In strip order: left tail, tip, notch, right tail, so the two triangles share the edge from
  // tip to notch. Screen y grows downwards, which makes the unturned arrow point up.
  const float offsets[4][2] = {{-6.0f * sx, 12.0f * sy}, {0.0f, 0.0f}, {0.0f, 8.0f * sy}, {6.0f * sx, 12.0f * sy}};
  const float origin[2] = {tip.x, tip.y};
  for (int i = 0; i < 4; ++i) {
    out[i] = Vertex(i == 1 ? MINIMAP_ARROW_TIP_COLOUR : MINIMAP_ARROW_COLOUR, 0.0f, 0.0f);
    PlaceTurned(offsets[i][0], offsets[i][1], heading, origin, out[i]);
  }
}

bool CBattleMinimap::ScreenToTile(const TMinimapLayout& layout, std::int32_t& x, std::int32_t& y) {
  if (!layout.shown) return false;
  // Turned back about the centre, then laid on the unturned rectangle.
  CMVector2 point(static_cast<float>(x) - layout.centre[0], static_cast<float>(y) - layout.centre[1]);
  point.Rotate(-(90.0f - layout.angle) * kDegreesToRadians);
  const KernelRect& r = layout.rect;
  const float px = point.x + static_cast<float>(r.left + r.right) / 2.0f;
  const float py = point.y + static_cast<float>(r.top + r.bottom) / 2.0f;
  // The left and top edges count as inside, the right and bottom ones do not. The negated form
  // also turns away a NaN before it could reach the integer casts.
  if (!(px >= static_cast<float>(r.left) && px < static_cast<float>(r.right) && py >= static_cast<float>(r.top) &&
        py < static_cast<float>(r.bottom)))
    return false;
  // Whole texels, rounded to the nearest: the point only moves the camera.
  const float half = static_cast<float>(layout.scale) / 2.0f, scale = static_cast<float>(layout.scale);
  // The test above keeps the offset from going below 0, so adding half a tile and cutting down
  // rounds to the nearest: at scale 4 and uiScale 1, offset 5 gives column 1 and offset 6 gives
  // column 2.
  const auto column = static_cast<std::int32_t>(((px - static_cast<float>(r.left)) / layout.uiScale + half) / scale);
  const auto row = static_cast<std::int32_t>(((py - static_cast<float>(r.top)) / layout.uiScale + half) / scale);
  x = layout.mapWidth - MAP_BORDER - column;
  y = layout.mapHeight - MAP_BORDER - row;
  return true;
}

TMinimapScene CBattleMinimap::ReadScene(CBattleDisplay& battle, std::uint8_t flash) {
  TMinimapScene scene;
  const CBattleMap* map = battle.GetMap();
  scene.map = map;
  scene.sides = battle.GetSides();
  scene.markers = battle.State().mAnimSlots;
  scene.viewingSide = battle.State().mViewingSide;
  scene.sideToMove = battle.State().mSideToMove;
  scene.selectedUnit = battle.State().mSelectedUnit;
  scene.turnTick = battle.State().mTurnTick;
  scene.flash = flash;
  scene.showHidden = battle.State().mPreviewMode != 0;
  // Without a map no side is looked up. A side with an id outside the arena, or a colour of 0 once
  // the top byte is masked off, keeps the colour the scene started with.
  for (std::uint32_t side = 0; side < 2 && map; ++side) {
    const std::int32_t id = map->mSideId[side];
    if (!gSideArena || id < 0 || static_cast<std::uint32_t>(id) >= gSideArena->GetSideCount()) continue;
    const std::uint32_t colour = gSideArena->GetSide(static_cast<std::uint32_t>(id)).uiColour & 0xFFFFFFu;
    if (colour != 0) scene.sideColours[side] = colour;
  }
  if (battle.State().mSideToMove == 0 || battle.State().mSideToMove == 1) {
    const CSide& moving = battle.GetSide(battle.State().mSideToMove);
    // The cap also bounds the shift below: the mask has 64 bits, so MAX_UNITS_PER_SIDE must not
    // exceed 64.
    const std::uint32_t count = std::min(moving.mUnitCount, MAX_UNITS_PER_SIDE);
    for (std::uint32_t i = 0; i < count; ++i)
      if (!battle.IsLocalCoopOwner(moving.mUnits[i].mTeam)) scene.partnerUnits |= std::uint64_t{1} << i;
  }
  return scene;
}

TMinimapScene CBattleMinimap::ReadScene(CBattleDisplay& battle) const {
  return ReadScene(battle, mFlash);
}

bool CBattleMinimap::NeedsRebuild(CBattleDisplay& battle, CMDevice* device) {
  // This stores what it compares, so a change is reported once and a caller that gets true has to
  // rebuild. The flash and the selected unit are not compared; they reach the picture with the
  // next rebuild.
  bool rebuild = mDirty;
  if (gTweak[TWEAK_FORCE_MINIMAP] != 0 || (device && device->WasRebuilt())) {
    KernelDebugPrint("REBUILDING MINIMAP");
    rebuild = true;
  }
  if (battle.State().mSightPasses != mSightPasses) rebuild = true;
  // The markers the picture would show: a change of any of them makes it again.
  std::uint32_t key = 2166136261u;
  // An FNV-1a hash taken over whole 32-bit values. The slot index goes in as well, so the same
  // marker in another slot gives another key.
  for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) {
    const TBattleAnimSlot& slot = battle.State().mAnimSlots[i];
    const std::uint32_t colour = slot.IsUsed() ? slot.minimapColour : 0u;
    if (colour == 0) continue;
    std::uint32_t bits[3];
    // The raw bits are hashed, so the smallest move counts; position[1] is left out, and a change
    // there alone rebuilds nothing.
    std::memcpy(&bits[0], &slot.position[0], 4);
    std::memcpy(&bits[1], &slot.position[2], 4);
    bits[2] = slot.sideFilter;
    for (std::uint32_t value : {i, colour, bits[0], bits[1], bits[2]}) key = (key ^ value) * 16777619u;
  }
  if (key != mMarkerKey) rebuild = true;
  mSightPasses = battle.State().mSightPasses;
  mMarkerKey = key;
  return rebuild;
}

void CBattleMinimap::Upload(CMDevice& device) {
  if (!mTexture || mTextureDevice != &device) {
    ReleaseTexture();
    IDirect3DDevice9* d3d = device.GetD3DDevice();
    IDirect3DTexture9* texture = nullptr;
    if (!d3d || GfxFailed(d3d->CreateTexture(MINIMAP_TEXTURE_SIDE, MINIMAP_TEXTURE_SIDE, 1, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, &texture)))
      return;
    // Reached only once the texture exists; after a failed creation mTexture and mTextureDevice
    // stay null, which makes Draw try again next frame.
    mTexture = new CMTexture(MINIMAP_TEXTURE_SIDE, MINIMAP_TEXTURE_SIDE, texture);
    mTextureDevice = &device;
  }
  // A texture that cannot be locked keeps its old picture until the next change.
  D3DLOCKED_RECT locked{};
  if (!device.LockTexture(mTexture, &locked, false)) return;
  const std::size_t rowBytes = MINIMAP_TEXTURE_SIDE * sizeof(std::uint32_t);
  // Copied row by row because the locked pitch may be wider than a row of texels.
  for (std::int32_t row = 0; row < MINIMAP_TEXTURE_SIDE; ++row) {
    auto* out = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(locked.Pitch) * row;
    std::memcpy(out, mTexels.Data() + static_cast<std::size_t>(row) * MINIMAP_TEXTURE_SIDE, rowBytes);
  }
  device.UnlockTexture(mTexture);
}

void CBattleMinimap::ReleaseTexture() {
  if (!mTexture) return;
  // A texture of a device that is gone went with it.
  if (CMDevice::GetSystemDevice() == mTextureDevice) {
    // The device pointer is used only after it matched the live device. The stage is emptied first
    // so that it does not still hold the texture being released.
    mTextureDevice->ClearStageTexture();
    mTexture->Release();
    delete mTexture;
  }
  mTexture = nullptr;
  mTextureDevice = nullptr;
}

void CBattleMinimap::Draw(CBattleDisplay& battle, std::int32_t screenWidth, std::int32_t screenHeight, bool hidden) {
  const CBattleMap* map = battle.GetMap();
  TMinimapPlacement placement;
  placement.mode = ModeOf(battle.Game().GetOption("DisableMinimap"), gTweak[TWEAK_FORCE_MINIMAP_MODE]);
  if (hidden || !map || battle.State().mPhase == BATTLE_PHASE_NO_MAP_INPUT || placement.mode == MINIMAP_MODE_OFF) {
    // An empty layout has shown false, so ScreenToTile refuses every point. NeedsRebuild is not
    // reached here, so changes made meanwhile are still noticed at the next drawn frame.
    mLayout = TMinimapLayout{};
    return;
  }
  CMDevice* device = CMDevice::GetSystemDevice();
  // NeedsRebuild comes first so that its stored counts are brought up to date every time. The
  // second test catches a texture not yet made, or made for another device.
  if (NeedsRebuild(battle, device) || (device && mTextureDevice != device)) {
    mTexels.Rebuild(ReadScene(battle));
    ++mRebuilds;
    if (device) Upload(*device);
    mDirty = false;
  }

  placement.screenWidth = screenWidth;
  placement.screenHeight = screenHeight;
  placement.mapWidth = map->GetWidth();
  placement.mapHeight = map->GetHeight();
  placement.forcedMode = gTweak[TWEAK_FORCE_MINIMAP_MODE];
  placement.cameraHeading = battle.State().mCameraHeading;
  placement.northAngle = battle.State().mCompassNorth;
  placement.mapView = battle.State().mMapView != 0;
  placement.positionX = gTweak[TWEAK_MINIMAP_POSITION_X];
  placement.positionY = gTweak[TWEAK_MINIMAP_POSITION_Y];
  // Set before the device check, so the point test works even when nothing can be drawn.
  mLayout = Place(placement);
  if (!mLayout.shown || !device || !mTexture) return;
  DrawStrips(*device, placement, battle.State().mCameraTarget);
}

void CBattleMinimap::DrawStrips(CMDevice& device, const TMinimapPlacement& placement, const float (&target)[2]) {
  TMinimapVertex quad[4];
  QuadVertices(mLayout, quad);
  TMinimapVertex arrow[4];
  ArrowVertices(mLayout, placement, target, arrow);

  // The frame's fog is off since the 3D passes ended.
  device.LightingOff();
  // With depth off, drawing order decides: the arrow goes after the quad to lie over it. Only
  // depth and blending are set back at the end; later drawing must set the other states itself.
  device.EnableZ(false);
  device.EnableAlphaBlend(true);
  device.SetBlendFunc(6, 7);
  device.SetCullMode(0);
  device.DisableStage(1);
  device.SetStageModulate(0);
  device.SetClamp(0);
  // Point filtering keeps every tile's texel sharp.
  device.SetPointFilter(0);
  device.SetTexture(mTexture, true);
  device.DrawPrimitiveUP(quad, 1, MINIMAP_VERTEX_FORMAT, 2, sizeof(TMinimapVertex));
  device.SetLinearFilter(0);
  // No texture for the arrow: its vertices carry colour and alpha, and their texture coordinates
  // are all 0.
  device.SetTexture(nullptr, true);
  device.DrawPrimitiveUP(arrow, 1, MINIMAP_VERTEX_FORMAT, 2, sizeof(TMinimapVertex));
  device.EnableZ(true);
  device.EnableAlphaBlend(false);
}
