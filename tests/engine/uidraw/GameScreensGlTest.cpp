// The game's own screens (CORE/UI and DATA/UI of data/) drawn on the OpenGL backend offscreen,
// in the game's fonts and with its strings: each frame is kept as a picture under
// artefacts/ui/ of the build and checked to show its screen.
#include "UIScreenGlFixture.h"

#include "platform/gfx/GfxImageFile.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "ui/files/UIScript.h"

#include <filesystem>

namespace {

class GameScreensGl : public UIScreenGlFixture {
 protected:
  GameScreensGl() : UIScreenGlFixture(1024, 768) {}
  void SetUp() override {
    artefacts = std::filesystem::path(SALIENT_ARTEFACT_DIR) / "ui";
    std::filesystem::create_directories(artefacts);
    UIScreenGlFixture::SetUp();
    data = std::make_unique<testsupport::ScopedWorkingFolder>(testsupport::SourceDir() + "/data");
    drawing->LoadFonts("SYSTEM/FONT");
    strings = std::make_unique<CScopedStringStore>("DATA/TEXT");
    loader = std::make_unique<CUIScript>(*ui);
    loader->LoadAll("CORE/UI");
    ASSERT_TRUE(loader->LoadFolder("DATA/UI")) << loader->GetLastError();
  }
  void TearDown() override {
    loader.reset();
    UIScreenGlFixture::TearDown();
    strings.reset();
    data.reset();
  }

  // Pixels inside a box that are not the black of the empty screen, and those bright enough
  // to be text.
  struct TCount {
    int lit = 0, bright = 0, all = 0;
  };
  TCount Count(const std::vector<uint32_t>& pixels, const KernelRect& box) const {
    TCount count;
    for (int32_t y = box.top; y < box.bottom; ++y) {
      for (int32_t x = box.left; x < box.right; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        ++count.all;
        count.lit += r + g + b > 30 ? 1 : 0;
        count.bright += r > 200 && g > 200 && b > 200 ? 1 : 0;
      }
    }
    return count;
  }

  void Keep(const std::vector<uint32_t>& pixels, const char* name) const {
    const std::string path = (artefacts / (std::string(name) + ".png")).string();
    EXPECT_TRUE(GfxWriteImageFile(path.c_str(), GfxImageFileFormat::Png, reinterpret_cast<const uint8_t*>(pixels.data()),
                                  width, height, width * 4, false))
        << path;
  }

  std::filesystem::path artefacts;
  std::unique_ptr<testsupport::ScopedWorkingFolder> data;
  std::unique_ptr<CUIScript> loader;
  std::unique_ptr<CScopedStringStore> strings;
};

TEST_F(GameScreensGl, EachDialogAndTheBattleBarDrawItsFrameButtonsAndText) {
  struct TScreen {
    const char* screen;
    const char* textObject;  // a text the game would fill before showing it
    const char16_t* text;
  };
  const TScreen screens[] = {
      {"ERROR", "ERRORTEXT", u"The save could not be read."},
      {"Confirm", "CONFIRMTEXT", u"Leave the battle?"},
      {"GETSTRING", "GetStringInfo", u"Name the new campaign."},
      {"SHOWINFO", "SHOWINFOSTRING", u"The turn was sent."},
      {"HelpPopup", "HelpPopupText", u"Right click cancels an order."},
      {"Tutorial", "TutorialString", u"Click a unit to select it."},
      {"LoadingShow", "LoadingShowTip", u"Smoke blocks sight both ways."},
      {"MAINMENU", nullptr, nullptr},
      {"Battlecommon", nullptr, nullptr},
      {"EndBattle", "EndBattleText", u"Victory!"},
      {"Results", "ResultsType0", u"Infantry"},
  };
  for (const TScreen& s : screens) {
    SCOPED_TRACE(s.screen);
    ui->CloseAllScreens();
    ui->ShowScreen(s.screen);
    if (s.textObject) ui->SetObjectText(s.textObject, s.text);
    CUIObject* root = ui->FindObject(s.screen);
    ASSERT_NE(root, nullptr);
    const std::vector<uint32_t> pixels = Frame();
    Keep(pixels, s.screen);
    const TCount inside = Count(pixels, root->GetRect());
    // A full-screen root has only its children to show; a dialog its frame as well.
    EXPECT_GT(inside.lit * 100, inside.all) << inside.lit << " of " << inside.all;
    EXPECT_GT(inside.bright, 20);
  }
}

}  // namespace
