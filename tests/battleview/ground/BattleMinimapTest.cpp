// The minimap: its picture made from the battle (sight, effect markers, units and their
// flash), its placement on the screen, the quad and arrow it draws, the point-to-tile test
// that turns the drawing back, when the picture is made again, and its upload and draw on a
// recording device.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/ground/BattleMinimap.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "data/Tweak.h"
#include "engine/EngineDrawFixture.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/textures/Texture.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/FrameGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace battleviewtest {
namespace {

// Ground texels in ARGB. The viewing side's sight byte picks one: 1 gives kInSight, 2 gives
// kSeenBefore, and the other values tested give kNeverSeen. All three carry alpha 0x80, which
// keeps them apart from the alphas a unit's texel gets.
constexpr std::uint32_t kNeverSeen = 0x80000000u;
constexpr std::uint32_t kInSight = 0x80333333u;
constexpr std::uint32_t kSeenBefore = 0x80332200u;
// The two side colours hold no alpha. The tests OR it in, so 0xE0000000 with kAlphaColour is a
// steady unit of side 0 and 0x68000000 the same unit during a flash.
constexpr std::uint32_t kAlphaColour = 0x4060A0u;  // side 0's UICOLOUR in the fixture's SIDES.TXT
constexpr std::uint32_t kBravoColour = 0xFF1111u;  // side 1 has none: the default

// The settings the minimap reads, put back after each test (they are 0 outside the game).
class ScopedMinimapSettings {
 public:
  // The old values are saved before the first Set, because gTweak is shared by the whole process.
  // A forced mode of -1 leaves the choice to the player's option, and the default X selects the
  // standard anchor.
  ScopedMinimapSettings() {
    for (ETweakKey key : kKeys) mSaved.emplace_back(key, gTweak[key]);
    gTweak.Set(TWEAK_FORCE_MINIMAP, 0);
    gTweak.Set(TWEAK_FORCE_MINIMAP_MODE, -1);
    gTweak.Set(TWEAK_MINIMAP_POSITION_X, MINIMAP_DEFAULT_POSITION);
    gTweak.Set(TWEAK_MINIMAP_POSITION_Y, 0);
  }
  ~ScopedMinimapSettings() {
    for (const auto& [key, value] : mSaved) gTweak.Set(key, value);
  }

 private:
  // Each setting that the constructor or a test here changes has to be listed, since the
  // destructor puts back these keys and no others. A key left out would carry its value into later
  // tests.
  static constexpr ETweakKey kKeys[] = {TWEAK_FORCE_MINIMAP, TWEAK_FORCE_MINIMAP_MODE, TWEAK_MINIMAP_POSITION_X,
                                        TWEAK_MINIMAP_POSITION_Y};
  std::vector<std::pair<ETweakKey, std::int32_t>> mSaved;
};

// Fixture for tests that look at the texels alone, without a device. The base fixture supplies the
// battle and its map.
class BattleMinimapTest : public BattleViewFixture {
 protected:
  BattleMinimapTest() {
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    // A tick other than zero, so that a rebuild leaves the texels outside the playable area as
    // they were. The test that wants the full clear sets tick 0 itself.
    ScreenState(battle).mTurnTick = 5;
  }

  // The picture of the battle as it stands, with the flash countdown given.
  const CMinimapTexels& Picture(std::uint8_t flash = 0) {
    // Each call rebuilds the same texels object, so whatever one picture leaves outside the
    // playable area is still there in the next. The returned reference shows the latest picture,
    // not the one made by that call.
    texels.Rebuild(CBattleMinimap::ReadScene(*battle, flash));
    return texels;
  }
  // Takes map tiles, while texels.At takes texels counted from the first playable tile. With the
  // border of 16, tile (20, 30) is texel (4, 14).
  std::uint32_t TexelOf(std::int32_t x, std::int32_t y) const { return texels.At(x - MAP_BORDER, y - MAP_BORDER); }
  void SetSight(std::int32_t x, std::int32_t y, std::uint32_t value) {
    // The sight word holds one byte for each side, side 0 lowest: value 1 is stored as 0x0001 for
    // side 0 and as 0x0100 for side 1. The plain assignment also zeroes the other side's byte.
    map->GetTile(x, y).sight = value << (8 * ScreenState(battle).mViewingSide);
  }

  ScopedMinimapSettings settings;
  CMinimapTexels texels;
};

// Writes the raw sight word instead of using SetSight, so that bytes of the side not viewing and
// values outside 0 to 2 can be tried too.
TEST_F(BattleMinimapTest, TilesShowTheViewingSidesSight) {
  struct {
    std::uint32_t sight;  // the tile's whole sight word
    std::uint32_t colour;
  } const cases[] = {
      {0x0000, kNeverSeen}, {0x0001, kInSight}, {0x0002, kSeenBefore},
      {0x0100, kNeverSeen},  // only the other side sees it
      {0x0007, kNeverSeen},  // a byte only a save could hold
  };
  for (const auto& c : cases) {
    map->GetTile(20, 30).sight = c.sight;
    Picture();
    EXPECT_EQ(TexelOf(20, 30), c.colour) << std::hex << c.sight;
  }
  // The other side's view of the same tile.
  ScreenState(battle).mViewingSide = 1;
  // The word that meant never seen to side 0 in the table now means in sight, because side 1 reads
  // the second byte.
  map->GetTile(20, 30).sight = 0x0100;
  Picture();
  EXPECT_EQ(TexelOf(20, 30), kInSight);
}

TEST_F(BattleMinimapTest, TurnTickZeroClearsTheWholeImageOtherTicksKeepWhatLiesOutsideThePlayableArea) {
  // The first playable tile, (16, 16) on the map, which is texel (0, 0).
  SetSight(MAP_BORDER, MAP_BORDER, 1);
  Picture();  // tick 5
  EXPECT_EQ(texels.At(0, 0), kInSight);
  EXPECT_EQ(texels.At(32, 0), 0u);  // past the 32 x 32 playable area: never written
  EXPECT_EQ(texels.At(255, 255), 0u);

  // The same texels object is rebuilt, so the zeros just checked at (32, 0) and (255, 255) must be
  // replaced by the clear colour, while the playable tiles still get their sight colours over it.
  ScreenState(battle).mTurnTick = 0;
  Picture();
  EXPECT_EQ(texels.At(0, 0), kInSight);
  EXPECT_EQ(texels.At(32, 0), MINIMAP_CLEAR_COLOUR);
  EXPECT_EQ(texels.At(255, 255), MINIMAP_CLEAR_COLOUR);
  // Tile 47 is texel 31, so this catches a clear that runs over the last playable row or column.
  EXPECT_EQ(TexelOf(47, 47), kNeverSeen);  // the last playable tile
}

// Shows which rule wins when several apply: the partner's colour beats the selection, the
// selection beats the side's colour, and a unit that is not visible leaves the ground as it is.
// Selection and partner colour count only for the side to move.
TEST_F(BattleMinimapTest, UnitsTakeTheirSidesColourAndAlpha) {
  struct TCase {
    const char* name;
    std::int32_t side;
    std::int32_t sideToMove;
    std::uint8_t flash;
    bool acted;
    bool selected;
    bool partner;       // the co-op partner's unit, in co-op play
    std::uint32_t sight;
    bool forceVisible;
    bool preview;
    std::uint32_t colour;  // the unit's texel; 0: the tile's own colour shows
  };
  // The flash changes the alpha and leaves the side's colour. Flash 0x17 has low bits 7 and so
  // must match flash 7, alpha 0x68. At flash 9 a unit that has acted and one whose side is not
  // moving both get 0x70. The selected unit keeps 0xE0FFFF00 even at flash 15.
  const TCase cases[] = {
      {"side 0, its record's colour", 0, 0, 0, false, false, false, 1, false, false, 0xE0000000u | kAlphaColour},
      {"side 1, the default", 1, 0, 0, false, false, false, 1, false, false, 0xE0000000u | kBravoColour},
      {"selected, side to move", 0, 0, 0, false, true, false, 1, false, false, 0xE0FFFF00u},
      {"selected index of the other side", 1, 0, 0, false, true, false, 1, false, false, 0xE0000000u | kBravoColour},
      {"flash 7, side to move", 0, 0, 7, false, false, false, 1, false, false, 0x68000000u | kAlphaColour},
      {"flash counts its low four bits", 0, 0, 0x17, false, false, false, 1, false, false, 0x68000000u | kAlphaColour},
      {"flash 15, selected", 1, 1, 15, false, true, false, 1, false, false, 0xE0FFFF00u},
      {"flash, acted", 0, 0, 9, true, false, false, 1, false, false, 0x70000000u | kAlphaColour},
      {"flash, not the side to move", 1, 0, 9, false, false, false, 1, false, false, 0x70000000u | kBravoColour},
      {"co-op partner's unit", 0, 0, 0, false, false, true, 1, false, false, MINIMAP_PARTNER_COLOUR},
      {"co-op partner's unit, selected", 0, 0, 0, false, true, true, 1, false, false, MINIMAP_PARTNER_COLOUR},
      {"partner of the side not moving", 0, 1, 0, false, false, true, 1, false, false, 0xE0000000u | kAlphaColour},
      {"hidden: never seen", 1, 0, 0, false, false, false, 0, false, false, 0},
      {"hidden: seen before", 1, 0, 0, false, false, false, 2, false, false, 0},
      {"hidden, editor preview", 1, 0, 0, false, false, false, 0, false, true, 0xE0000000u | kBravoColour},
      {"always seen on an unseen tile", 1, 0, 0, false, false, false, 0, true, false, 0xE0000000u | kBravoColour},
  };
  // Units of earlier cases stay in the battle, so each case takes a new column. The sixteen cases
  // use columns 17 to 32, all inside the playable range of 16 to 47.
  std::int32_t x = 17;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t y = 20 + c.side;
    CUnit& unit = Made(c.side, "SCOUT", x, y);
    unit.mActed = c.acted ? 1 : 0;
    unit.mForceVisible = c.forceVisible ? 1 : 0;
    // In co-op the unit's mTeam of 1 differs from the local slot 0 set below, which makes it the
    // partner's. In the other cases the mode is single and the slot is -1.
    unit.mTeam = c.partner ? 1 : 0;
    ScreenState(battle).mSideToMove = c.sideToMove;
    // The selection is an index within a side, so the same number can fit a unit of either side.
    // The case with side 1's unit while side 0 moves checks that such a match is ignored.
    ScreenState(battle).mSelectedUnit = c.selected ? unit.mIndex : -1;
    ScreenState(battle).mPreviewMode = c.preview ? 1 : 0;
    seams.game.mode = c.partner ? GAME_MODE_COOP : GAME_MODE_SINGLE;
    ScreenState(battle).mLocalCoopSlot = c.partner ? 0 : -1;
    SetSight(x, y, c.sight);
    Picture(c.flash);
    // A table colour of 0 means the unit must not show, and then the texel has to equal the ground
    // colour for that sight value.
    const std::uint32_t ground = c.sight == 2 ? kSeenBefore : c.sight == 1 ? kInSight : kNeverSeen;
    EXPECT_EQ(TexelOf(x, y), c.colour ? c.colour : ground) << std::hex << TexelOf(x, y);
    ++x;
  }
}

// Each unit but one is kept out for a different reason, and all are placed on row 20 so that one
// loop can check the tiles they were made on.
TEST_F(BattleMinimapTest, UnitsOutOfTheBattleOrOutOfThePlayableAreaAreNotShown) {
  CUnit& removed = Made(0, "SCOUT", 20, 20);
  CUnit& dead = Made(0, "SCOUT", 21, 20);
  CUnit& carried = Made(0, "SCOUT", 22, 20);
  CUnit& standing = Made(0, "SCOUT", 23, 20);
  CUnit& left = Made(0, "SCOUT", 24, 20);
  CUnit& right = Made(0, "SCOUT", 25, 20);
  removed.mRemoved = 1;
  dead.mDead = 1;
  carried.mCarrier = standing.mIndex;
  // The tiles are changed after the units are made, which puts them outside the playable area
  // directly. With 256 texels to a row, texel (-6, 4) has index 4 * 256 - 6 = 1018, which is (250,
  // 3): a missing lower bound would paint there without leaving the buffer.
  left.mTileX = 10;   // in the border band: texel (-6, 4) would fall on the row above
  right.mTileX = 48;  // just past the playable area: texel (32, 4)
  for (std::int32_t x = 0; x < map->GetWidth(); ++x) SetSight(x, 20, 1);
  // The editor preview shows units whatever the sight, so a unit missing from the picture is
  // missing because of its state or its place.
  ScreenState(battle).mPreviewMode = 1;  // sight plays no part here
  Picture();
  for (std::int32_t x : {20, 21, 22, 24, 25}) EXPECT_EQ(TexelOf(x, 20), kInSight) << x;
  // The carrier itself is still painted; only the unit it carries is left out.
  EXPECT_EQ(TexelOf(23, 20), 0xE0000000u | kAlphaColour);
  // Tick 5 does not clear this part of the image, so 0 proves that neither misplaced unit wrote a
  // texel.
  EXPECT_EQ(texels.At(250, 3), 0u);
  EXPECT_EQ(texels.At(32, 4), 0u);
}

// Positions go through the conversion from world units to tiles, including values that fit no
// tile. A marker needs a slot in use, a colour other than 0, a side filter that admits the viewer
// and a tile inside the playable area.
TEST_F(BattleMinimapTest, EffectMarkersPaintTheirTileForTheSidesThatSeeThem) {
  constexpr std::uint32_t kMark = 0xFF00FFFFu;
  TBattleAnimSlot slots[BATTLE_ANIM_SLOTS];
  struct {
    const char* name;
    float x, y;
    std::uint8_t sideFilter;  // 0 both, else the side that sees it + 1
    std::uint32_t colour;
    bool inUse;
    bool painted;
  } const cases[] = {
      {"both sides", 20.5f, 20.5f, 0, kMark, true, true},
      {"the viewing side", 21.9f, 20.0f, 1, kMark, true, true},
      {"the other side only", 22.5f, 20.5f, 2, kMark, true, false},
      {"no minimap colour", 23.5f, 20.5f, 0, 0, true, false},
      {"a free slot", 24.5f, 20.5f, 0, kMark, false, false},
      {"in the border band", 15.5f, 20.5f, 0, kMark, true, false},
      {"past the playable area", 48.0f, 20.5f, 0, kMark, true, false},
      {"left of the map", -0.5f, 20.5f, 0, kMark, true, false},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 20.5f, 0, kMark, true, false},
      {"far off", 3.0e9f, 20.5f, 0, kMark, true, false},
  };
  for (std::uint32_t i = 0; i < std::size(cases); ++i) {
    slots[i].id = cases[i].inUse ? -2 : BATTLE_ANIM_FREE;
    // A tile is 32 world units wide and the third coordinate runs against the tile's y: tile
    // position (20.5, 20.5) becomes 656 and -656. Going back, 21.9 must land on tile 21, so the
    // fraction is dropped and not rounded.
    slots[i].position[0] = cases[i].x * 32.0f;
    slots[i].position[2] = cases[i].y * -32.0f;
    slots[i].sideFilter = cases[i].sideFilter;
    slots[i].minimapColour = cases[i].colour;
  }
  for (std::int32_t x = 0; x < map->GetWidth(); ++x) SetSight(x, 20, 1);
  // The scene is read from the battle and then pointed at the local slots, so the markers can be
  // tested without touching the battle's own. The array has to outlive both rebuilds below.
  TMinimapScene scene = CBattleMinimap::ReadScene(*battle, 0);
  scene.markers = slots;
  texels.Rebuild(scene);
  for (const auto& c : cases) {
    // Positions without a playable tile have no texel of their own to read. The test for finite
    // values comes first because converting NaN or 3.0e9 to a 32-bit integer is undefined in C++.
    if (!std::isfinite(c.x) || c.x < 16.0f || c.x >= 48.0f) continue;
    EXPECT_EQ(TexelOf(static_cast<std::int32_t>(c.x), 20), c.painted ? kMark : kInSight) << c.name;
  }
  // Nothing else of the row changed.
  std::uint32_t marked = 0;
  // Texel row 4 is tile row 20. Exactly two marks may be there, at tiles 20 and 21, so a rejected
  // marker that landed elsewhere in the row is caught here.
  for (std::int32_t column = 0; column < 32; ++column) marked += texels.At(column, 4) == kMark ? 1u : 0u;
  EXPECT_EQ(marked, 2u);

  // A unit on a marked tile is painted over it.
  Made(0, "SCOUT", 20, 20);
  // The scene was read before this unit existed, so the check holds only if the scene refers to
  // the battle's live units and does not copy them.
  texels.Rebuild(scene);
  EXPECT_EQ(TexelOf(20, 20), 0xE0000000u | kAlphaColour);
}

// Only a forced value of -1 leaves the choice to the option. Other forced values replace it, even
// when out of range: option 0 with forced -5 gives 1, which is off, and not 0.
TEST(MinimapModeTest, TheForcedSettingWinsOverTheOptionAndAnythingButZeroToTwoIsOff) {
  struct {
    std::int32_t option, forced, mode;
  } const cases[] = {{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {0, 2, 2}, {2, 0, 0}, {0, 1, 1},
                     {0, 3, 1},  {0, 99, 1}, {0, -5, 1}, {7, -1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(CBattleMinimap::ModeOf(c.option, c.forced), c.mode) << c.option << " " << c.forced;
}

// Placement: a 96 x 64 map, so 64 x 32 playable tiles, unless a case says otherwise.
TEST(MinimapPlacementTest, SizeAnchorAndCentreFollowTheScreenTheModeAndTheSettings) {
  struct TCase {
    const char* name;
    TMinimapPlacement in;
    float angle;
    std::int32_t w, h;
    KernelRect rect;
    float cx, cy;
  };
  // Fills all the fields a case may vary, so each table row states its whole input. The map size
  // stays fixed because the expected sizes depend on it.
  auto at = [](std::int32_t sw, std::int32_t sh, std::int32_t mode, std::int32_t forced, float heading,
               std::int32_t north, bool mapView, std::int32_t px, std::int32_t py) {
    TMinimapPlacement p;
    p.screenWidth = sw;
    p.screenHeight = sh;
    p.mapWidth = 96;
    p.mapHeight = 64;
    p.mode = mode;
    p.forcedMode = forced;
    p.cameraHeading = heading;
    p.northAngle = north;
    p.mapView = mapView;
    p.positionX = px;
    p.positionY = py;
    return p;
  };
  constexpr std::int32_t D = MINIMAP_DEFAULT_POSITION;
  // The size grows with k, the mean of width / 1024 and height / 768, but the anchor grows along
  // each axis by itself. At 1280 x 720, 64 tiles * 2 * 1.09375 is 140 wide, the right edge is 1022
  // * 1.25 = 1277.5, cut to 1277, and the bottom is 650 * 0.9375 = 609.375, cut to 609. The centre
  // then lies 140 * 140 / 200 = 98 in from both: (1179, 511).
  const TCase cases[] = {
      // k = 1: 2 pixels a tile; the centre 140/200 of the longer side in from the corner.
      {"normal", at(1024, 768, 0, -1, 30.0f, 45, false, D, 0), 30.0f, 128, 64, {894, 586, 1022, 650}, 933.0f, 561.0f},
      {"the default anchor whatever Y holds", at(1024, 768, 0, -1, 30.0f, 45, false, D, -300), 30.0f, 128, 64,
       {894, 586, 1022, 650}, 933.0f, 561.0f},
      {"map view does not turn", at(1024, 768, 0, -1, 30.0f, 45, true, D, 0), 0.0f, 128, 64, {894, 586, 1022, 650},
       933.0f, 561.0f},
      // k = 2.
      {"twice the screen", at(2048, 1536, 0, -1, 0.0f, 0, false, D, 0), 0.0f, 256, 128, {1788, 1172, 2044, 1300},
       1865.0f, 1121.0f},
      // k = (1.25 + 0.9375) / 2: sizes and the anchor truncated.
      {"a wide screen", at(1280, 720, 0, -1, 0.0f, 0, false, D, 0), 0.0f, 140, 70, {1137, 539, 1277, 609}, 1179.0f,
       511.0f},
      // Large: 4 pixels a tile, turned to the map's north.
      {"large, north 0", at(1024, 768, 2, -1, 30.0f, 0, false, D, 0), 0.0f, 256, 128, {766, 522, 1022, 650}, 954.0f,
       522.0f},
      {"large, north 180", at(1024, 768, 2, -1, 30.0f, 180, false, D, 0), 180.0f, 256, 128, {766, 522, 1022, 650},
       954.0f, 522.0f},
      {"large, north 90", at(1024, 768, 2, -1, 30.0f, 90, false, D, 0), 90.0f, 256, 128, {766, 522, 1022, 650}, 890.0f,
       586.0f},
      {"large, north 270", at(1024, 768, 2, -1, 30.0f, 270, false, D, 0), 270.0f, 256, 128, {766, 522, 1022, 650},
       890.0f, 586.0f},
      {"large, north 45", at(1024, 768, 2, -1, 30.0f, 45, false, D, 0), 45.0f, 256, 128, {766, 522, 1022, 650}, 843.0f,
       471.0f},
      {"large forced: never turns", at(1024, 768, 2, 2, 30.0f, 90, false, D, 0), 0.0f, 256, 128, {766, 522, 1022, 650},
       954.0f, 522.0f},
      // A set position: the bottom-right corner, or with a negative Y the centre.
      {"bottom-right corner set", at(2048, 1536, 0, -1, 0.0f, 0, false, 600, 700), 0.0f, 256, 128,
       {944, 1272, 1200, 1400}, 1021.0f, 1221.0f},
      {"centre set", at(2048, 1536, 0, -1, 0.0f, 0, false, 512, -384), 0.0f, 256, 128, {896, 704, 1152, 832}, 1024.0f,
       768.0f},
  };
  // The large minimap at a quarter turn sits closer to its corner. Angle 90 is the upright
  // position, so its centre is half the width plus 4 in from 1022, which is 890, and half the
  // height up from 650, which is 586. At angles 0 and 180 the picture stands on end and the halves
  // swap: 1022 - 64 - 4 = 954 and 650 - 128 = 522. At 45 the usual 140/200 applies: 256 * 0.7 is
  // cut to 179, giving (843, 471).
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TMinimapLayout layout = CBattleMinimap::Place(c.in);
    EXPECT_TRUE(layout.shown);
    EXPECT_EQ(layout.angle, c.angle);
    EXPECT_EQ(layout.width, c.w);
    EXPECT_EQ(layout.height, c.h);
    EXPECT_EQ(layout.rect.left, c.rect.left);
    EXPECT_EQ(layout.rect.top, c.rect.top);
    EXPECT_EQ(layout.rect.right, c.rect.right);
    EXPECT_EQ(layout.rect.bottom, c.rect.bottom);
    EXPECT_EQ(layout.centre[0], c.cx);
    EXPECT_EQ(layout.centre[1], c.cy);
  }
}

TEST(MinimapPlacementTest, AMapWithoutAPlayableAreaOrFarOffSettingsShowNothingOrStayInRange) {
  TMinimapPlacement small;
  // A width of 32 is the two borders of 16 and nothing between them.
  small.mapWidth = 32;
  small.mapHeight = 64;
  const TMinimapLayout none = CBattleMinimap::Place(small);
  EXPECT_FALSE(none.shown);
  // ScreenToTile takes the screen point in x and y and puts the tile in the same variables. When
  // it returns false x must still hold the screen position, since the caller may go on using it.
  std::int32_t x = 1000, y = 600;
  EXPECT_FALSE(CBattleMinimap::ScreenToTile(none, x, y));
  EXPECT_EQ(x, 1000);

  TMinimapPlacement far;
  far.mapWidth = far.mapHeight = 64;
  // The extremes of the type: the scaled maximum must not wrap round, and the minimum, which being
  // negative asks for a centre, has no positive counterpart in 32 bits. An overflow would show as
  // left beyond right or as a wrong width.
  far.positionX = std::numeric_limits<std::int32_t>::max();
  far.positionY = std::numeric_limits<std::int32_t>::min();
  const TMinimapLayout layout = CBattleMinimap::Place(far);
  EXPECT_TRUE(layout.shown);
  EXPECT_LT(layout.rect.left, layout.rect.right);
  EXPECT_EQ(layout.rect.right - layout.rect.left, layout.width);
}

// The screen point where the drawn quad shows texture point (u, v): the quad's corners carry
// the texture's corners, so the point lies between them in proportion.
std::pair<float, float> DrawnPoint(const TMinimapVertex (&quad)[4], float u, float v) {
  // u falls from left to right, so the differences are taken from quad[0]. With u near 0.25 at the
  // left corner and 0 at the right, u = 0.0625 gives a = 0.75, three quarters of the way along the
  // top edge. As a and b scale the edges themselves, the result also holds for a turned quad.
  const float a = (quad[0].u - u) / (quad[0].u - quad[1].u);  // along top left -> top right
  const float b = (quad[0].v - v) / (quad[0].v - quad[2].v);  // along top left -> bottom left
  return {quad[0].x + (quad[1].x - quad[0].x) * a + (quad[2].x - quad[0].x) * b,
          quad[0].y + (quad[1].y - quad[0].y) * a + (quad[2].y - quad[0].y) * b};
}

TEST(MinimapPointTest, ThePointTestTurnsTheDrawingBackAtEveryQuarterTurn) {
  // The point test rounds to the nearest texel edge, half a texel from the drawing: the points
  // taken lie a quarter into each texel, where both agree.
  const std::pair<std::int32_t, std::int32_t> tiles[] = {{16, 16}, {79, 47}, {40, 30}, {17, 46}, {60, 16}};
  for (std::int32_t mode : {MINIMAP_MODE_NORMAL, MINIMAP_MODE_LARGE}) {
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
      TMinimapPlacement in;
      // At twice the base screen a tile is 4 or 8 pixels wide, so a quarter of a texel is 1 or 2
      // whole pixels and lround does not push the point into another tile.
      in.screenWidth = 2048;
      in.screenHeight = 1536;
      in.mapWidth = 96;
      in.mapHeight = 64;
      in.mode = mode;
      // The normal minimap turns with the camera and the large one with the map's north. Setting
      // both to the same angle runs both modes through the same turns.
      in.cameraHeading = heading;
      in.northAngle = static_cast<std::int32_t>(heading);
      const TMinimapLayout layout = CBattleMinimap::Place(in);
      TMinimapVertex quad[4];
      CBattleMinimap::QuadVertices(layout, quad);
      for (const auto& [tx, ty] : tiles) {
        const float u = (static_cast<float>(tx - MAP_BORDER) + 0.25f) / 256.0f;
        const float v = (static_cast<float>(ty - MAP_BORDER) + 0.25f) / 256.0f;
        const auto [sx, sy] = DrawnPoint(quad, u, v);
        std::int32_t x = static_cast<std::int32_t>(std::lround(sx)), y = static_cast<std::int32_t>(std::lround(sy));
        // An assert, because after a failure x and y would not hold a tile and the comparisons
        // below would mean nothing.
        ASSERT_TRUE(CBattleMinimap::ScreenToTile(layout, x, y)) << mode << " " << heading << " " << tx << "," << ty;
        EXPECT_EQ(x, tx) << "mode " << mode << " heading " << heading;
        EXPECT_EQ(y, ty) << "mode " << mode << " heading " << heading;
      }
    }
  }
}

// Uses the drawn quad to find the edge, so that the point test and the drawing are held to the
// same outline. The heading of 30 adds a turn where the edge runs along neither axis.
TEST(MinimapPointTest, APointJustOutsideTheRectangleOnceTurnedBackIsOffTheMinimap) {
  for (float heading : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f}) {
    TMinimapPlacement in;
    in.mapWidth = 96;
    in.mapHeight = 64;
    in.cameraHeading = heading;
    const TMinimapLayout layout = CBattleMinimap::Place(in);
    TMinimapVertex quad[4];
    CBattleMinimap::QuadVertices(layout, quad);
    // Points on the unturned quad's right edge, then a pixel and a half either side of it,
    // along the turned edge's outward direction.
    const float ex = (quad[1].x + quad[3].x) / 2.0f, ey = (quad[1].y + quad[3].y) / 2.0f;
    // Turning keeps lengths, so the top edge is still layout.width pixels long and dividing by it
    // gives a step of one pixel outward. Rounding moves a point by at most half a pixel on each
    // axis, about 0.71 in all, so 1.5 pixels stay on the intended side.
    const float ox = (quad[1].x - quad[0].x) / static_cast<float>(layout.width);
    const float oy = (quad[1].y - quad[0].y) / static_cast<float>(layout.width);
    std::int32_t x = static_cast<std::int32_t>(std::lround(ex + 1.5f * ox));
    std::int32_t y = static_cast<std::int32_t>(std::lround(ey + 1.5f * oy));
    EXPECT_FALSE(CBattleMinimap::ScreenToTile(layout, x, y)) << heading;
    // Both coordinates are worked out afresh, since the call before was given the same variables.
    x = static_cast<std::int32_t>(std::lround(ex - 1.5f * ox));
    y = static_cast<std::int32_t>(std::lround(ey - 1.5f * oy));
    EXPECT_TRUE(CBattleMinimap::ScreenToTile(layout, x, y)) << heading;
  }
}

TEST(MinimapPointTest, TheQuadCarriesThePlayableAreaTurnedHalfAroundAndTheArrowPointsAtTheCameraTarget) {
  TMinimapPlacement in;
  in.mapWidth = 96;
  in.mapHeight = 64;
  in.cameraHeading = 90.0f;  // no turn: the quad lies as placed
  const TMinimapLayout layout = CBattleMinimap::Place(in);
  TMinimapVertex quad[4];
  CBattleMinimap::QuadVertices(layout, quad);
  // The far edges end just short of texels 64 and 32, the first ones past the playable area. The
  // small amount must match the code's own, because u and v are compared exactly below.
  const float u1 = 64.0f / 256.0f - 0.000001f, v1 = 32.0f / 256.0f - 0.000001f;
  // The centre is (933, 561) and the size 128 x 64, so x runs from 869 to 997 and y from 529 to
  // 593. The top left corner carries the far end of both texture axes: this is the half turn.
  const float expected[4][4] = {{869.0f, 529.0f, u1, v1}, {997.0f, 529.0f, 0.0f, v1}, {869.0f, 593.0f, u1, 0.0f},
                                {997.0f, 593.0f, 0.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quad[i].x, expected[i][0], 0.01f) << i;
    EXPECT_NEAR(quad[i].y, expected[i][1], 0.01f) << i;
    EXPECT_EQ(quad[i].u, expected[i][2]) << i;
    EXPECT_EQ(quad[i].v, expected[i][3]) << i;
    EXPECT_EQ(quad[i].colour, 0xFFFFFFFFu);
    EXPECT_EQ(quad[i].rhw, 0.1f);
  }

  // The arrow's tip shows the camera target's tile: texture point (40 - 16, 30 - 16) / 256,
  // on a minimap turned or not.
  const float target[2] = {40.0f, 30.0f};
  // The normal minimap turns with the camera, so its arrow keeps pointing up at any heading, and
  // map view holds it still as well. On the large one only the arrow turns: a quarter turn takes
  // (-6, 12) to (-12, -6).
  struct {
    const char* name;
    std::int32_t mode;
    float heading;
    std::int32_t north;
    bool mapView;
    float tail[2];  // vertex 0 less the tip: (-6, 12) turned by the camera against the minimap
  } const cases[] = {
      {"the camera along the minimap's up", MINIMAP_MODE_NORMAL, 90.0f, 0, false, {-6.0f, 12.0f}},
      {"normal, any heading", MINIMAP_MODE_NORMAL, 10.0f, 0, false, {-6.0f, 12.0f}},
      {"map view", MINIMAP_MODE_NORMAL, 10.0f, 0, true, {-6.0f, 12.0f}},
      {"large, camera a quarter turn off", MINIMAP_MODE_LARGE, 90.0f, 0, false, {-12.0f, -6.0f}},
  };
  for (const auto& c : cases) {
    TMinimapPlacement arrowIn = in;
    arrowIn.mode = c.mode;
    arrowIn.cameraHeading = c.heading;
    arrowIn.northAngle = c.north;
    arrowIn.mapView = c.mapView;
    const TMinimapLayout arrowLayout = CBattleMinimap::Place(arrowIn);
    TMinimapVertex arrow[4], turned[4];
    CBattleMinimap::ArrowVertices(arrowLayout, arrowIn, target, arrow);
    CBattleMinimap::QuadVertices(arrowLayout, turned);
    // The tip is compared with the point where the drawn quad shows the target, so an error in the
    // turn or in the centre would separate the two. The target is an exact position, so no half
    // texel is added.
    const auto [tx, ty] = DrawnPoint(turned, 24.0f / 256.0f, 14.0f / 256.0f);
    EXPECT_NEAR(arrow[1].x, tx, 0.05f) << c.name;
    EXPECT_NEAR(arrow[1].y, ty, 0.05f) << c.name;
    EXPECT_NEAR(arrow[0].x - arrow[1].x, c.tail[0], 0.05f) << c.name;
    EXPECT_NEAR(arrow[0].y - arrow[1].y, c.tail[1], 0.05f) << c.name;
    EXPECT_EQ(arrow[1].colour, MINIMAP_ARROW_TIP_COLOUR);
    for (int i : {0, 2, 3}) EXPECT_EQ(arrow[i].colour, MINIMAP_ARROW_COLOUR);
  }
}


// The minimap of each frame, on a recording device.
class BattleMinimapFrameTest : public BattleMinimapTest {
 protected:
  // The recording backend is already in place here, as backend and scope are members and are built
  // before this body runs. The device has to be created after them to be a recording one.
  BattleMinimapFrameTest() {
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    params.mWidth = 1024;
    params.mHeight = 768;
    CMDevice::SetSleepFunction([](std::uint32_t) {});  // the device's waits cost no time here
    device = std::make_unique<CMDevice>(params);
    minimap = std::make_unique<CBattleMinimap>();
    // Puts the whole playable area of 32 x 32 tiles in sight, so a texel of any other colour in a
    // test comes from that test's own change.
    for (std::int32_t y = 16; y < 48; ++y)
      for (std::int32_t x = 16; x < 48; ++x) SetSight(x, y, 1);
  }
  ~BattleMinimapFrameTest() override {
    // The minimap goes before the device, because it holds a texture made on that device. Both go
    // before the backend, which as an earlier member is destroyed after this body.
    minimap.reset();
    device.reset();
    CMDevice::SetSleepFunction(nullptr);
    testsupport::ResetFrameGlobals();
  }
  void Frame(bool hidden = false) { minimap->Draw(*battle, 1024, 768, hidden); }
  // The texture's bytes as ARGB texels, row by row.
  std::vector<std::uint32_t> Uploaded() const {
    auto* texture = dynamic_cast<GfxRecordingTexture*>(minimap->Texture()->mD3DTexture);
    std::vector<std::uint32_t> out(MINIMAP_TEXTURE_SIDE * MINIMAP_TEXTURE_SIDE);
    const std::vector<std::uint8_t>& bytes = texture->Levels().Bytes(0);
    const std::uint32_t pitch = texture->Levels().Pitch(0);
    // Copies row by row because the texture's pitch may be larger than the 1024 bytes that 256
    // texels take.
    for (std::int32_t row = 0; row < MINIMAP_TEXTURE_SIDE; ++row)
      std::memcpy(&out[static_cast<std::size_t>(row) * MINIMAP_TEXTURE_SIDE], bytes.data() + pitch * row,
                  MINIMAP_TEXTURE_SIDE * 4);
    return out;
  }
  GfxRecordingImageLevels& Levels() {
    return dynamic_cast<GfxRecordingTexture*>(minimap->Texture()->mD3DTexture)->Levels();
  }
  // Compares the uploaded bytes with the minimap's own texels, so it tests the upload alone;
  // whether the picture itself is right is checked elsewhere.
  bool SameAsPicture() const {
    return Uploaded() == std::vector<std::uint32_t>(minimap->Texels().Data(),
                                                    minimap->Texels().Data() + MINIMAP_TEXTURE_SIDE * MINIMAP_TEXTURE_SIDE);
  }

  // The value of the last call starting with `prefix` before draw `draw` of the minimap.
  std::string StateBefore(const std::string& prefix, std::size_t draw) const {
    return StateBeforeDraw(backend, prefix, draw, "DrawPrimitiveUP");
  }

  // Member order matters: the scope points at the backend and so must be built after it and
  // destroyed before it.
  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device;
  std::unique_ptr<CBattleMinimap> minimap;
};

// RebuildCount runs through the whole test, so each expected number depends on the steps before
// it. A step added in the middle shifts all the later counts.
TEST_F(BattleMinimapFrameTest, ThePictureIsMadeAgainAfterASightPassAMarkerChangeOrTheSetUpOnly) {
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 1u);  // the first frame
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 1u);

  // A unit that moves without a sight pass stays where the picture shows it.
  CUnit& unit = Made(1, "SCOUT", 30, 30);
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 1u);
  EXPECT_EQ(minimap->Texels().At(14, 14), kInSight);
  // The sight pass is what makes the picture stale; the unit's arrival did not. Tile (30, 30) is
  // texel (14, 14), which now takes side 1's colour.
  battle->UpdateLineOfSight();
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 2u);
  EXPECT_EQ(minimap->Texels().At(14, 14), 0xE0000000u | kBravoColour);
  (void)unit;

  // A marker placed, moved, then freed.
  TBattleAnimSlot& slot = ScreenState(battle).mAnimSlots[7];
  slot.id = -2;
  slot.position[0] = 20.5f * 32.0f;
  slot.position[2] = 20.5f * -32.0f;
  slot.minimapColour = 0xFF00FFFFu;
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 3u);
  EXPECT_EQ(minimap->Texels().At(4, 4), 0xFF00FFFFu);
  // The slot stays in use and only its position changes, which must be enough to count as a marker
  // change. The mark goes from texel (4, 4) to (5, 4).
  slot.position[0] = 21.5f * 32.0f;
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 4u);
  slot.id = BATTLE_ANIM_FREE;
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 5u);
  EXPECT_EQ(minimap->Texels().At(5, 4), kInSight);
  // One more frame with no marker checks that the freed slot is noticed once and not again on each
  // frame.
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 5u);

  // A battle being set up, and the setting that makes it every frame.
  minimap->MarkDirty();
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 6u);
  // With this setting both following frames rebuild although nothing changed, which takes the
  // count from 6 to 8.
  gTweak.Set(TWEAK_FORCE_MINIMAP, 1);
  Frame();
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 8u);
}

TEST_F(BattleMinimapFrameTest, NothingIsDrawnOrUnderThePointerWhileTheMinimapIsOffHiddenOrInForceSelection) {
  Frame();
  ASSERT_TRUE(minimap->Layout().shown);
  // Asks about the layout left by the latest Draw, so the answer changes only after another frame.
  // The point is local to the lambda because ScreenToTile overwrites it on a hit.
  const auto onMinimap = [&] {
    std::int32_t x = 990, y = 618;  // inside the default rectangle (958, 586) - (1022, 650)
    return minimap->ScreenToTile(x, y);
  };
  ASSERT_TRUE(onMinimap());
  struct {
    const char* name;
    std::int32_t option, forced, phase;
    bool hidden;
    bool shown;
  } const cases[] = {
      {"option off", 1, -1, BATTLE_PHASE_TURNS, false, false},
      {"forced off", 0, 1, BATTLE_PHASE_TURNS, false, false},
      {"forced above 2", 0, 3, BATTLE_PHASE_TURNS, false, false},
      {"forced normal over the option", 1, 0, BATTLE_PHASE_TURNS, false, true},
      {"large", 2, -1, BATTLE_PHASE_TURNS, false, true},
      {"force selection", 0, -1, BATTLE_PHASE_NO_MAP_INPUT, false, false},
      {"interface hidden", 0, -1, BATTLE_PHASE_TURNS, true, false},
  };
  // Shown and hidden cases alternate in places, so a layout left over from an earlier shown frame
  // would be noticed when the pointer is tested.
  for (const auto& c : cases) {
    seams.game.options["DisableMinimap"] = c.option;
    gTweak.Set(TWEAK_FORCE_MINIMAP_MODE, c.forced);
    ScreenState(battle).mPhase = c.phase;
    // The recorded calls pile up over the test, so each case counts from here. A shown minimap
    // adds two draws, the quad and the arrow.
    const std::size_t draws = backend.Calls("DrawPrimitiveUP").size();
    Frame(c.hidden);
    EXPECT_EQ(minimap->Layout().shown, c.shown) << c.name;
    EXPECT_EQ(onMinimap(), c.shown) << c.name;
    EXPECT_EQ(backend.Calls("DrawPrimitiveUP").size(), draws + (c.shown ? 2u : 0u)) << c.name;
  }
}

TEST_F(BattleMinimapFrameTest, ThePictureGoesToTheTextureAndTheQuadAndArrowAreDrawnAsStrips) {
  Frame();
  ASSERT_NE(minimap->Texture(), nullptr);
  EXPECT_TRUE(SameAsPicture());
  const std::vector<std::string> draws = backend.Calls("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 2u);
  // Type 5 is Direct3D's triangle strip, followed by two triangles and a vertex stride of 28
  // bytes.
  for (const std::string& draw : draws) EXPECT_EQ(draw, "DrawPrimitiveUP(5, 2, 28)");  // a strip of two
  // The quad with point filtering, the arrow with linear filtering again.
  EXPECT_EQ(StateBefore("SetSamplerState(0, 5, ", 0), std::to_string(D3DTEXF_POINT));
  EXPECT_EQ(StateBefore("SetSamplerState(0, 5, ", 1), std::to_string(D3DTEXF_LINEAR));
  EXPECT_EQ(StateBefore("SetRenderState(27, ", 0), "1");  // blending on
  EXPECT_EQ(StateBefore("SetRenderState(7, ", 0), "0");   // no depth test
  GfxRecordingDevice& recording = *backend.Device();
  // Read after the frame: the depth test is on and blending off again, so drawing that comes later
  // does not inherit the minimap's states.
  EXPECT_EQ(recording.RenderState(D3DRS_ZENABLE), static_cast<std::uint32_t>(D3DZB_TRUE));
  EXPECT_EQ(recording.RenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST_F(BattleMinimapFrameTest, ATextureThatCannotBeLockedKeepsItsOldPictureUntilTheNextChange) {
  Frame();
  const std::vector<std::uint32_t> before = Uploaded();
  D3DLOCKED_RECT held{};
  // Holding this lock makes the minimap's own attempt fail during the next Draw. It must be
  // released before the later upload can succeed.
  ASSERT_EQ(Levels().Lock(0, &held, nullptr, 0), D3D_OK);  // someone else holds the texture
  SetSight(20, 20, 2);
  ScreenState(battle).mSightHold = ScreenState(battle).mKeepSight = 1;  // the pass keeps the sight bytes set above
  battle->UpdateLineOfSight();
  Frame();
  // The texels in memory were rebuilt even though the upload failed, so for now the picture and
  // the texture differ.
  EXPECT_EQ(minimap->RebuildCount(), 2u);
  ASSERT_EQ(Levels().Unlock(0), D3D_OK);
  EXPECT_EQ(Uploaded(), before);
  Frame();  // nothing changed since: no second try
  EXPECT_EQ(minimap->RebuildCount(), 2u);
  EXPECT_EQ(Uploaded(), before);

  // A new sight pass asks for another rebuild, and with it comes a new upload. The hold flags are
  // still set, so the 2 written to tile (20, 20) survives the pass and shows as seen before.
  battle->UpdateLineOfSight();
  Frame();
  EXPECT_EQ(minimap->RebuildCount(), 3u);
  EXPECT_TRUE(SameAsPicture());
  EXPECT_EQ(minimap->Texels().At(4, 4), kSeenBefore);
}

TEST_F(BattleMinimapFrameTest, ThePresenterCountsTheFlashDownEachTickAndMakesThePictureForANewBattle) {
  // The presenter owns a minimap of its own, apart from the fixture's, so the counts below start
  // from zero.
  CBattleViewPresenter presenter;
  presenter.Attach(battle);
  CBattleMinimap& own = presenter.Passes()->Minimap();
  own.SetFlash(3);
  // Starting at 3, four ticks leave 2, 1, 0 and 0. The last one checks that the unsigned countdown
  // stops at zero and does not wrap to 255.
  for (std::uint8_t left : {2, 1, 0, 0}) {
    presenter.OnBattleTick();
    EXPECT_EQ(own.GetFlash(), left);
  }
  presenter.Passes()->DrawMinimap();
  EXPECT_EQ(own.RebuildCount(), 1u);
  presenter.Passes()->DrawMinimap();
  EXPECT_EQ(own.RebuildCount(), 1u);
  // Neither sight nor markers change between these draws, so the second rebuild comes from
  // preparing the battle alone.
  presenter.PrepareBattle(TBattlePresentationSetup{});
  presenter.Passes()->DrawMinimap();
  EXPECT_EQ(own.RebuildCount(), 2u);
  // Lets go of the battle while the presenter still exists; the battle belongs to the fixture and
  // outlives this local object.
  presenter.Attach(nullptr);
}

TEST_F(BattleMinimapFrameTest, TheTileTooltipLeavesThePointerAloneOverTheMinimap) {
  CBattleViewPresenter presenter;
  presenter.Attach(battle);
  ScreenState(battle).mPointerTile[0] = -1;  // off the map: the tile's tooltip would be emptied
  // The first point lies on the default minimap and the second, at x = 900, left of its edge at
  // 958. The empty text in the second case shows that the tooltip step did run, so the unchanged
  // text in the first is due to the minimap.
  for (const auto& [x, y, shown] : {std::tuple{990, 618, u"before"}, std::tuple{900, 618, u""}}) {
    // Set again for each point, so that both start from the same text and neither result depends
    // on the other.
    battle->SetTooltipText(u"before", 0);
    ui.input.mouseX = x;
    ui.input.mouseY = y;
    presenter.Render(0.0f);
    EXPECT_EQ(std::u16string(battle->GetTooltipText(0).GetText()), shown) << x;
  }
  presenter.Attach(nullptr);
}

}  // namespace
}  // namespace battleviewtest
