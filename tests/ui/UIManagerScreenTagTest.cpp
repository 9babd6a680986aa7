// A screen filled from a text tag and image tags before it is shown.
#include "ui/manager/UIManager.h"

#include "support/ScopedStringStore.h"
#include "support/UIDriver.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Briefing" with two texts (one nested under a plain object), two images and a third text
// that no string names.
struct BriefingScreen {
  BriefingScreen() {
    root = ui.Screen("Briefing", 4);
    title = ui.Widget<CUIText>("Title", root, KernelRect{0, 0, 200, 20});
    CUIObject* box = ui.Add("Box", root);
    body = ui.Widget<CUIText>("Body", box, KernelRect{0, 20, 200, 120});
    other = ui.Widget<CUIText>("Other", box, KernelRect{0, 120, 200, 140});
    map = ui.Widget<CUIImage>("Map", box, KernelRect{0, 0, 64, 64}, nullptr, -1, -1);
    face = ui.Widget<CUIImage>("Face", root, KernelRect{0, 0, 64, 64}, nullptr, -1, -1);
    strings.Set("IDS_DUEL_TITLE", u"The duel");
    strings.Set("IDS_DUEL_BODY", u"Two squads meet.");
    other->SetText(u"unchanged");
  }
  uint32_t Handle(const char* name) { return ui.textures.handles[std::string("DATA/UI/TEXTURES/") + name]; }

  CScopedStringStore strings;
  CUIDriver ui;
  CUIObject* root;
  CUIText* title;
  CUIText* body;
  CUIText* other;
  CUIImage* map;
  CUIImage* face;
};

TEST(UIManagerScreenTagTest, TextTagFillsEveryObjectThatHasAString) {
  BriefingScreen s;
  s.ui.Manager().InitScreenFromTag("briefing", "IDS_DUEL", nullptr);
  EXPECT_EQ(s.ui.Text("Title"), "The duel");
  EXPECT_EQ(s.ui.Text("Body"), "Two squads meet.");
  EXPECT_EQ(s.ui.Text("Other"), "unchanged");
  EXPECT_TRUE(s.ui.textures.requests.empty());
  // An unknown screen does nothing.
  s.ui.Manager().InitScreenFromTag("NoScreen", "IDS_DUEL", "Map:DUEL_MAP");
  EXPECT_TRUE(s.ui.textures.requests.empty());
}

TEST(UIManagerScreenTagTest, ImageTagsGiveNamedImagesTheirTextures) {
  struct Case {
    const char* images;
    std::vector<std::string> requested;  // in DATA/UI/TEXTURES
    const char* log;                     // what the error log gains, "" for nothing
  };
  const std::string longObject(32, 'A');
  const std::string longTexture(260, 'T');
  const std::string longestTexture(259, 'T');
  const std::string longOne = "Map:" + longTexture + "$Face:HEAD";
  const std::string longestOne = "Face:" + longestTexture;
  const std::string longName = longObject + ":X$Map:DUEL_MAP";
  const Case cases[] = {
      {"Map:DUEL_MAP$Face:HEAD_KESSIA", {"DUEL_MAP.TGA", "HEAD_KESSIA.TGA"}, ""},
      {"Map:DUEL_MAP", {"DUEL_MAP.TGA"}, ""},
      // A missing object warns and the list goes on.
      {"Nobody:X$Face:HEAD", {"HEAD.TGA"}, "Failed to find object for InitScreenFromTag: Nobody"},
      // Objects other than images keep what they have.
      {"Title:X$Face:HEAD", {"HEAD.TGA"}, ""},
      // An entry without ":" ends the list, as does an object name of 32 characters.
      {"DUEL_MAP$Face:HEAD", {}, ""},
      {"Map:DUEL_MAP$Face", {"DUEL_MAP.TGA"}, ""},
      {longName.c_str(), {}, ""},
      // A texture name of 260 characters is passed over; 259 still fit.
      {longOne.c_str(), {"HEAD.TGA"}, ""},
      {longestOne.c_str(), {longestTexture + ".TGA"}, ""},
      // Names never lead out of the UI texture folder.
      {"Map:../../SAVES/X$Face:/etc/X$Map:C:X$Face:HEAD", {"HEAD.TGA"}, "outside the UI textures"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images);
    BriefingScreen s;
    s.ui.NewLogLines();
    s.ui.Manager().InitScreenFromTag("Briefing", "IDS_NONE", c.images);
    std::vector<std::string> expected;
    for (const std::string& name : c.requested) expected.push_back("DATA/UI/TEXTURES/" + name);
    EXPECT_EQ(s.ui.textures.requests, expected);
    std::string log = s.ui.NewLogLines();
    if (c.log[0]) {
      EXPECT_NE(log.find(c.log), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("InitScreenFromTag"), std::string::npos) << log;
    }
  }
  BriefingScreen s;
  s.ui.Manager().InitScreenFromTag("Briefing", "IDS_DUEL", "Map:DUEL_MAP$Face:HEAD_KESSIA");
  EXPECT_EQ(s.map->GetTexture().handle, s.Handle("DUEL_MAP.TGA"));
  EXPECT_EQ(s.face->GetTexture().handle, s.Handle("HEAD_KESSIA.TGA"));
  EXPECT_NE(s.map->GetTexture().handle, 0u);
}

}  // namespace
