// The unit figure pass: which men are drawn, where and facing which way, the fire lines of
// those who shoot, the editor's labels, and the ghosts of force selection drawn in their two
// passes on the recording device with the frame's states put back after them.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "battleview/input/BattleViewInput.h"
#include "battleview/input/UnitModelPick.h"
#include "battleview/units/BattleUnitFigures.h"
#include "battleview/units/SquadModelSet.h"
#include "data/Tweak.h"
#include "engine/EngineDrawFixture.h"
#include "engine/models/Squad.h"
#include "engine/textures/TextureCache.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "support/ModelText.h"
#include "support/ScopedStringStore.h"
#include "support/WindowedDeviceParams.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"

#include <gtest/gtest.h>

#include <string>

namespace battleviewtest {
namespace {

class BattleUnitFiguresTest : public BattleViewFixture {
 protected:
  BattleUnitFiguresTest() {
    ScreenState(battle).mViewingSide = 0;
    ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
    battle->CollectVisibleTiles();
    gTweak.Set(TWEAK_HEIGHT_STEP, 8);
  }
  ~BattleUnitFiguresTest() override { gTweak.Set(TWEAK_HEIGHT_STEP, mHeightStep); }
  bool Posed(const CUnit& unit) const {
    for (std::uint32_t i = 0; i < figures.GetPosedCount(); ++i)
      if (figures.GetPosed(i).unitId == unit.GetId()) return true;
    return false;
  }
  static const TPosedFigure* PosedIn(const CBattleUnitFigures& pass, const CUnit& unit) {
    for (std::uint32_t i = 0; i < pass.GetPosedCount(); ++i)
      if (pass.GetPosed(i).unitId == unit.GetId()) return &pass.GetPosed(i);
    return nullptr;
  }
  const TPosedFigure* PosedMan(const CUnit& unit, std::uint32_t man) const {
    for (std::uint32_t i = 0; i < figures.GetPosedCount(); ++i) {
      const TPosedFigure& posed = figures.GetPosed(i);
      if (posed.unitId == unit.GetId() && posed.man == man) return &posed;
    }
    return nullptr;
  }
  void Draw() { figures.DrawUnits(*battle, input, labels); }
  // The four corners of tile (x, y) at `level` map levels.
  void Raise(std::int32_t x, std::int32_t y, std::int16_t level) {
    for (std::int32_t cy = y; cy <= y + 1; ++cy)
      for (std::int32_t cx = x; cx <= x + 1; ++cx) map->SetCorner(cx, cy, static_cast<std::int16_t>(level * 256));
  }

  const std::int32_t mHeightStep = gTweak[TWEAK_HEIGHT_STEP];
  CBattleUnitFigures figures;
  CBattleWorldLabels labels;
  TUnitFiguresInput input;
};

TEST_F(BattleUnitFiguresTest, WhoIsDrawn) {
  struct Case {
    const char* what;
    std::int32_t side;
    bool seen = false;
    std::uint8_t life = MAN_NORMAL;
    std::int32_t phase = BATTLE_PHASE_TURNS;
    std::uint8_t placement = 0;
    bool inBorder = false;    // the men stand in the 16-tile band along the map's edge
    bool editor = false;
    bool interfaceHidden = false;
    bool removed = false;
    bool killed = false;
    bool drawn = false;
  };
  const Case cases[] = {
      {"own unit on an unseen tile", 0, false, MAN_NORMAL, 0, 0, false, false, false, false, false, true},
      {"enemy on an unseen tile", 1, false, MAN_NORMAL, 0, 0, false, false, false, false, false, false},
      {"enemy on a seen tile", 1, true, MAN_NORMAL, 0, 0, false, false, false, false, false, true},
      {"enemy men in load state 1 on an unseen tile", 1, false, MAN_DEAD, 0, 0, false, false, false, false, false,
       true},
      {"enemy in force selection, placed", 1, false, MAN_NORMAL, 2, 1, false, false, false, false, false, true},
      {"a ghost of force selection is left to the ghost pass", 0, false, MAN_NORMAL, 2, 0, false, false, false, false,
       false, false},
      {"own men in the border band", 0, false, MAN_NORMAL, 0, 0, true, false, false, false, false, false},
      {"interface hidden: an unseen enemy in the border band", 1, false, MAN_NORMAL, 0, 0, true, false, true, false,
       false, true},
      {"editor: an unseen enemy in the border band", 1, false, MAN_NORMAL, 0, 0, true, true, false, false, false,
       true},
      {"a removed unit", 0, true, MAN_NORMAL, 0, 0, false, false, false, true, false, false},
      {"a killed unit", 1, true, MAN_NORMAL, 0, 0, false, true, false, false, true, false},
  };
  std::int32_t x = 18;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUnit& unit = Made(c.side, "TANK", x, 20);
    ASSERT_TRUE(battle->GetVisibleTiles().IsVisible(x, 20));
    x += 2;
    unit.mReinforcement = c.placement;
    unit.mRemoved = c.removed ? 1 : 0;
    unit.mDead = c.killed ? 1 : 0;
    for (std::uint32_t m = 0; m < unit.mManCount; ++m) {
      unit.mMen[m].SetLife(c.life);
      if (c.inBorder) unit.mMen[m].y = 5 * 64 + 20;
    }
    if (c.seen) See(unit.mTileX, unit.mTileY);
    ScreenState(battle).mPhase = c.phase;
    ScreenState(battle).mEditorMode = c.editor ? 1 : 0;
    input.interfaceHidden = c.interfaceHidden;
    Draw();
    EXPECT_EQ(Posed(unit), c.drawn);
    // Out of the following cases' way.
    unit.mRemoved = 1;
  }
}

TEST_F(BattleUnitFiguresTest, AFigureStandsOnTheGroundUnderItsManAndFacesHisHeadingTurnedAQuarter) {
  Raise(20, 20, 2);
  CUnit& unit = Made(0, "TANK", 20, 20);
  unit.mMen[0].x = 20 * 64 + 16;
  unit.mMen[0].y = 20 * 64 + 48;
  const float ground = map->GetHeightAt(20.25f, 20.75f) * MapHeightStep();
  ASSERT_GT(ground, 0.0f);
  const struct {
    std::int32_t heading;
    float facing;
  } cases[] = {{0, 90.0f}, {-90, 360.0f}, {450, 180.0f}, {359, 449.0f}, {-720, 90.0f}};
  for (const auto& c : cases) {
    unit.mMen[0].heading = c.heading;
    Draw();
    const TPosedFigure* posed = PosedMan(unit, 0);
    ASSERT_NE(posed, nullptr);
    EXPECT_FLOAT_EQ(posed->position[0], 20.25f * 32.0f);
    EXPECT_FLOAT_EQ(posed->position[1], ground);
    EXPECT_FLOAT_EQ(posed->position[2], -20.75f * 32.0f);
    EXPECT_FLOAT_EQ(posed->facing, c.facing) << "heading " << c.heading;
    EXPECT_TRUE(posed->inView);
  }
}

TEST_F(BattleUnitFiguresTest, FireLinesLeaveShownShootersNoHigherThanTheCapAboveTheirGround) {
  Raise(30, 25, 3);
  CUnit& shooter = Made(0, "TANK", 20, 20);
  CUnit& hidden = Made(1, "TANK", 24, 20);  // an enemy on an unseen tile
  for (CUnit* unit : {&shooter, &hidden}) {
    TMan& man = unit->mMen[0];
    man.tracerTicks = 3;
    man.tracerEnd = 2550u << 16 | 3050u;  // tile (30.5, 25.5)
    man.tracerPointType = 0x72;           // type 7 from weapon point 2
  }
  Draw();
  ASSERT_EQ(figures.GetFireLineCount(), 1u) << "a shooter who is not drawn shows no shot";
  const CTracerLine& line = figures.GetFireLine(0);
  const TPosedFigure* posed = PosedMan(shooter, 0);
  ASSERT_NE(posed, nullptr);
  const float groundAtShooter = map->GetHeightAt(posed->position[0] / 32.0f, -posed->position[2] / 32.0f) * MapHeightStep();
  const float raise = line.start[1] - groundAtShooter;
  EXPECT_GT(raise, 0.0f);
  EXPECT_LE(raise, FIRE_LINE_MAX_RAISE);
  EXPECT_FLOAT_EQ(line.start[0], posed->position[0]);
  EXPECT_FLOAT_EQ(line.start[2], posed->position[2]);
  EXPECT_FLOAT_EQ(line.end[0], 30.5f * 32.0f);
  EXPECT_FLOAT_EQ(line.end[2], -25.5f * 32.0f);
  EXPECT_FLOAT_EQ(line.end[1], map->GetHeightAt(30.5f, 25.5f) * MapHeightStep() + raise);
  EXPECT_GT(line.end[1], line.start[1]) << "the target stands on raised ground";
  EXPECT_EQ(line.type, 7);
}

// A shot's line shows for as many battle ticks as the tracer asks, counted by the drawing (the
// man's record, battle state, is never changed); the same shot fired again shows again, and a
// new one starts its own count.
TEST_F(BattleUnitFiguresTest, FireLinesShowForTheirTicksAndAgainWhenTheManFiresAgain) {
  CUnit& shooter = Made(0, "TANK", 20, 20);
  TMan& man = shooter.mMen[0];
  man.tracerTicks = 3;
  man.tracerEnd = 2550u << 16 | 3050u;
  const auto linesAfter = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) figures.TickTracers();
    Draw();
    return figures.GetFireLineCount();
  };
  struct TStep {
    const char* what;
    int ticks;
    std::uint32_t lines;
  };
  const TStep steps[] = {{"fired", 0, 1}, {"a frame later", 0, 1}, {"two ticks on", 2, 1}, {"its ticks gone", 1, 0},
                         {"long after", 40, 0}};
  for (const TStep& step : steps) EXPECT_EQ(linesAfter(step.ticks), step.lines) << step.what;
  EXPECT_EQ(man.tracerTicks, 3) << "the record keeps its tracer";

  figures.RestartTracer(shooter.GetId(), 0);
  EXPECT_EQ(linesAfter(0), 1u) << "the same shot again";
  EXPECT_EQ(linesAfter(3), 0u);
  man.tracerEnd = 2050u << 16 | 3050u;
  EXPECT_EQ(linesAfter(0), 1u) << "a shot at another point";
  figures.RestartTracer(-1, 0);
  figures.RestartTracer(shooter.GetId(), MAX_UNIT_MEN);   // neither is a man: nothing happens
  EXPECT_EQ(linesAfter(3), 0u);
}

// A flat unit's shot leaves the point of its pictures that the man's weapon point names (here
// the front edge of the body, a quarter tile ahead of him); a point the pictures lack leaves it
// at the models' height above him.
TEST_F(BattleUnitFiguresTest, AFlatUnitsShotLeavesThePointOfItsPicturesItsWeaponPointNames) {
  CSquadModelSet set;
  set.mFlags = CSquadModelSet::FLAG_FLAT;
  set.mFlatArt.points[2] = {{0.5f, 0.0f}, true, false};
  figures.SetVisuals([&set](std::int32_t) { return &set; });
  CUnit& shooter = Made(0, "TANK", 20, 20);
  for (std::uint32_t m = 0; m < 2; ++m) {
    TMan& man = shooter.mMen[m];
    man.heading = 90;
    man.tracerTicks = 3;
    man.tracerEnd = 2050u << 16 | 3050u;
    man.tracerPointType = static_cast<std::uint8_t>(0x12 + m);  // points 2 and 3
  }
  Draw();
  ASSERT_EQ(figures.GetFireLineCount(), 2u);
  const TPosedFigure* first = PosedMan(shooter, 0);
  const TPosedFigure* second = PosedMan(shooter, 1);
  ASSERT_TRUE(first && second);
  float expected[3];
  ASSERT_TRUE(PlaceFlatPoint(set.mFlatArt, 2, first->position, 90.0f, 0.0f, expected));
  EXPECT_NEAR(expected[0], first->position[0] + 16.0f, 0.05f) << "ahead of him, along the map's x";
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(figures.GetFireLine(0).start[k], expected[k]) << k;
  EXPECT_FLOAT_EQ(figures.GetFireLine(1).start[0], second->position[0]);
  EXPECT_FLOAT_EQ(figures.GetFireLine(1).start[1], second->position[1] + FIGURE_WEAPON_HEIGHT);
}

TEST_F(BattleUnitFiguresTest, AnEditorLabelJoinsCarryOverGroupOrFixedTeamAndLoadedUnitInThatOrder) {
  CScopedStringStore strings;
  strings.Set("IDS_SCEN_CARRYOVER_UNIT", u"[C]");
  strings.Set("IDS_SCEN_FIXED", u"[F]");
  strings.Set("IDS_SCEN_ED_REINF_GROUP_LABEL", u"Group");
  const struct {
    TEditorLabelParts parts;
    const char16_t* text;
  } cases[] = {
      {{false, 0, false, 0, nullptr}, u""},
      {{true, 0, true, 3, nullptr}, u"[C]Team 3"},
      {{false, 1, false, 0, nullptr}, u"[F]"},
      {{false, 1, true, 2, nullptr}, u"[F]Team 2"},
      {{true, 5, true, 4, "SCOUT"}, u"[C]Group 1:Team 4\n+SCOUT"},  // group 2, fixed as well
      {{false, 2, false, 0, "TANK"}, u"Group 0:\n+TANK"},
  };
  for (const auto& c : cases) EXPECT_EQ(EditorUnitLabel(c.parts), std::u16string(c.text));

  // In the editor each unit on a tile in view gets its label at its tile's centre; out of the
  // editor the labels are emptied.
  Raise(20, 20, 1);
  CUnit& unit = Made(0, "TANK", 20, 20);
  unit.mReinforcement = 1;
  ScreenState(battle).mEditorMode = 1;
  Draw();
  const CBattleWorldLabels::TLabel& label = labels.GetLabel(0, static_cast<std::uint32_t>(unit.mIndex));
  EXPECT_EQ(std::u16string(label.text.GetText()), u"[F]");
  EXPECT_FLOAT_EQ(label.position[0], 20.5f * 32.0f);
  EXPECT_FLOAT_EQ(label.position[1], map->GetHeightAt(20.5f, 20.5f)) << "map levels, as the labels always were";
  EXPECT_FLOAT_EQ(label.position[2], -20.5f * 32.0f);
  ScreenState(battle).mEditorMode = 0;
  Draw();
  EXPECT_TRUE(labels.GetLabel(0, static_cast<std::uint32_t>(unit.mIndex)).text.IsEmpty());
}

TEST_F(BattleUnitFiguresTest, TurretFramesAreFoundDepthFirstBesideTheirSiblings) {
  CMFrame root;
  root.SetName("BODY");
  CMFrame* hull = new CMFrame(&root);
  hull->SetName("HULL");
  CMFrame* first = new CMFrame(hull);
  first->SetName("_1turret00_XX");
  CMFrame* gun = new CMFrame(first);
  gun->SetName("_1TURRET01_XX");
  CMFrame* other = new CMFrame(&root);
  other->SetName("_1Turre");  // too short a prefix
  std::string seen;
  CBattleUnitFigures::FindTurretFrames(&root, [&](CMFrame& frame) { seen += std::string(frame.GetName()) + " "; });
  EXPECT_EQ(seen, "_1turret00_XX _1TURRET01_XX ");
}

// On the recording device, with squad meshes made by the presenter.
class UnitFiguresDrawTest : public BattleUnitFiguresTest {
 protected:
  UnitFiguresDrawTest() {
    TexCacheInit();
    presenter.Attach(battle);
    testsupport::GridModel grid;
    grid.map = "TANK.DDS";
    grid.name = "BODY";
    testsupport::WriteFileBytes(root + "/DATA/Battle/Units/HEAVY_0.S3F", testsupport::GridModelS3F(grid));
    CSquadTemplate& tank = arena->GetSquadTemplate(Template("TANK"));
    std::snprintf(tank.mAssetName, sizeof tank.mAssetName, "%s", "HEAVY");
  }
  ~UnitFiguresDrawTest() override {
    presenter.Attach(nullptr);
    device.reset();
    TexCacheShutdown();
  }
  CUnit& Visual(std::int32_t side, std::int32_t x, std::int32_t y) {
    CUnit& unit = Made(side, "TANK", x, y);
    presenter.CreateUnitVisual(unit.GetId(), unit.mSquadTemplate);
    return unit;
  }
  CBattleUnitFigures& Figures() { return presenter.Passes()->Figures(); }
  // The states the frame's later passes expect, as the frame renderer leaves them.
  void FramePresets() {
    device->SetTextureFactor(0xFFFFFFFFu);
    device->SetAlphaTest(2, 128.0f / 255.0f);
    device->EnableZWrite(true);
    device->SetShadeMode(D3DSHADE_GOURAUD);
    device->SetBlendFunc(6, 7);
    device->EnableAlphaBlend(false);
    device->DisableStage(1);
    device->DisableStage(2);
  }
  std::vector<std::uint32_t> States() {
    GfxRecordingDevice& d = *backend.Device();
    return {d.RenderState(D3DRS_TEXTUREFACTOR),       d.RenderState(D3DRS_ALPHAREF),
            d.RenderState(D3DRS_ALPHAFUNC),           d.RenderState(D3DRS_SHADEMODE),
            d.RenderState(D3DRS_ZWRITEENABLE),        d.RenderState(D3DRS_ALPHABLENDENABLE),
            d.RenderState(D3DRS_SRCBLEND),            d.RenderState(D3DRS_DESTBLEND),
            d.TextureStageState(1, D3DTSS_COLOROP),   d.TextureStageState(2, D3DTSS_COLOROP)};
  }
  std::string At(const char* prefix, std::size_t draw) {
    return StateBeforeDraw(backend, prefix, draw, "DrawIndexedPrimitive");
  }

  GfxRecordingBackend backend;
  GfxBackendScope scope{&backend};
  std::unique_ptr<CMDevice> device = std::make_unique<CMDevice>(testsupport::WindowedDeviceParams(640, 480));
  CBattleViewPresenter presenter;
};

TEST_F(UnitFiguresDrawTest, EachShownManGoesToHisUnitsSquadRendererInOneDraw) {
  CUnit& unit = Visual(0, 20, 20);
  unit.mMen[1].heading = 180;
  CSquadModelSet* set = presenter.GetUnitVisual(unit.GetId());
  ASSERT_TRUE(set && set->mRenderer);
  backend.ClearLog();
  Figures().DrawUnits(*battle, input, labels);
  EXPECT_EQ(backend.CallCount("DrawIndexedPrimitive"), 1u);
  EXPECT_EQ(Figures().GetDrawnFigures(), 2u);
  const CMSquad& squad = *set->mRenderer;
  EXPECT_FLOAT_EQ(squad.mHeadings[1], 270.0f);
  EXPECT_FLOAT_EQ(squad.mPositions[3], static_cast<float>(unit.mMen[1].x) / 2.0f);
  EXPECT_FLOAT_EQ(squad.mPositions[5], -static_cast<float>(unit.mMen[1].y) / 2.0f);
  EXPECT_GT(squad.mAnims[0], 0);
  EXPECT_GT(squad.mAnims[1], 0);

  // A unit whose tile is out of view is posed but goes to no renderer: the camera now sees
  // tile (20, 20) alone (every plane of its frustum lies behind every point).
  TBattleCameraFrame& camera = seams.view.camera;
  for (int i = 0; i < 4; ++i) camera.view[i][i] = 1.0f;
  camera.projection[3][3] = -1000.0f;
  camera.focusX = camera.focusY = 20.5f;
  battle->CollectVisibleTiles();
  ASSERT_EQ(battle->GetVisibleTiles().CountVisible(), 1u);
  const std::int32_t outX = 30, outY = 30;
  CUnit& away = Visual(0, outX, outY);
  backend.ClearLog();
  Figures().DrawUnits(*battle, input, labels);
  EXPECT_EQ(backend.CallCount("DrawIndexedPrimitive"), 1u) << "the unit in view alone";
  ASSERT_NE(PosedIn(Figures(), away), nullptr);
  EXPECT_FALSE(PosedIn(Figures(), away)->inView);
}

// With the unit camera the pointer picks a unit by its men as the figure pass last posed them:
// the ray along the ground meets the nearer of two units standing in its way (whichever comes
// first in unit order), and none when their tiles are out of view; without the unit camera the
// same ray finds no ground and hovers nothing.
TEST_F(UnitFiguresDrawTest, TheUnitCameraPicksTheNearestUnitByItsModel) {
  testsupport::GridModel grid;
  grid.map = "TANK.DDS";
  grid.size = 20.0f;  // an upright square 20 units a side, turned across the ray by the men's heading
  testsupport::WriteFileBytes(root + "/DATA/Battle/Units/HEAVY_0.S3F", testsupport::GridModelS3F(grid));
  battle->CollectVisibleTiles();
  CUnit& far = Visual(0, 24, 20);
  CUnit& near = Visual(0, 20, 20);
  for (CUnit* unit : {&far, &near}) {
    for (TMan& man : unit->mMen) {
      man.x = unit->mTileX * 64 + 32;
      man.y = unit->mTileY * 64 + 32;
      man.heading = 0;
    }
  }
  ASSERT_TRUE(battle->GetVisibleTiles().IsVisible(20, 20) && battle->GetVisibleTiles().IsVisible(24, 20));
  Figures().DrawUnits(*battle, input, labels);

  // From the west of both, 10 units above the flat ground, looking east along the map's x.
  TBattleCameraFrame& camera = seams.view.camera;
  camera = TBattleCameraFrame{};
  camera.eye[0] = 20.5f * 32.0f - 200.0f;
  camera.eye[1] = 10.0f;
  camera.eye[2] = -20.5f * 32.0f - 10.0f;
  camera.view[0][2] = 1.0f;
  camera.view[1][1] = 1.0f;
  camera.view[2][0] = -1.0f;
  camera.projection[0][0] = camera.projection[1][1] = 1.0f;

  float origin[3], direction[3];
  ASSERT_TRUE(PixelRay(camera, 512, 384, UIScreenWidth(), UIScreenHeight(), origin, direction));
  TUnitModelHit hit;
  const TUnitVisualLookup visuals = [this](std::int32_t id) { return presenter.GetUnitVisual(id); };
  ASSERT_TRUE(PickUnitModel(*battle, visuals, origin, direction, hit));
  EXPECT_EQ(hit.unitId, near.GetId());
  EXPECT_NEAR(hit.point[0], 20.5f * 32.0f, 0.01f) << "on the near unit's square";
  EXPECT_NEAR(hit.point[1], 10.0f, 0.01f);

  CBattleMouse& mouse = presenter.Input()->Mouse();
  ScreenState(battle).mUnitCamera = false;
  mouse.UpdateHoverTile(512, 384);
  EXPECT_EQ(ScreenState(battle).mPointerTile[0], -1) << "the ray never comes down to the ground";
  ScreenState(battle).mUnitCamera = true;
  mouse.UpdateHoverTile(512, 384);
  EXPECT_EQ(ScreenState(battle).mPointerTile[0], 20);
  EXPECT_EQ(ScreenState(battle).mPointerTile[1], 20);

  // Looking up and away from both, nothing is met; nor with their tiles out of view.
  float up[3] = {0.0f, 1.0f, 0.0f};
  EXPECT_FALSE(PickUnitModel(*battle, visuals, origin, up, hit));
  TBattleCameraFrame& view = seams.view.camera;
  const TBattleCameraFrame ray = view;
  view = TBattleCameraFrame{};
  for (int i = 0; i < 4; ++i) view.view[i][i] = 1.0f;
  view.projection[3][3] = -1000.0f;
  view.focusX = view.focusY = 40.5f;
  battle->CollectVisibleTiles();
  ASSERT_FALSE(battle->GetVisibleTiles().IsVisible(20, 20));
  EXPECT_FALSE(PickUnitModel(*battle, visuals, origin, direction, hit));
  view = ray;
  ScreenState(battle).mUnitCamera = false;
}

// The frame's figure pass follows the battle's clean-view byte (Shift+3): an enemy on a tile
// the viewing side does not see shows only while it is set.
TEST_F(UnitFiguresDrawTest, TheFrameDrawsEveryManWhileTheBattleShowsTheCleanView) {
  CUnit& enemy = Visual(1, 20, 20);
  ASSERT_FALSE(battle->IsTileSeenByViewer(20, 20));
  for (std::uint8_t hidden : {1, 0}) {
    ScreenState(battle).mInterfaceHidden = hidden;
    presenter.Passes()->DrawUnits();
    EXPECT_EQ(PosedIn(Figures(), enemy) != nullptr, hidden != 0) << int{hidden};
  }
}

TEST_F(UnitFiguresDrawTest, GhostsDrawDepthThenColourAtTheGhostFactorAndTheStatesComeBack) {
  ScreenState(battle).mPhase = BATTLE_PHASE_NO_MAP_INPUT;
  CUnit& ghost = Visual(0, 20, 20);
  CUnit& placed = Visual(1, 24, 20);
  placed.mReinforcement = 1;
  static_cast<void>(ghost);
  FramePresets();
  const std::vector<std::uint32_t> before = States();
  backend.ClearLog();
  Figures().DrawUnits(*battle, input, labels);
  EXPECT_EQ(backend.CallCount("DrawIndexedPrimitive"), 1u) << "the placed unit only";
  EXPECT_EQ(States(), before);

  backend.ClearLog();
  Figures().DrawGhostUnits(*battle, input);
  ASSERT_EQ(backend.CallCount("DrawIndexedPrimitive"), 2u) << "the ghost, once a pass";
  // Depth only: nothing reaches the colour, depth is written, alpha above 128.
  EXPECT_EQ(At("SetRenderState(19, ", 0), std::to_string(D3DBLEND_ZERO));
  EXPECT_EQ(At("SetRenderState(20, ", 0), std::to_string(D3DBLEND_ONE));
  EXPECT_EQ(At("SetRenderState(14, ", 0), "1");
  EXPECT_EQ(At("SetRenderState(24, ", 0), "128");
  // Colour: the ghost factor through stage 1, blended, no depth writes, alpha above 48.
  EXPECT_EQ(At("SetRenderState(60, ", 1), std::to_string(GHOST_TEXTURE_FACTOR));
  EXPECT_EQ(At("SetTextureStageState(1, 1, ", 1), std::to_string(D3DTOP_MODULATE));
  EXPECT_EQ(At("SetTextureStageState(1, 3, ", 1), std::to_string(D3DTA_TFACTOR));
  EXPECT_EQ(At("SetRenderState(19, ", 1), std::to_string(D3DBLEND_SRCALPHA));
  EXPECT_EQ(At("SetRenderState(14, ", 1), "0");
  EXPECT_EQ(At("SetRenderState(24, ", 1), "48");
  EXPECT_EQ(States(), before) << "texture factor, alpha reference, shading, depth writes...";

  // Out of force selection there are no ghosts.
  ScreenState(battle).mPhase = BATTLE_PHASE_TURNS;
  backend.ClearLog();
  Figures().DrawGhostUnits(*battle, input);
  EXPECT_TRUE(backend.Log().empty());
}

}  // namespace
}  // namespace battleviewtest
