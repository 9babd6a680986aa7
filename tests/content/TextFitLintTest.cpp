// Every text of the game's screens fits its box at the smallest and at the usual screen size:
// each screen of data/ is laid out and drawn with the game's own fonts and strings, and every
// text drawn is measured against the box it is drawn in, the panel it stands on and the screen.
// Texts the game fills as it runs (the stars' names, a campaign's page) are filled with every
// text they can show; dialogs the game shows together keep clear of each other's contents.
// Every tooltip stays on the screen and off the dialogs over its object.
#include "tools/support/NullUISeams.h"
#include "support/RecordingUISeams.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include "battle/screen/AchievementStars.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "editor/panels/EditorMainPanel.h"
#include "editor/scenario/ScenarioUIWizard.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/fonts/FTBitmapFont.h"
#include "engine/fonts/FontManager.h"
#include "engine/fonts/TextTarget.h"
#include "engine/uidraw/UIFontText.h"
#include "game/force/UIForceControl.h"
#include "tools/maps/WorldData.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/manager/UIScreenRecord.h"
#include "ui/files/UIScript.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace textfitlint {

namespace fs = std::filesystem;

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

std::string Box(const KernelRect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

bool Inside(const KernelRect& inner, const KernelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Overlap(const KernelRect& a, const KernelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Keeps every text drawn, in full, with its box, layout and font.
class CTextKeepingRenderer : public CRecordingUIRenderer {
 public:
  struct TDrawn {
    std::u16string text;
    KernelRect rect;
    uint32_t flags;
    int32_t font;
    float scale;
  };
  void DrawText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                float scale) override {
    CRecordingUIRenderer::DrawText(text, rect, flags, font, colour, scale);
    if (!(flags & UI_TEXT_OUTLINE) && text && *text) drawn.push_back(TDrawn{text, rect, flags, font, scale});
  }
  std::vector<TDrawn> drawn;
};

// Where the letters of a text drawn in a box land, as the font lays them out there: the union
// of their glyphs' ink (a glyph's cell less the one-pixel rim its outline fills).
class CInkTarget : public CMTextTarget {
 public:
  static KernelRect InkOf(FTBitmapFont& font, const char16_t* text, const KernelRect& rect, uint32_t flags) {
    CInkTarget target;
    KernelRect box = rect;
    font.DrawString(text, box, flags, 0, nullptr);
    return target.mInk;
  }
  void AddGlyph(const float x[4], const float y[4], const float u[4], const float v[4]) override {
    (void)u;
    (void)v;
    const int32_t left = static_cast<int32_t>(*std::min_element(x, x + 4)) + 1;
    const int32_t right = static_cast<int32_t>(*std::max_element(x, x + 4)) - 1;
    const int32_t top = static_cast<int32_t>(*std::min_element(y, y + 4)) + 1;
    const int32_t bottom = static_cast<int32_t>(*std::max_element(y, y + 4)) - 1;
    if (right <= left || bottom <= top) return;
    if (mInk.right <= mInk.left) {
      mInk = KernelRect{left, top, right, bottom};
      return;
    }
    mInk = KernelRect{std::min(mInk.left, left), std::min(mInk.top, top), std::max(mInk.right, right),
                      std::max(mInk.bottom, bottom)};
  }
  void FlushGlyphs(uint32_t pass) override { (void)pass; }
  KernelRect GetClip() override { return KernelRect{-100000, -100000, 100000, 100000}; }
  void SetClip(const KernelRect& clip) override { (void)clip; }

 private:
  CInkTarget() : mPrevious(GetTextTarget()) { SetTextTarget(this); }
  ~CInkTarget() override { SetTextTarget(mPrevious); }
  CMTextTarget* mPrevious;
  KernelRect mInk{0, 0, 0, 0};
};

// A pointer the lint puts where it likes, no button held.
class CPlacedPointer : public CNullUIInputState {
 public:
  void GetMousePosition(int32_t& px, int32_t& py) const override {
    px = x;
    py = y;
  }
  int32_t x = 0, y = 0;
};

// The game's UI at one screen size, with the fonts opened at that size and the game's strings.
class CSizedUI {
 public:
  CSizedUI(int32_t width, int32_t height) : mOldWidth(gScreenWidth), mOldHeight(gScreenHeight) {
    gScreenWidth = static_cast<uint32_t>(width);
    gScreenHeight = static_cast<uint32_t>(height);
    fonts.LoadFonts("SYSTEM/FONT");
    CUIContext context = seams.Context(width, height);
    context.renderer = &renderer;
    context.text = &measurer;
    context.input = &pointer;
    manager = std::make_unique<CUIManager>(context);
    SetUIManager(manager.get());
    // The force screen's panel is the game's, as the game object makes it.
    manager->SetTypeFactory(UI_TYPE_FORCESELECTION, &CUIForceControl::Make);
    loader = std::make_unique<CUIScript>(*manager);
    loader->LoadAll("CORE/UI");
    EXPECT_TRUE(loader->LoadFolder("DATA/UI")) << loader->GetLastError();
  }
  ~CSizedUI() {
    loader.reset();
    manager.reset();
    SetUIManager(nullptr);
    gScreenWidth = mOldWidth;
    gScreenHeight = mOldHeight;
  }

  // Draws the screens shown and returns the texts drawn.
  std::vector<CTextKeepingRenderer::TDrawn> Draw() {
    renderer.drawn.clear();
    manager->Render();
    return renderer.drawn;
  }

  // Fails for each text drawn that needs more room than its box, or stands out of `panel` (when
  // given) or the screen.
  void ExpectTextsFit(const std::string& what, const KernelRect* panel) {
    const KernelRect screen{0, 0, manager->GetScreenWidth(), manager->GetScreenHeight()};
    for (const auto& d : Draw()) {
      // Parked off the screen until an animation brings it in, or grown by one: not read there.
      if (!Overlap(d.rect, screen) || d.scale != 1.0f) continue;
      const int32_t width = d.rect.right - d.rect.left, height = d.rect.bottom - d.rect.top;
      const bool wrap = (d.flags & UI_TEXT_WORD_WRAP) != 0;
      const TUITextSize size = measurer.MeasureText(d.text.c_str(), d.font, wrap ? width : 0);
      const std::string where = what + ": \"" + Narrow(d.text) + "\" in " + Box(d.rect);
      // The measure is the widest line's end + 1.
      EXPECT_LE(size.width - 1, width) << where << " needs " << size.width - 1 << " pixels across";
      EXPECT_LE(size.height, height) << where << " needs " << size.height << " pixels down";
      EXPECT_TRUE(Inside(d.rect, screen)) << where << " runs off the screen";
      // The box is also where the drawing clips the text: lines that fit by the font's line
      // height may still have letters (a descender at a small size) that reach past it.
      if (FTBitmapFont* face = measurer.Font(d.font)) {
        const KernelRect ink = CInkTarget::InkOf(*face, d.text.c_str(), d.rect, d.flags);
        if (ink.right > ink.left) {
          EXPECT_TRUE(Inside(ink, d.rect)) << where << " has letters at " << Box(ink) << " that its box cuts off";
        }
      }
      if (panel) {
        EXPECT_TRUE(Inside(d.rect, *panel)) << where << " runs out of its panel " << Box(*panel);
      }
    }
  }

  CNullUISetup seams;
  CPlacedPointer pointer;
  CTextKeepingRenderer renderer;
  CFontManager fonts;
  CMUIFontText measurer{fonts};
  std::unique_ptr<CUIManager> manager;
  std::unique_ptr<CUIScript> loader;

 private:
  uint32_t mOldWidth, mOldHeight;
};

struct TSize {
  int32_t width, height;
};
const TSize kSizes[] = {{640, 480}, {1024, 768}};

std::string SizeName(const TSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// A screen's root is a panel when it draws a back of its own smaller than the screen.
const KernelRect* PanelOf(CUIObject* root, const KernelRect& screen, const std::string& file) {
  if (file.empty()) return nullptr;
  const KernelRect& rect = root->GetRect();
  if (rect.right - rect.left <= 0 || (rect.left <= 0 && rect.top <= 0 && rect.right >= screen.right && rect.bottom >= screen.bottom))
    return nullptr;
  return &rect;
}

// The UI files of a folder, in name order.
std::vector<std::string> UIFiles(const std::string& folder) {
  std::vector<std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string extension = entry.path().extension().string();
    if (extension == ".TXT" || extension == ".txt") files.push_back(entry.path().generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The names of the screens of a UI file, with whether the root draws a back (FILE).
void AddScreenRoots(const std::string& path, std::vector<std::pair<std::string, std::string>>& roots) {
  CParserFile file(path.c_str());
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
    CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
    const char* parent = nullptr;
    const char* level = nullptr;
    if (chunk->GetName()[0] == '#' || chunk->GetString("PARENT", parent) || !chunk->GetString("LEVEL", level)) continue;
    const char* back = nullptr;
    chunk->GetString("FILE", back);
    roots.emplace_back(chunk->GetName(), back ? back : "");
  }
}

// The names of the screens of the UI folders, with whether the root draws a back (FILE).
std::vector<std::pair<std::string, std::string>> ScreenRoots() {
  std::vector<std::pair<std::string, std::string>> roots;
  for (const char* folder : {"CORE/UI", "DATA/UI"}) {
    for (const std::string& path : UIFiles(folder)) AddScreenRoots(path, roots);
  }
  return roots;
}

class TextFitLint : public ::testing::Test {
 protected:
  testsupport::ScopedWorkingFolder folder{testsupport::SourceDir() + "/data"};
  CScopedStringStore strings{"DATA/TEXT"};
};

TEST_F(TextFitLint, EveryScreensTextsFitTheirBoxesAndPanels) {
  const auto roots = ScreenRoots();
  ASSERT_GT(roots.size(), 40u);
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    const KernelRect screen{0, 0, size.width, size.height};
    for (const auto& [name, back] : roots) {
      CUIObject* root = ui.manager->FindObject(name.c_str());
      if (!root || !ui.manager->FindScreenRecord(root->GetId())) continue;
      ui.manager->CloseAllScreens();
      ui.manager->ShowScreen(name.c_str());
      ui.ExpectTextsFit(SizeName(size) + " " + name, PanelOf(root, screen, back));
    }
  }
}

// The stars of the force and results screens show the name of every achievement of the shipped
// scenarios, met or not, each under its star.
TEST_F(TextFitLint, EveryAchievementsNameFitsUnderItsStar) {
  std::vector<std::string> names;
  static const std::regex function("FUNCTION ACHIEVEMENT_([A-Z0-9_]+)\\s*\\(");
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    std::string extension = entry.path().extension().string();
    if (extension != ".BSF") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), function); it != std::sregex_iterator(); ++it) {
      names.push_back((*it)[1]);
    }
  }
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 11u);
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    for (const auto& [screen, prefix] : {std::pair{"Force", "ForceAchStar"}, {"Results", "ResultsAchStar"}}) {
      for (std::size_t first = 0; first < names.size(); first += MAX_SCENARIO_ACHIEVEMENTS) {
        TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS] = {};
        for (std::size_t i = 0; i < MAX_SCENARIO_ACHIEVEMENTS; ++i) {
          const std::string& name = names[(first + i) % names.size()];
          std::snprintf(slots[i].name, sizeof slots[i].name, "%s", name.c_str());
        }
        ui.manager->CloseAllScreens();
        ui.manager->ShowScreen(screen);
        ShowAchievementStars(slots, prefix);
        ui.ExpectTextsFit(SizeName(size) + " " + screen, nullptr);
        // Two names side by side never run into each other.
        std::vector<KernelRect> shown;
        for (const auto& d : ui.Draw()) {
          for (const TAchievementSlot& slot : slots) {
            if (d.text == gStringStore->GetString(("IDS_ACH_" + std::string(slot.name)).c_str())) {
              shown.push_back(d.rect);
              break;
            }
          }
        }
        EXPECT_EQ(shown.size(), MAX_SCENARIO_ACHIEVEMENTS) << SizeName(size) << " " << screen;
        // A name stands on the screen's ground, off every star: over a star's light face it
        // cannot be read.
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(MAX_SCENARIO_ACHIEVEMENTS); ++i) {
          const CUIObject* star = ui.manager->FindObject((std::string(prefix) + std::to_string(i)).c_str());
          ASSERT_NE(star, nullptr) << prefix << i;
          for (const KernelRect& name : shown) {
            EXPECT_FALSE(Overlap(name, star->GetRect()))
                << SizeName(size) << " " << screen << ": the name in " << Box(name) << " lies over star " << i;
          }
        }
        for (std::size_t a = 0; a < shown.size(); ++a) {
          for (std::size_t b = a + 1; b < shown.size(); ++b) {
            EXPECT_FALSE(Overlap(shown[a], shown[b])) << SizeName(size) << " " << screen << ": " << Box(shown[a])
                                                      << " and " << Box(shown[b]);
          }
        }
      }
    }
  }
}

// Where a single line's letters lie in the box it is drawn in: across as its layout puts them,
// down from the box's top.
KernelRect Ink(CMUIFontText& measurer, const CTextKeepingRenderer::TDrawn& d) {
  const TUITextSize size = measurer.MeasureText(d.text.c_str(), d.font, 0);
  int32_t left = d.rect.left;
  if (d.flags & UI_TEXT_RIGHT) left = d.rect.right - size.width;
  else if (d.flags & UI_TEXT_CENTRE) left = (d.rect.left + d.rect.right - size.width) / 2;
  return KernelRect{left, d.rect.top, left + size.width, d.rect.top + size.height};
}

// The units' buttons of the force screen and the rows of the battle's unit list show every
// squad's name the game has; a button also its count and its cost, in their longest forms
// (some of a squad given, some to buy), which must keep clear of the name.
TEST_F(TextFitLint, EveryUnitsNameFitsItsButtonAndItsListRow) {
  // The buttons' size as installed.
  struct TInstalled {
    CTweak kept = gTweak;
    TInstalled() { gTweak.InitInstalled(); }
    ~TInstalled() { gTweak = kept; }
  } installed;
  CWorldData world(false);
  const std::uint32_t squads = gSideArena->GetSquadTemplateCount();
  ASSERT_GE(squads, 10u);
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    for (std::uint32_t first = 0; first < squads; first += MAX_FORCE_ENTRIES) {
      ui.manager->CloseAllScreens();
      ui.manager->ShowScreen("Force");
      auto* panel = dynamic_cast<CUIForceControl*>(ui.manager->FindObject("ForceControl"));
      ASSERT_NE(panel, nullptr);
      panel->Init(100000);
      for (std::uint32_t squad = first; squad < squads && squad < first + MAX_FORCE_ENTRIES; ++squad) {
        for (int n = 0; n < 12; ++n) panel->AddUnit(squad, squad % 2 == 0 && n < 10);
      }
      panel->Refresh();
      // The buttons come up in their columns once the panel has been up a few frames.
      for (int frame = 0; frame < 12; ++frame) panel->Update(true, false);
      ui.ExpectTextsFit(SizeName(size) + " Force", nullptr);
      for (std::uint32_t slot = 0; slot < MAX_FORCE_ENTRIES; ++slot) {
        CUIButton* button = panel->GetButton(slot);
        if (!button->IsVisible()) continue;
        const KernelRect box = button->GetRect();
        CKString name;
        button->GetText(name);
        const std::string where = SizeName(size) + " Force: \"" + Narrow(name.GetText()) + "\" in " + Box(box);
        // The name, the count and (for a squad still to buy) the cost, each where its ink lies.
        std::vector<std::pair<std::string, KernelRect>> inks;
        for (const auto& d : ui.Draw()) {
          if (!Overlap(d.rect, box)) continue;
          EXPECT_TRUE(Inside(d.rect, box)) << where << ": \"" << Narrow(d.text) << "\" in " << Box(d.rect) << " runs out";
          inks.emplace_back(Narrow(d.text), Ink(ui.measurer, d));
        }
        EXPECT_GE(inks.size(), 2u) << where;
        for (std::size_t a = 0; a < inks.size(); ++a) {
          for (std::size_t b = a + 1; b < inks.size(); ++b) {
            EXPECT_FALSE(Overlap(inks[a].second, inks[b].second))
                << where << ": \"" << inks[a].first << "\" " << Box(inks[a].second) << " runs into \"" << inks[b].first
                << "\" " << Box(inks[b].second);
          }
        }
      }
    }

    ui.manager->CloseAllScreens();
    ui.manager->ShowScreen("UnitList");
    auto* list = dynamic_cast<CUIListBox*>(ui.manager->FindObject("UnitListList"));
    ASSERT_NE(list, nullptr);
    for (std::uint32_t first = 0; first < squads; first += 8) {
      list->Clear();
      std::vector<std::u16string> names;
      for (std::uint32_t squad = first; squad < squads && squad < first + 8; ++squad) {
        names.push_back(gStringStore->GetStringIndexed("IDS_UNITNAME", gSideArena->GetSquadTemplate(squad).mStringId));
        list->AddItem(names.back().c_str(), static_cast<int32_t>(squad), 0, TUITexture{}, nullptr);
      }
      ui.ExpectTextsFit(SizeName(size) + " UnitList", &ui.manager->FindObject("UnitList")->GetRect());
      std::size_t rows = 0;
      for (const auto& d : ui.Draw()) rows += std::count(names.begin(), names.end(), d.text);
      EXPECT_EQ(rows, names.size()) << SizeName(size) << " UnitList: every row drawn";
    }
  }
}

// The scenario editor's unit list shows every squad's row as the editor builds it, in its
// longest form: the name, its cost, and the count of a template the map holds as often as a
// side can place units, beside the list's scroll bar.
TEST_F(TextFitLint, EveryUnitsRowFitsTheEditorsUnitList) {
  CWorldData world(false);
  const std::uint32_t squads = gSideArena->GetSquadTemplateCount();
  ASSERT_GE(squads, 10u);
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    ui.manager->CloseAllScreens();
    ui.manager->ShowScreen("ScenEd");
    auto* list = dynamic_cast<CUIListBox*>(ui.manager->FindObject("ScenEdTileList"));
    ASSERT_NE(list, nullptr);
    // The unit tool's font, as the editor fills the list.
    list->SetFont(ui.measurer.FindFont("Default"));
    for (std::uint32_t first = 0; first < squads; first += 8) {
      list->Clear();
      std::vector<std::u16string> rows;
      for (std::uint32_t squad = first; squad < squads && squad < first + 8; ++squad) {
        const CSquadTemplate& unit = gSideArena->GetSquadTemplate(squad);
        const std::u16string name = gStringStore->GetStringIndexed("IDS_UNITNAME", unit.mStringId);
        rows.push_back(EditorOnMapRowText(static_cast<std::int32_t>(MAX_MAP_PLACEMENTS), EditorUnitRowText(name, unit.mCost)));
        list->AddItem(rows.back().c_str(), static_cast<std::int32_t>(squad), EDITOR_ROW_ON_MAP, TUITexture{}, nullptr);
      }
      // Rows enough below them that the scroll bar takes its share of the width, as it does
      // when every side's units are offered.
      for (int more = 0; more < 40; ++more) list->AddItem(u"", -1, 0, TUITexture{}, nullptr);
      ui.ExpectTextsFit(SizeName(size) + " ScenEd", &ui.manager->FindObject("ScenEd")->GetRect());
      std::size_t drawn = 0;
      for (const auto& d : ui.Draw()) drawn += std::count(rows.begin(), rows.end(), d.text);
      EXPECT_EQ(drawn, rows.size()) << SizeName(size) << " ScenEdTileList: every row drawn";
    }
  }
}

// The skirmish screen's values show every text they can take: each value box between its
// arrows holds the longest of its strings on one line.
TEST_F(TextFitLint, EverySkirmishValueFitsBetweenItsArrows) {
  std::vector<std::string> tags;
  std::ifstream table("DATA/TEXT/TEXT0.UTF8");
  static const std::regex tag("^(IDS_[A-Z0-9_]+),");
  for (std::string line; std::getline(table, line);) {
    std::smatch found;
    if (std::regex_search(line, found, tag)) tags.push_back(found[1]);
  }
  const std::pair<const char*, std::vector<const char*>> values[] = {
      {"Skirmish_Type", {"IDS_SKIRMISH_MAP_TYPE_"}},
      {"Skirmish_MapSize", {"IDS_SKIRMISH_MAPSIZE_"}},
      {"Skirmish_Style", {"IDS_TERRAIN_STYLE_"}},
      {"Skirmish_Scenario", {"IDS_SKIRMISH_TYPE_"}},
      {"Skirmish_Month", {"IDS_MONTH"}},
      {"Skirmish_ForceSize", {"IDS_SKIRMISH_FORCESIZE_"}},
      {"Skirmish_ForceSelect", {"IDS_SKIRMISH_FORCESELECT_"}},
      {"Skirmish_ArmyList0", {"IDS_ARMY_", "IDS_SKIRMISH_ARMYLIST_RANDOM"}},
      {"Skirmish_ArmyList1", {"IDS_ARMY_"}},
  };
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    ui.manager->CloseAllScreens();
    ui.manager->ShowScreen("Skirmish");
    for (const auto& [name, prefixes] : values) {
      CUIObject* box = ui.manager->FindObject(name);
      ASSERT_NE(box, nullptr) << name;
      box->SetVisible(true, false);
      std::size_t shown = 0;
      for (const std::string& t : tags) {
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return t.rfind(p, 0) == 0; })) continue;
        box->SetText(gStringStore->GetString(t.c_str()));
        ++shown;
        const std::string where = SizeName(size) + " " + name + " " + t;
        for (const auto& d : ui.Draw()) {
          if (d.rect.left != box->GetRect().left || d.rect.top != box->GetRect().top) continue;
          const TUITextSize one = ui.measurer.MeasureText(d.text.c_str(), d.font, 0);
          EXPECT_LE(one.width - 1, d.rect.right - d.rect.left) << where << ": \"" << Narrow(d.text) << "\" needs "
                                                               << one.width - 1 << " pixels on its one line";
        }
      }
      EXPECT_GT(shown, 1u) << name;
    }
  }
}

// The rectangles of the objects below `root` that show something: texts with a text, images
// and buttons.
std::vector<std::pair<std::string, KernelRect>> Contents(CUIObject* root) {
  std::vector<std::pair<std::string, KernelRect>> found;
  std::vector<CUIObject*> walk;
  for (CUIObject* child = root->GetFirstChild(); child; child = child->GetNextSibling()) walk.push_back(child);
  while (!walk.empty()) {
    CUIObject* object = walk.back();
    walk.pop_back();
    CKString text;
    object->GetText(text);
    const int32_t type = object->GetTypeId();
    if (type == UI_TYPE_IMAGE || type == UI_TYPE_BUTTON || !text.IsEmpty()) found.emplace_back(object->GetName(), object->GetRect());
    for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) walk.push_back(child);
  }
  return found;
}

// The rectangles `upper` covers: its root's and every object's below it.
std::vector<std::pair<std::string, KernelRect>> Cover(CUIObject* upper) {
  std::vector<std::pair<std::string, KernelRect>> found{{upper->GetName(), upper->GetRect()}};
  for (const auto& content : Contents(upper)) found.push_back(content);
  return found;
}

// The briefings the shipped scenarios set up: the folder whose tables hold their texts, and
// the text tag.
struct TBriefing {
  std::string folder, tag;
};
std::vector<TBriefing> Briefings() {
  std::vector<TBriefing> found;
  static const std::regex call("SetBriefingScreen\\(\"Briefing\", \"[^\"]*\", \"([^\"]*)\"");
  for (const char* top : {"CAMPAIGNS", "MULTIPLAYER"}) {
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (entry.path().extension().string() != ".BSF") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string path = entry.path().generic_string();
      const std::string folder = path.substr(0, path.find('/', std::strlen(top) + 1));
      for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        found.push_back({folder, (*it)[1]});
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const TBriefing& a, const TBriefing& b) { return a.tag < b.tag; });
  return found;
}

// Each object below the root takes the text "<tag>_<object name>" where the tables hold one.
void FillBriefing(CUIObject* root, const std::string& tag) {
  std::vector<CUIObject*> walk{root};
  while (!walk.empty()) {
    CUIObject* object = walk.back();
    walk.pop_back();
    const std::string name = tag + "_" + object->GetName();
    if (gStringStore->HasString(name.c_str())) object->SetText(gStringStore->GetString(name.c_str()));
    for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) walk.push_back(child);
  }
}

// Dialogs the game shows together: the tutorial's popup comes up over a scenario's briefing, a
// campaign's own page over the campaign list's picture. Neither hides the other's words or
// pictures.
TEST_F(TextFitLint, DialogsShownTogetherKeepClearOfEachOthersContents) {
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    struct TPair {
      std::string lower, upper, folder;  // folder: the campaign whose tables (and UI file) they use
      std::string briefing;              // the briefing's text tag
    };
    std::vector<TPair> pairs;
    for (const TBriefing& briefing : Briefings()) pairs.push_back({"Briefing", "Tutorial", briefing.folder, briefing.tag});
    for (const auto& entry : fs::directory_iterator("CAMPAIGNS")) {
      const std::string campaign = "CAMPAIGNS/" + entry.path().filename().string();
      if (fs::exists(campaign + "/DATA/UI/CAMPAIGN_OVERLAY.TXT")) pairs.push_back({"InfoC", "CAMPAIGN_OVERLAY", campaign, ""});
    }
    ASSERT_GE(pairs.size(), 5u);
    for (const TPair& pair : pairs) {
      SCOPED_TRACE(SizeName(size) + " " + pair.upper + " over " + pair.lower + " " + pair.folder);
      gStringStore->UnloadGroup(1);
      gStringStore->LoadLanguage(pair.folder.c_str(), 1);
      if (pair.briefing.empty()) {
        ui.manager->RemoveScreen(pair.upper.c_str());
        ASSERT_TRUE(CUIScript(*ui.manager).LoadFile((pair.folder + "/DATA/UI/CAMPAIGN_OVERLAY.TXT").c_str()));
      }
      CUIObject* lower = ui.manager->FindObject(pair.lower.c_str());
      CUIObject* upper = ui.manager->FindObject(pair.upper.c_str());
      ASSERT_NE(lower, nullptr);
      ASSERT_NE(upper, nullptr);
      ui.manager->CloseAllScreens();
      if (!pair.briefing.empty()) {
        // The briefing's objects take their texts from the scenario's tag, as the battle fills them.
        FillBriefing(lower, pair.briefing);
        ui.manager->ShowScreen(pair.lower.c_str());
        ui.ExpectTextsFit(SizeName(size) + " " + pair.lower + " " + pair.briefing, &lower->GetRect());
        ui.manager->CloseAllScreens();
      }
      const auto contents = Contents(lower);
      ASSERT_FALSE(contents.empty());
      for (const auto& [coverName, cover] : Cover(upper)) {
        for (const auto& [contentName, content] : contents) {
          EXPECT_FALSE(Overlap(cover, content)) << coverName << " " << Box(cover) << " covers " << contentName << " "
                                                << Box(content);
        }
      }
      ui.manager->ShowScreen(pair.upper.c_str());
      ui.ExpectTextsFit(SizeName(size) + " " + pair.upper, nullptr);
      gStringStore->UnloadGroup(1);
    }
    // The battle's tutorial strip stays up while the player opens the options and the
    // load/save panel beside them: their buttons stay clear of it.
    ui.manager->CloseAllScreens();
    CUIObject* tutorial = ui.manager->FindObject("Tutorial");
    ASSERT_NE(tutorial, nullptr);
    for (const char* panel : {"Options", "LoadSave"}) {
      SCOPED_TRACE(SizeName(size) + " Tutorial over " + panel);
      CUIObject* lower = ui.manager->FindObject(panel);
      ASSERT_NE(lower, nullptr);
      const auto contents = Contents(lower);
      ASSERT_FALSE(contents.empty());
      for (const auto& [coverName, cover] : Cover(tutorial)) {
        for (const auto& [contentName, content] : contents) {
          EXPECT_FALSE(Overlap(cover, content)) << coverName << " " << Box(cover) << " covers " << contentName << " "
                                                << Box(content);
        }
      }
    }
  }
}

// Whether `object` is drawn: it and every object above it shown.
bool Shown(CUIObject* object) {
  for (; object; object = object->GetParent()) {
    if (!object->IsVisible()) return false;
  }
  return true;
}

bool Above(CUIObject* upper, CUIObject* object) {
  for (object = object->GetParent(); object; object = object->GetParent()) {
    if (object == upper) return true;
  }
  return false;
}

// The objects below `root` that are drawn and draw something of their own: buttons, images
// and texts (a text box is filled as the game runs, so an empty one counts, but not a frame).
void DrawnContents(CUIObject* root, std::vector<CUIObject*>& found) {
  for (CUIObject* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (!Shown(child)) continue;
    const int32_t type = child->GetTypeId();
    const KernelRect& r = child->GetRect();
    // A framed text without a text is a back others stand on.
    auto* text = dynamic_cast<CUIText*>(child);
    CKString shown;
    if (text) text->GetText(shown);
    const bool back = text && text->mWindowedBorder > 0 && shown.IsEmpty();
    if ((type == UI_TYPE_BUTTON || type == UI_TYPE_IMAGE || type == UI_TYPE_TEXT) && !back && r.right > r.left &&
        r.bottom > r.top)
      found.push_back(child);
    DrawnContents(child, found);
  }
}

// The campaign screen shows its panels together, one page at a time: the campaign list (a
// campaign's picture and text, the list, its buttons, a downloaded campaign's Delete and icon)
// or a campaign's missions (the mission's picture and text, its stars, the cards). No button,
// picture or text of a page stands on another.
TEST_F(TextFitLint, TheCampaignScreensPagesKeepTheirButtonsPicturesAndTextsApart) {
  struct TPage {
    const char* name;
    std::vector<const char*> screens, shown, hidden;
  };
  const TPage pages[] = {
      {"campaign list",
       {"GameViewInfo", "QuestControls", "CampaignBack"},
       {"InfoC", "CampaignList", "CampaignListBack", "CampaignListUp", "CampaignListDown", "CampaignDownloadContent",
        "CampaignDeleteCampaign", "CAMPAIGN_ONLY"},
       {"Info", "GameViewAchStarBack", "GAMEVIEWCARDS", "MISSION_ONLY"}},
      {"missions",
       {"GameViewInfo", "QuestControls"},
       {"Info", "GameViewAchStarBack", "GAMEVIEWCARDS", "MISSION_ONLY"},
       {"InfoC", "CampaignList", "CampaignListBack", "CampaignListUp", "CampaignListDown", "CampaignDownloadContent",
        "CampaignDeleteCampaign", "CAMPAIGN_ONLY"}},
  };
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    for (const TPage& page : pages) {
      ui.manager->CloseAllScreens();
      std::vector<CUIObject*> roots;
      for (const char* screen : page.screens) {
        ui.manager->ShowScreen(screen);
        CUIObject* root = ui.manager->FindObject(screen);
        ASSERT_NE(root, nullptr) << screen;
        roots.push_back(root);
      }
      for (const char* name : page.shown) ui.manager->ShowObject(name, true, true);
      for (const char* name : page.hidden) ui.manager->ShowObject(name, false, true);
      std::vector<CUIObject*> drawn;
      for (CUIObject* root : roots) DrawnContents(root, drawn);
      ASSERT_GT(drawn.size(), 10u) << page.name;
      for (std::size_t a = 0; a < drawn.size(); ++a) {
        for (std::size_t b = a + 1; b < drawn.size(); ++b) {
          if (Above(drawn[a], drawn[b]) || Above(drawn[b], drawn[a])) continue;
          EXPECT_FALSE(Overlap(drawn[a]->GetRect(), drawn[b]->GetRect()))
              << SizeName(size) << " " << page.name << ": " << drawn[a]->GetName() << " " << Box(drawn[a]->GetRect())
              << " stands on " << drawn[b]->GetName() << " " << Box(drawn[b]->GetRect());
        }
      }
    }
  }
}

// How far in from a framed back's edge its frame is drawn: the window picture's rim is 6 of its
// pixels, drawn one to one where the back's border is as wide; a narrower border draws less.
constexpr int32_t kWindowRim = 6;

// Fails for each text of the screen shown whose letters stand on its framed back's rim or past
// it, as the layout puts them.
void ExpectFramedTextsInsideTheirRims(CSizedUI& ui, CUIObject* root, const std::string& what) {
  const auto drawn = ui.Draw();
  std::vector<CUIObject*> walk{root};
  while (!walk.empty()) {
    CUIObject* object = walk.back();
    walk.pop_back();
    for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) walk.push_back(child);
    auto* text = dynamic_cast<CUIText*>(object);
    if (!text || text->mWindowedBorder <= 0 || text->mTooltipMode || !Shown(text)) continue;
    const KernelRect& t = text->mTextRect;
    for (const auto& d : drawn) {
      if (d.rect.left != t.left || d.rect.top != t.top || d.rect.right != t.right || d.rect.bottom != t.bottom) continue;
      // A text on one line lies as its layout puts it; a longer one fills its lines.
      const TUITextSize line = ui.measurer.MeasureText(d.text.c_str(), d.font, 0);
      const bool wraps = (d.flags & UI_TEXT_WORD_WRAP) != 0 && line.width - 1 > t.right - t.left;
      const TUITextSize size = wraps ? ui.measurer.MeasureText(d.text.c_str(), d.font, t.right - t.left) : line;
      KernelRect ink = wraps ? KernelRect{t.left, t.top, t.left + size.width - 1, t.top + size.height} : Ink(ui.measurer, d);
      if (d.flags & UI_TEXT_VCENTRE) {
        ink.top = (t.top + t.bottom - size.height) / 2;
        ink.bottom = ink.top + size.height;
      }
      const int32_t rim = std::min(text->mWindowedBorder, kWindowRim);
      const KernelRect& r = text->GetRect();
      const KernelRect inside{r.left + rim, r.top + rim, r.right - rim, r.bottom - rim};
      EXPECT_TRUE(Inside(ink, inside)) << what << " " << text->GetName() << ": \"" << Narrow(d.text) << "\" at "
                                       << Box(ink) << " stands on the frame of " << Box(r);
    }
  }
}

// A text on a framed back keeps off the frame: the screens of data/ and the campaigns' own pages
// (a campaign's page in the list, a mission's page), with their campaign's strings.
TEST_F(TextFitLint, EveryFramedTextStandsInsideItsFrame) {
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    for (const auto& [name, back] : ScreenRoots()) {
      CUIObject* root = ui.manager->FindObject(name.c_str());
      if (!root || !ui.manager->FindScreenRecord(root->GetId())) continue;
      ui.manager->CloseAllScreens();
      ui.manager->ShowScreen(name.c_str());
      ExpectFramedTextsInsideTheirRims(ui, root, SizeName(size) + " " + name);
    }
    std::size_t pages = 0;
    for (const auto& entry : fs::directory_iterator("CAMPAIGNS")) {
      const std::string campaign = "CAMPAIGNS/" + entry.path().filename().string();
      gStringStore->UnloadGroup(1);
      gStringStore->LoadLanguage(campaign.c_str(), 1);
      for (const std::string& path : UIFiles(campaign + "/DATA/UI")) {
        std::vector<std::pair<std::string, std::string>> roots;
        AddScreenRoots(path, roots);
        for (const auto& root : roots) ui.manager->RemoveScreen(root.first.c_str());
        ASSERT_TRUE(CUIScript(*ui.manager).LoadFile(path.c_str())) << path;
        for (const auto& [name, back] : roots) {
          CUIObject* root = ui.manager->FindObject(name.c_str());
          ASSERT_NE(root, nullptr) << path << " " << name;
          ui.manager->CloseAllScreens();
          ui.manager->ShowScreen(name.c_str());
          ExpectFramedTextsInsideTheirRims(ui, root, SizeName(size) + " " + path + " " + name);
          ui.manager->RemoveScreen(name.c_str());
          ++pages;
        }
      }
      gStringStore->UnloadGroup(1);
    }
    EXPECT_GE(pages, 2u);
  }
}

// The title screen the editor's UI wizard writes keeps its texts off its boxes' frames: a
// title and five description lines, one that fits a line and others that wrap, as a scenario
// maker may type them.
TEST_F(TextFitLint, TheUIWizardsTitleScreenKeepsItsTextsInsideTheirFrames) {
  const std::string name = "LINT";
  strings.Set(ScenarioTitleTag(name).c_str(), u"The Stone Bridge at Dawn");
  const char16_t* const lines[SCENARIO_UI_LINES] = {
      u"Hold the bridge.",
      u"Take the chapel on the far bank before the enemy's armour comes up the road.",
      u"Keep the mill.",
      u"The river is deep: only the bridge and the ford cross it, and both are under fire.",
      u"Win by the last turn."};
  bool filled[SCENARIO_UI_LINES];
  for (std::int32_t i = 0; i < SCENARIO_UI_LINES; ++i) {
    strings.Set(ScenarioDescriptionTag(name, i).c_str(), lines[i]);
    filled[i] = true;
  }
  const std::string path = testsupport::MakeTempDir("textfit_wizard") + "/SCENUI_LINT.TXT";
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    testsupport::WriteFileBytes(path, BuildScenarioUIFile(name, ScenarioUILayout(ui.manager->mDefaults), filled,
                                                          SCENARIO_UI_LINES));
    ui.manager->RemoveScreen("SCENUI_LINT");
    ASSERT_TRUE(CUIScript(*ui.manager).LoadFile(path.c_str()));
    CUIObject* root = ui.manager->FindObject("SCENUI_LINT");
    ASSERT_NE(root, nullptr);
    ui.manager->CloseAllScreens();
    ui.manager->ShowScreen("SCENUI_LINT");
    // The boxes come in to their places.
    for (int frame = 0; frame < 300 && ui.manager->GetAnimPlayer().GetRunningCount() > 0; ++frame) ui.manager->GetAnimPlayer().Update();
    ui.ExpectTextsFit(SizeName(size) + " the UI wizard's title screen", nullptr);
    ExpectFramedTextsInsideTheirRims(ui, root, SizeName(size) + " the UI wizard's title screen");
    std::size_t framed = 0;
    for (CUIObject* child = root->GetFirstChild(); child; child = child->GetNextSibling()) {
      auto* text = dynamic_cast<CUIText*>(child);
      framed += text && text->mWindowedBorder > 0;
    }
    EXPECT_EQ(framed, 1u + SCENARIO_UI_LINES) << SizeName(size);
  }
}

// The objects below `root`, itself too, that are drawn and carry a tooltip.
void TooltipObjects(CUIObject* root, std::vector<CUIObject*>& found) {
  if (Shown(root) && !root->GetTooltipText(0).IsEmpty()) found.push_back(root);
  for (CUIObject* child = root->GetFirstChild(); child; child = child->GetNextSibling()) TooltipObjects(child, found);
}

// Points at the corners of each tooltipped object of the shown screens; each tooltip drawn
// lies wholly on the screen and off `dialog` (when given). Returns how many were drawn.
int ExpectTooltipsPlaced(CSizedUI& ui, CUIObject* root, const KernelRect* dialog, const std::string& what) {
  const int32_t width = ui.manager->GetScreenWidth(), height = ui.manager->GetScreenHeight();
  const KernelRect screen{0, 0, width, height};
  std::vector<CUIObject*> objects;
  TooltipObjects(root, objects);
  int drawn = 0;
  for (CUIObject* object : objects) {
    const KernelRect r = object->GetRect();
    const std::pair<int32_t, int32_t> corners[] = {{r.left + 1, r.top + 1}, {r.right - 2, r.bottom - 2},
                                                   {r.left + 1, r.bottom - 2}, {r.right - 2, r.top + 1}};
    for (const auto& [x, y] : corners) {
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      ui.pointer.x = x;
      ui.pointer.y = y;
      if (ui.manager->HitTestScreens(x, y) != object) continue;
      ui.manager->mLastTooltipRect = KernelRect{0, 0, 0, 0};
      ui.Draw();
      const KernelRect box = ui.manager->mLastTooltipRect;
      if (box.right <= box.left) continue;
      ++drawn;
      const std::string where = what + ": " + object->GetName() + "'s tooltip " + Box(box) + " with the pointer at (" +
                                std::to_string(x) + ", " + std::to_string(y) + ")";
      EXPECT_TRUE(Inside(box, screen)) << where << " runs off the screen";
      if (dialog) {
        EXPECT_FALSE(Overlap(box, *dialog)) << where << " lies over the dialog " << Box(*dialog);
      }
    }
  }
  return drawn;
}

// Every tooltip of every screen, its object pointed at by each corner, stays on the screen at
// both sizes; one of a screen under the options, the load/save panel or a question is left
// out where it would lie over them.
TEST_F(TextFitLint, EveryTooltipStaysOnTheScreenAndOffTheDialogsAboveIt) {
  const auto roots = ScreenRoots();
  const char* dialogs[] = {"Options", "LoadSave", "Confirm"};
  for (const TSize& size : kSizes) {
    CSizedUI ui(size.width, size.height);
    // Tooltips as long as the game's longest, on every object that has one.
    int drawn = 0;
    for (const auto& [name, back] : roots) {
      CUIObject* root = ui.manager->FindObject(name.c_str());
      if (!root || !ui.manager->FindScreenRecord(root->GetId())) continue;
      ui.manager->CloseAllScreens();
      ui.manager->ShowScreen(name.c_str());
      drawn += ExpectTooltipsPlaced(ui, root, nullptr, SizeName(size) + " " + name);
    }
    EXPECT_GT(drawn, 40) << SizeName(size) << ": the screens' tooltips are drawn";
    for (const auto& [name, back] : roots) {
      CUIObject* root = ui.manager->FindObject(name.c_str());
      const TUIScreenRecord* record = root ? ui.manager->FindScreenRecord(root->GetId()) : nullptr;
      if (!record) continue;
      for (const char* dialogName : dialogs) {
        CUIObject* dialog = ui.manager->FindObject(dialogName);
        ASSERT_NE(dialog, nullptr) << dialogName;
        const TUIScreenRecord* above = ui.manager->FindScreenRecord(dialog->GetId());
        ASSERT_NE(above, nullptr) << dialogName;
        if (record->level.value >= above->level.value) continue;
        ui.manager->CloseAllScreens();
        ui.manager->ShowScreen(name.c_str());
        ui.manager->ShowScreen(dialogName);
        ExpectTooltipsPlaced(ui, root, &dialog->GetRect(), SizeName(size) + " " + name + " under " + dialogName);
      }
    }
  }
}

}  // namespace textfitlint
