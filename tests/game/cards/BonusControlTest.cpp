/*
 * Drives CBonusControl on a Cards screen and checks the buttons, icons and pictures it ends up
 * with. The fixture lays out placeholder files in a temporary working folder, sets the layout
 * tweaks, names a campaign folder and only then makes the control, since the files, tweaks and
 * campaign decide what is shown. The tests show or activate the control, click a type button and
 * read the result back through object ids and texture handles. The tweaks are global, so the
 * fixture puts them back at the end.
 */
#include "game/cards/BonusControl.h"

#include "data/Tweak.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "ui/seams/UIGameLinks.h"
#include "ui/widgets/UIButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::MakeTempDir;
using testsupport::ScopedWorkingFolder;
using testsupport::WriteFileBytes;

class CCardsCampaign : public CUICampaignFolder {
 public:
  // A relative path, found under the temporary folder that mHere makes the working folder.
  const char* GetCampaignFolder() const override { return "CAMPAIGNS/RIDGE"; }
};

// The card screen with its control over 512 x 560 units from (384, 80); the campaign RIDGE
// brings its own icon 1 and picture 2, the core the rest.
class BonusControlTest : public ::testing::Test {
 protected:
  // mRoot is declared before mHere, so the folder exists and its path is set by the time mHere
  // switches to it.
  BonusControlTest() : mRoot(MakeTempDir("bonus_control")), mHere(mRoot) {
    for (const char* file : {"CORE/CARDS/ICON0.TGA", "CORE/CARDS/ICON1.TGA", "CORE/CARDS/ICON2.TGA",
                             "CORE/CARDS/TYPE0.TGA", "CORE/CARDS/TYPE1.TGA", "CORE/CARDS/TYPE2.TGA",
                             "CAMPAIGNS/RIDGE/CARDS/ICON1.TGA", "CAMPAIGNS/RIDGE/CARDS/TYPE2.TGA"}) {
      WriteFileBytes(mRoot + "/" + file, "tga");
    }
    // The card layout at its defaults: one column of three 256-unit buttons from (0, 0).
    for (ETweakKey key : kLayout) {
      // Saved in the order of kLayout: the destructor pairs mSaved[i] with kLayout[i], so both
      // must keep the same order and length.
      mSaved.push_back(gTweak[key]);
      gTweak.Set(key, CTweak::Row(key).mDefault);
    }
    ui.Manager().SetCampaignFolder(&mCampaign);
    screen = ui.Screen("Cards", 4);
    control = ui.Widget<CBonusControl>("CardControl", screen, KernelRect{384, 80, 896, 640});
  }
  ~BonusControlTest() override {
    ui.Manager().SetCampaignFolder(nullptr);
    for (size_t i = 0; i < mSaved.size(); ++i) gTweak.Set(kLayout[i], mSaved[i]);
  }
  static constexpr ETweakKey kLayout[] = {TWEAK_LAYOUT_CARD_TYPE_LEFT, TWEAK_LAYOUT_CARD_TYPE_TOP,
                                          TWEAK_LAYOUT_CARD_TYPE_BUTTON_WIDTH, TWEAK_LAYOUT_CARD_TYPE_BUTTON_HEIGHT,
                                          TWEAK_LAYOUT_CARD_TYPE_WIDTH, TWEAK_LAYOUT_CARD_TYPE_HEIGHT};
  std::vector<int32_t> mSaved;
  // Null when no object has the id or when the object is not a button; the tests use this to see
  // that a button is gone.
  CUIButton* TypeButton(int32_t n) {
    return dynamic_cast<CUIButton*>(ui.Manager().FindObjectById(UIObjectId{UI_ID_BONUS_TYPES + n}));
  }
  uint32_t Handle(const char* folder, const char* name) { return ui.textures.handles.at(std::string(folder) + "/" + name); }

  std::string mRoot;
  ScopedWorkingFolder mHere;
  CCardsCampaign mCampaign;
  CUIDriver ui;
  CUIObject* screen = nullptr;
  CBonusControl* control = nullptr;
};

TEST_F(BonusControlTest, ShownItMakesAColumnOfTypeButtonsWithTheCampaignsIconsFirst) {
  ui.Show("Cards");
  ui.Tick();
  for (int32_t n = 0; n < 3; ++n) {
    CUIButton* button = TypeButton(n);
    ASSERT_NE(button, nullptr) << n;
    // As left, top, right, bottom, button 1 is {0, 256, 256, 512}. The control's own corner at
    // (384, 80) is not part of it.
    EXPECT_EQ(button->GetRect(), (KernelRect{0, n * 256, 256, n * 256 + 256})) << n;
  }
  EXPECT_EQ(TypeButton(3), nullptr);
  EXPECT_EQ(TypeButton(0)->mImage.handle, Handle("CORE/CARDS", "ICON0.TGA"));
  // Icon 1 lies in both folders and the campaign's copy wins; icon 0 lies in the core alone, so
  // the core's is used.
  EXPECT_EQ(TypeButton(1)->mImage.handle, Handle("CAMPAIGNS/RIDGE/CARDS", "ICON1.TGA"));
  // Type 0 is chosen at once.
  EXPECT_EQ(control->GetCardType(), 0);
  EXPECT_EQ(control->GetCardImage().handle, Handle("CORE/CARDS", "TYPE0.TGA"));
}

TEST_F(BonusControlTest, OblongButtonsShowASquareIcon) {
  struct Case {
    int32_t width, height;
    float u, v;
  };
  // The shorter side gets half of short / long: 256 x 128 gives v = 128 / 256 / 2 = 0.25, and 100
  // x 400 gives u = 100 / 400 / 2 = 0.125. The other axis stays 0, and so do both on a square
  // button.
  for (const Case& c : {Case{256, 128, 0.0f, 0.25f}, Case{100, 400, 0.125f, 0.0f}, Case{64, 64, 0.0f, 0.0f}}) {
    gTweak.Set(TWEAK_LAYOUT_CARD_TYPE_BUTTON_WIDTH, c.width);
    gTweak.Set(TWEAK_LAYOUT_CARD_TYPE_BUTTON_HEIGHT, c.height);
    // The sizes are read when the buttons are made, so each case activates after setting the
    // tweaks and deactivates before the next.
    control->OnActivate(0);
    EXPECT_FLOAT_EQ(TypeButton(2)->mIconScaleU, c.u) << c.width << " x " << c.height;
    EXPECT_FLOAT_EQ(TypeButton(2)->mIconScaleV, c.v) << c.width << " x " << c.height;
    control->OnDeactivate();
  }
}

TEST_F(BonusControlTest, AClickOnATypeShowsItsPictureRemovesTheShownCardsAndGoesOn) {
  ui.Show("Cards");
  ui.Tick();
  // The cards of a type, as their maker gives them their ids.
  new CUIObject(UIObjectId{UI_ID_BONUS_CARDS}, screen);
  // Two cards, so that removing just the first id would be noticed. They are looked up by id
  // afterwards, as the click deletes them.
  new CUIObject(UIObjectId{UI_ID_BONUS_CARDS + 1}, screen);
  ui.RecordEvents(screen);
  TypeButton(2)->Click(0, 1);
  EXPECT_EQ(control->GetCardType(), 2);
  EXPECT_EQ(control->GetCardImage().handle, Handle("CAMPAIGNS/RIDGE/CARDS", "TYPE2.TGA"));
  EXPECT_EQ(ui.Manager().FindObjectById(UIObjectId{UI_ID_BONUS_CARDS}), nullptr);
  EXPECT_EQ(ui.Manager().FindObjectById(UIObjectId{UI_ID_BONUS_CARDS + 1}), nullptr);
  // The event still reaches the screen.
  ASSERT_EQ(ui.events.size(), 1u);
  EXPECT_EQ(ui.events[0].ID, UI_ID_BONUS_TYPES + 2);
  // Ids without all of 0xCB00's bits choose nothing.
  CUIEvent other{UI_ID_BONUS_CARDS + 5, 0, 0, 0};
  EXPECT_FALSE(control->HandleEvent(&other));
  EXPECT_EQ(control->GetCardType(), 2);

  // The picture fills the card rectangle.
  ui.renderer.quads.clear();
  control->Render(0.0f);
  ASSERT_EQ(ui.renderer.quads.size(), 1u);
  EXPECT_EQ(ui.renderer.quads[0].texture, control->GetCardImage().handle);

  // Hidden, the buttons go.
  ui.Hide("Cards");
  ui.Tick();
  EXPECT_EQ(TypeButton(0), nullptr);
}

}  // namespace
