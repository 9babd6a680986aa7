// The battle compass: shown or hidden by the player's options, a picture turned so that its
// north follows the camera (any other object never turned), and its tooltip region over the
// compass in 1024 x 768 units, kept through the scripts' part of the frame.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"

#include "battle/BattleDisplay.h"
#include "battleview/hud/BattleCompass.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/BattleViewPresenter.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UITooltipRegions.h"

#include <gtest/gtest.h>

namespace battleviewtest {
namespace {

// A 64 x 64 square in 1024 x 768 units, centred on (480, 728), the point the hit test uses.
constexpr KernelRect kCompassRect{448, 696, 512, 760};
constexpr float kDegree = 3.1415927f / 180.0f;

TEST(BattleCompassTest, ShowsTurnsAndMarksTheCompassAsTheFrameSays) {
  struct {
    const char* what;
    bool image;
    std::int32_t options;
    std::int32_t north;
    float heading;
    bool mapView;
    bool screenShown;
    bool enabled;
    bool visible;      // expected
    float degrees;     // expected turn of a picture
    bool region;       // expected
  } cases[] = {
      {"north less the heading", true, 0, 90, 30.0f, false, true, true, true, 60.0f, true},
      {"a turn past north", true, 0, 0, 45.0f, false, true, true, true, -45.0f, true},
      {"the map view: north alone", true, 0, 90, 30.0f, true, true, true, true, 90.0f, true},
      {"other option bits leave it", true, 0xFF | 0x200, 0, 20.0f, false, true, true, true, -20.0f, true},
      {"option bit 8 hides it", true, 0x100, 90, 30.0f, false, true, true, false, 0.0f, false},
      {"screen not shown: no tooltip", true, 0, 90, 30.0f, false, false, true, true, 60.0f, false},
      {"disabled: no tooltip", true, 0, 90, 30.0f, false, true, false, true, 60.0f, false},
      {"not a picture: shown, never turned", false, 0, 90, 30.0f, false, true, true, true, 0.0f, true},
      {"not a picture: hidden", false, 0x100, 90, 30.0f, false, true, true, false, 0.0f, false},
  };
  // A picture turns by north less the heading, 90 - 30 = 60 degrees, and the map view leaves the
  // heading out. A hidden compass is expected at 0 although its inputs would give 60, so hiding
  // must skip the turn as well as the region.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CUIDriver ui;
    CUIObject* screen = ui.Screen("BattleCommon", 0);
    // The plain object is 72 x 64 on purpose: were it squared as a picture may be for turning, the
    // rectangle comparison below would notice.
    CUIObject* compass = c.image ? ui.Widget<CUIImage>("BattleCompass", screen, kCompassRect, nullptr, -1, -1)
                                 : ui.Add("BattleCompass", screen, KernelRect{448, 696, 520, 760});
    const KernelRect before = compass->GetRect();
    // Starts from the opposite of the expected state, so `Draw` has to set the visibility itself
    // in both directions.
    compass->SetVisible(!c.visible, true);
    compass->SetEnabled(c.enabled, true);

    TBattleCompassInput input;
    input.advancedOptions = c.options;
    input.north = c.north;
    input.cameraHeading = c.heading;
    input.mapView = c.mapView;
    input.screenShown = c.screenShown;
    CUITooltipRegions regions;
    CBattleCompass::Draw(compass, input, &regions);

    EXPECT_EQ(compass->IsVisible(), c.visible);
    if (c.image) {
      EXPECT_NEAR(static_cast<CUIImage*>(compass)->mRotation, c.degrees * kDegree, 1e-6f);
    } else {
      EXPECT_EQ(compass->GetRect(), before);  // not squared for a turn
    }
    // An assertion that ends the test, because `GetRect(0)` below needs a region to exist.
    ASSERT_EQ(regions.GetCount(), c.region ? 1 : 0);
    if (c.region) {
      EXPECT_EQ(regions.GetRect(0), compass->GetRect());
      std::uint8_t flag = 0;
      EXPECT_TRUE(regions.HitTest(480, 728, &flag));
      EXPECT_EQ(flag, 1);
    }
  }
}

TEST(BattleCompassTest, TheTooltipRegionCoversTheCompassOnAnyScreen) {
  struct {
    std::int32_t width, height;
  } screens[] = {{1024, 768}, {2048, 1536}, {1280, 720}, {800, 600}};
  for (const auto& s : screens) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    CUIDriver ui(s.width, s.height);
    CUIObject* compass =
        ui.Widget<CUIImage>("BattleCompass", ui.Screen("BattleCommon", 0), kCompassRect, nullptr, -1, -1);
    TBattleCompassInput input;
    input.screenShown = true;
    // The input gets the same size as the driver, since the region is stored in 1024 x 768 units
    // and converted with it.
    input.screenWidth = s.width;
    input.screenHeight = s.height;
    CUITooltipRegions regions;
    CBattleCompass::Draw(compass, input, &regions);
    ASSERT_EQ(regions.GetCount(), 1);
    // Back and forth through 1024 x 768 units: within a pixel or two of the compass.
    const KernelRect want = compass->GetRect(), got = regions.GetRect(0);
    // Scaling to whole pixels and back loses a little: at 800 x 600 a height of 696 becomes
    // 543.75. At whole multiples such as 2048 x 1536 nothing is lost, so the check further down
    // demands equality.
    EXPECT_NEAR(got.left, want.left, 2);
    EXPECT_NEAR(got.top, want.top, 2);
    EXPECT_NEAR(got.right, want.right, 2);
    EXPECT_NEAR(got.bottom, want.bottom, 2);
    if (s.width % 1024 == 0 && s.height % 768 == 0) {
      EXPECT_EQ(got, want);
    }
  }
}

TEST(BattleCompassTest, NoCompassIsNoWork) {
  CUITooltipRegions regions;
  TBattleCompassInput input;
  // The screen counts as shown, so the missing compass is the one reason for having no region.
  input.screenShown = true;
  CBattleCompass::Draw(nullptr, input, &regions);
  EXPECT_EQ(regions.GetCount(), 0);
}

class BattleCompassFrameTest : public BattleViewFixture {
 protected:
  BattleCompassFrameTest() { presenter.Attach(battle); }
  // Detaches in the destructor body, before the `presenter` member and the base fixture with its
  // battle are destroyed.
  ~BattleCompassFrameTest() override { presenter.Attach(nullptr); }
  CBattleViewPresenter presenter;
};

TEST_F(BattleCompassFrameTest, TheMinimapStepTurnsTheBattlesCompassAndItsRegionOutlivesTheScripts) {
  CUIObject* screen = ui.Screen("BattleCommon", 1);
  auto* compass = ui.Widget<CUIImage>("BattleCompass", screen, kCompassRect, nullptr, -1, -1);
  ui.Show("BattleCommon");
  ui.Tick(10);
  ASSERT_TRUE(ui.Shown("BattleCommon"));
  // The step finds the compass through the battle's state, not by its name on the screen, so the
  // pointer has to be set here.
  ScreenState(battle).mCompass = compass;
  ScreenState(battle).mCompassNorth = 90;
  ScreenState(battle).mCameraHeading = 30.0f;
  CUITooltipRegions regions;
  CBattleEnginePasses& passes = *presenter.Passes();
  passes.SetTooltipRegions(&regions);

  // The order matters: the minimap step records the region, and the scripts' step after it must
  // leave that region in place.
  passes.DrawMinimap();
  passes.DrawScenarioUI();
  EXPECT_NEAR(compass->mRotation, 60.0f * kDegree, 1e-6f);
  EXPECT_EQ(regions.GetCount(), 1);
  // The next frame starts the regions afresh.
  passes.DrawMinimap();
  EXPECT_EQ(regions.GetCount(), 1);

  // Bit 8 of the player's options hides the compass. The old region must go too, or a tooltip
  // would appear over an empty place.
  seams.game.options["AdvancedOptions"] = 0x100;
  passes.DrawMinimap();
  EXPECT_FALSE(compass->IsVisible());
  EXPECT_EQ(regions.GetCount(), 0);
  // `regions` is a local that dies before the fixture's presenter, so the passes must let go of
  // the pointer first.
  passes.SetTooltipRegions(nullptr);
}

}  // namespace
}  // namespace battleviewtest
