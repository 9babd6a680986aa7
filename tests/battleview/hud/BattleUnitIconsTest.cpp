// The icons over the units: which flag bits show, their layout and sizes, the sheet and
// colour of a unit's icons, when they are hidden, and the order the store is drawn in.
#include "battleview/BattleViewFixture.h"

#include "battle/VizQueue.h"
#include "battle/seams/GameContext.h"
#include "battle/seams/BattleView.h"
#include "battle/state/BattleStateAccess.h"
#include "battleview/frame/BattleScenePasses.h"
#include "battleview/hud/BattleUnitIcons.h"
#include "data/Tweak.h"
#include "engine/scene/Camera.h"
#include "engine/effects/DamageDecal.h"

#include <gmock/gmock.h>

#include <vector>

namespace battleviewtest {
namespace {

using ::testing::ElementsAreArray;

// The camera looks along world +z with up +y: the icons' rows go up world y and their
// pairs lie along world x.
class BattleUnitIconsTest : public BattleViewFixture {
 protected:
  BattleUnitIconsTest() {
    camera.mUp = CMVector3(0.0f, 2.0f, 0.0f);   // normalised by the pass
    camera.mForward = CMVector3(0.0f, 0.0f, 1.0f);
    ScreenState(battle).mSideToMove = 1;
  }
  ~BattleUnitIconsTest() override { gTweak.Set(TWEAK_KEEP_UNIT_ICONS_VISIBLE, 0); }

  // A seen scout of the side with its one man at tile point (30.5, 20.25), the marks of the
  // selection's orders on it and its own icon mask.
  CUnit& Scout(std::int32_t side, std::int32_t x, std::uint8_t marks, std::uint32_t own = 0) {
    CUnit& unit = Made(side, "SCOUT", x, 20);
    unit.mMen[0].x = x * 64 + 32;
    unit.mMen[0].y = 20 * 64 + 16;
    Flag(unit, marks, own);
    See(x, 20);
    return unit;
  }
  void Flag(const CUnit& unit, std::uint8_t marks, std::uint32_t own) {
    ScreenState(battle).mTargetMarks[unit.mSide][unit.mIndex] = marks;
    battle->GetSide(unit.mSide).mUnits[unit.mIndex].mIconMask = own;
  }
  std::vector<CDamageMark> Queue(const TBattlePassView& view = {}) {
    CDamageDecal store(nullptr, nullptr, nullptr);
    icons.QueueUnitIcons(*battle, view, camera, store);
    std::vector<CDamageMark> marks;
    for (std::uint32_t i = 0; i < store.GetCount(); ++i) marks.push_back(store.GetMark(i));
    return marks;
  }
  static std::vector<int> Cells(const std::vector<CDamageMark>& marks) {
    std::vector<int> out;
    for (const CDamageMark& mark : marks) out.push_back(mark.cell);
    return out;
  }

  CMCamera camera;
  CBattleUnitIcons icons;
};

TEST_F(BattleUnitIconsTest, TheIconsOfNFlagsTakeTheirPlacesOfTheLayoutTable) {
  struct Case {
    std::uint32_t n;
    float k;
    std::vector<std::pair<float, float>> places;  // (up, side) steps
  } cases[] = {
      {1, 1.0f, {{0, 0}}},
      {2, 0.66f, {{0, -1}, {0, 1}}},
      {3, 0.66f, {{2, 0}, {0, -1}, {0, 1}}},
      {4, 0.5f, {{2, -1}, {2, 1}, {0, -1}, {0, 1}}},
      {5, 0.5f, {{4, 0}, {2, -1}, {2, 1}, {0, -1}, {0, 1}}},
      {6, 0.5f, {{4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}}},
      {7, 0.45f, {{6, 0}, {4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}}},
      {8, 0.45f, {{6, -1}, {6, 1}, {4, -1}, {4, 1}, {2, -1}, {2, 1}, {0, -1}, {0, 1}}},
  };
  CUnit& unit = Scout(1, 30, 0);
  ASSERT_EQ(unit.GetSquadDef(esaIconSize), 100);
  ASSERT_EQ(unit.GetSquadDef(esaIconHeight), 100);
  const float size = 10.0f;   // IconSize / 10
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Flag(unit, static_cast<std::uint8_t>((1u << c.n) - 1u), 0);
    const auto marks = Queue();
    ASSERT_EQ(marks.size(), c.n);
    const float s = size * c.k;
    for (std::uint32_t i = 0; i < c.n; ++i) {
      EXPECT_FLOAT_EQ(marks[i].position[0], 32.0f * 30.5f + s * c.places[i].second);
      EXPECT_FLOAT_EQ(marks[i].position[1], 100.0f + s * c.places[i].first - (size - s));
      EXPECT_FLOAT_EQ(marks[i].position[2], -32.0f * 20.25f);
      EXPECT_FLOAT_EQ(marks[i].size, s);
      EXPECT_EQ(marks[i].cell, 16 + i);   // icon row 0: the sheet's second row
    }
  }
}

TEST_F(BattleUnitIconsTest, TenFlagBitsShowTheEightLowestAndNoFlagsShowFlagZero) {
  CUnit& unit = Scout(1, 30, 0, 0x5BAD);   // its own, side 1 moving: bits 0 2 3 5 7 8 9 11 12 14
  unit.mTextureVariant = 1;            // icon row 1: icons from the sheet's third row
  EXPECT_THAT(Cells(Queue()), ElementsAreArray({32, 34, 35, 37, 39, 40, 41, 43}));
  EXPECT_FLOAT_EQ(Queue()[0].size, 4.5f);

  struct Case {
    const char* what;
    std::int32_t sideToMove;
    std::uint8_t marks;
    std::uint32_t own;
    std::vector<int> cells;
  } cases[] = {
      {"no flags", 0, 0, 0, {16}},
      {"a mark alone", 0, 0x8, 0, {19}},
      {"marks and its own flags together", 1, 0x5, 0x6, {16, 17, 18}},
      {"its own flags while its side moves", 1, 0x1, 0x6, {16, 17, 18}},
      {"its own flags wait for its side's turn", 0, 0x1, 0x6, {16}},
      {"the high half of its own flags always shows", 0, 0x1, 0x80000, {16, 19}},
      {"the signed row -1: the first row", 0, 0x2, 0, {1}},
      {"the variant byte 255 is row -1", 0, 0x4, 0, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenState(battle).mSideToMove = c.sideToMove;
    Flag(unit, c.marks, c.own);
    unit.mTextureVariant = c.cells.front() == 1 ? -1 : c.cells.front() == 2 ? 255 : 0;
    EXPECT_THAT(Cells(Queue()), ElementsAreArray(c.cells));
  }
}

TEST_F(BattleUnitIconsTest, HiddenIconsFadeInAgainOrShowInReducedForm) {
  CUnit& unit = Scout(1, 30, 0x3, 0x10004);
  struct Case {
    const char* what;
    bool alternate, hideOverlays, hideIcons, unitCamera, vizStep;
  } cases[] = {
      {"close view", true, false, false, false, false},
      {"overlays hidden", false, true, false, false, false},
      {"icons hidden", false, false, true, false, false},
      {"unit camera", false, false, false, true, false},
      {"a visual step", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBattlePassView view;
    view.alternateView = c.alternate;
    view.hideOverlays = c.hideOverlays;
    view.hideIcons = c.hideIcons;
    ScreenState(battle).mUnitCamera = c.unitCamera;
    if (c.vizStep) battle->Viz().GetVizQueue(1)->AddDelay(5);
    gTweak.Set(TWEAK_KEEP_UNIT_ICONS_VISIBLE, 0);
    icons.mFadeCounter = 3;
    EXPECT_TRUE(Queue(view).empty());
    EXPECT_EQ(icons.mFadeCounter, UNIT_ICON_FADE_FRAMES);
    EXPECT_EQ(icons.GetAlpha(), 0u);
    // Kept visible: without the unit's flags, its own (side 1 moves) and their high half.
    gTweak.Set(TWEAK_KEEP_UNIT_ICONS_VISIBLE, 1);
    EXPECT_THAT(Cells(Queue(view)), ElementsAreArray({16, 18}));
    ScreenState(battle).mUnitCamera = false;
  }
  // Reduced form with nothing of its own: no icons at all.
  battle->Viz().CreateVizQueues();   // the visual step is gone
  unit.mIconMask = 0;
  TBattlePassView hidden;
  hidden.hideIcons = true;
  EXPECT_TRUE(Queue(hidden).empty());

  // The fade-in: 45 frames, alpha from the last 30.
  icons.mFadeCounter = UNIT_ICON_FADE_FRAMES;
  struct Fade {
    std::uint32_t steps, alpha;
  } fades[] = {{0, 0}, {15, 0}, {16, 9}, {40, 225}, {44, 255}, {50, 255}};
  std::uint32_t stepped = 0;
  for (const Fade& f : fades) {
    for (; stepped < f.steps; ++stepped) icons.StepFade();
    EXPECT_EQ(icons.GetAlpha(), f.alpha) << f.steps;
  }
  gTweak.Set(TWEAK_KEEP_UNIT_ICONS_VISIBLE, 0);
  const auto shown = Queue();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].colour, 0xFFFFFFFFu);
}

TEST_F(BattleUnitIconsTest, ThePartnersUnitsTakeTheThirdSheetAndUnownedOnesAreGrey) {
  seams.game.mode = GAME_MODE_COOP;
  ScreenState(battle).mSideToMove = 0;
  ScreenState(battle).mLocalCoopSlot = 0;
  CUnit& mine = Scout(0, 30, 1);
  CUnit& partners = Scout(0, 32, 1);
  partners.mTeam = 1;
  CUnit& enemy = Scout(1, 34, 1);
  mine.mTeam = 2;
  icons.mFadeCounter = 0;
  auto marks = Queue();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].group, 0);
  EXPECT_EQ(marks[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(marks[1].group, UNIT_ICON_SHEET_PARTNER);
  EXPECT_EQ(marks[1].colour, 0xFF7F7F7Fu);
  EXPECT_EQ(marks[2].group, 1);
  EXPECT_EQ(marks[2].colour, 0xFFFFFFFFu);
  // The partner playing the odd teams sees them on their side's own sheet.
  ScreenState(battle).mLocalCoopSlot = 1;
  marks = Queue();
  EXPECT_EQ(marks[1].group, 0);
  EXPECT_EQ(marks[1].colour, 0xFFFFFFFFu);
  EXPECT_EQ(marks[0].colour, 0xFF7F7F7Fu);
  (void)enemy;
}

TEST_F(BattleUnitIconsTest, OnlyUnitsTheViewerSeesStandingAndUncarriedShowIcons) {
  Scout(1, 30, 1);
  Scout(1, 32, 1);
  map->GetTile(32, 20).sight = 0x0202;   // terrain only
  CUnit& forced = Scout(1, 34, 1);
  map->GetTile(34, 20).sight = 0;
  forced.mForceVisible = 1;
  forced.mMen[0].SetLife(MAN_DYING);
  CUnit& carried = Scout(1, 36, 1);
  carried.mCarrier = 0;
  CUnit& removed = Scout(1, 38, 1);
  removed.mRemoved = 1;
  CUnit& dead = Scout(1, 40, 1);
  dead.mDead = 1;
  const auto marks = Queue();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_FLOAT_EQ(marks[0].position[0], 32.0f * 30.5f);
  EXPECT_FLOAT_EQ(marks[1].position[0], 32.0f * 34.5f);   // no man standing: the tile centre

  // The 2D view moves the icons 10 units to the right.
  TBattlePassView flat;
  flat.view2D = true;
  EXPECT_FLOAT_EQ(Queue(flat)[0].position[0], 32.0f * 30.5f + 10.0f);
}

// The pointer on a unit's icon points at the unit's tile, not at the ground behind the icon;
// where two units' icons lie one over the other the nearer unit is meant; beside every icon,
// and before any icon was queued, no unit is.
TEST_F(BattleUnitIconsTest, AnIconUnderThePointerGivesItsUnitsTileTheNearerOneFirst) {
  // A camera looking down world -z from the origin, its view raised to the icons' height: a
  // point's screen place is its x over its depth (-z), scaled by a quarter.
  TBattleCameraFrame frame;
  frame.view[0][0] = frame.view[1][1] = frame.view[3][3] = 1.0f;
  frame.view[2][2] = -1.0f;
  frame.view[3][1] = -100.0f;
  frame.projection[0][0] = frame.projection[1][1] = 0.25f;
  frame.projection[2][2] = frame.projection[2][3] = 1.0f;
  std::int32_t x = -1, y = -1;
  EXPECT_FALSE(icons.UnitTileAt(frame, 705, 384, 1024, 768, x, y)) << "nothing queued yet";

  Scout(1, 30, 1);                        // at (976, 100, -648): on the screen at (704.8, 384)
  CUnit& near = Made(1, "SCOUT", 15, 10);  // nearer, at (494, 100, -328): at (704.8, 384) too
  near.mMen[0].x = 988;
  near.mMen[0].y = 10 * 64 + 16;
  near.mAttribs[0] = 1;
  near.mAttribs[1] = 0;
  See(15, 10);
  ASSERT_EQ(Queue().size(), 2u);
  struct Case {
    std::int32_t px, py;
    bool found;
    std::int32_t tileX, tileY;
  } cases[] = {
      {705, 384, true, 15, 10},   // on both icons: the nearer unit
      {708, 385, true, 15, 10},   // on the nearer icon only (it is the larger on the screen)
      {720, 384, false, -1, -1},  // beside both
      {705, 400, false, -1, -1},  // below both
  };
  for (const Case& c : cases) {
    x = y = -1;
    EXPECT_EQ(icons.UnitTileAt(frame, c.px, c.py, 1024, 768, x, y), c.found) << c.px << "," << c.py;
    EXPECT_EQ(x, c.tileX);
    EXPECT_EQ(y, c.tileY);
  }
  near.mRemoved = 1;
  Queue();
  EXPECT_TRUE(icons.UnitTileAt(frame, 705, 384, 1024, 768, x, y));
  EXPECT_EQ(x, 30) << "the farther unit once the nearer shows no icon";
  EXPECT_EQ(y, 20);
}

TEST_F(BattleUnitIconsTest, MarksFartherFromTheEyeComeFirstAndTruncatedTiesCompareEqual) {
  const CMVector3 eye(0.0f, 0.0f, 0.0f);
  const auto at = [](float x) {
    CDamageMark mark{};
    mark.position[0] = x;
    return mark;
  };
  struct Case {
    float a, b;
    std::int32_t result;
  } cases[] = {
      {10.2f, 10.9f, 0},    // both 10
      {10.9f, 11.1f, 1},    // 11 - 10
      {11.1f, 10.9f, -1},
      {250.0f, 4.5f, -246},
      {-30.5f, 30.2f, 0},   // distances, not coordinates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CBattleUnitIcons::CompareMarksByDistance(at(c.a), at(c.b), eye), c.result) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace battleviewtest
