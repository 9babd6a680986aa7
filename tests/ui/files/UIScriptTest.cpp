/*
 * Feeds UI definition text to a CUIDriver and checks what the loader makes of it: objects, ids,
 * parents, screen records, log lines and the last error. The fixture tests load a whole checked-in
 * folder and compare it with a stored dump or with scaled rectangles. The UIScriptTest cases write
 * small files into a temporary data folder first, then load them by relative path and look the
 * objects up by name. Handlers, type factories and fonts that a file refers to are registered on
 * the driver before the load.
 */
#include "ui/files/UIScript.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/TempDataFolder.h"
#include "support/WorkingFolder.h"
#include "tools/files/UIDump.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIPlaceholder.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIText.h"

#include <gtest/gtest.h>

#include <ctime>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFileBytes;
using testsupport::ScopedWorkingFolder;
using testsupport::SourceDir;

std::string FixtureRoot() { return SourceDir() + "/tests/ui/fixtures"; }

// Null and a wrong type id are both reported as non-fatal failures, but only null returns before
// the static_cast. T must therefore be the class that carries typeId, or the fields read through
// the result mean nothing.
template <class T>
T* As(CUIObject* object, int32_t typeId) {
  EXPECT_TRUE(object);
  if (!object) return nullptr;
  EXPECT_EQ(object->GetTypeId(), typeId) << object->GetName();
  return static_cast<T*>(object);
}

TEST(UIScriptFixtureTest, TheCoreFolderLoadsToTheGoldenDumpAndShowsItsStartScreen) {
  // Relative names such as CORE/UI are looked up from here. It is declared before the driver, so
  // it is destroyed after it and the folder stays in force for the driver's whole life.
  ScopedWorkingFolder folder(FixtureRoot());
  CUIDriver ui;
  // Registered before the load because the title's font name is turned into a number then; the 2
  // comes back below as MainTitle's mFont.
  ui.text.fonts["TITLEFONT"] = 2;
  ui.LoadAll("CORE/UI");
  // The comparison is byte for byte, so a change to the fixtures or to the dump's format needs a
  // new ui_dump.txt as well.
  EXPECT_EQ(DumpUIObjects(ui.Manager()), ReadFileBytes(FixtureRoot() + "/ui_dump.txt"));
  EXPECT_EQ(ui.Loader().GetStartScreen(), ui.Find("MainMenu")->GetId());
  EXPECT_TRUE(ui.Shown("MainMenu"));
  EXPECT_EQ(ui.NewLogLines(), "");

  // What the keywords gave the widgets.
  auto* options = As<CUIButton>(ui.Find("MainOptions"), UI_TYPE_BUTTON);
  EXPECT_EQ(options->mHotKey, 'O');
  EXPECT_EQ(options->mClickSound, 3);
  EXPECT_EQ(options->GetCommandCount(), 1);
  EXPECT_NE(options->mImage.handle, 0u);
  EXPECT_EQ(As<CUIText>(ui.Find("MainTitle"), UI_TYPE_TEXT)->mFont, 2);
  EXPECT_EQ(ui.Find("MainTitle")->mAlignment, UI_ALIGN_CENTRE);
  EXPECT_EQ(ui.Find("Options")->mDragBand, 30);
  EXPECT_TRUE(ui.Record("Options")->flags.IsModal());
  EXPECT_EQ(ui.Record("Options")->keep, 1);
  EXPECT_EQ(ui.Record("Options")->fileName, "OPTIONS");
  ASSERT_EQ(ui.Record("Options")->anims.size(), 1u);
  EXPECT_STREQ(ui.Record("Options")->anims[0].name, "START");
  EXPECT_EQ(ui.Record("Options")->anims[0].count, 2);
  EXPECT_EQ(As<CUIListBox>(ui.Find("OptionsList"), UI_TYPE_LISTBOX)->mScrollBarWidth, 16);
  const TUIBarBox& volume = As<CUIProgressBar>(ui.Find("OptionsVolume"), UI_TYPE_PROGRESSBAR)->mBarBox;
  // The fields mix an extent with an edge: this bar runs from x 552 to 752 (552 + 200) and from y
  // 200 to 220.
  EXPECT_EQ((std::vector<int32_t>{volume.left, volume.top, volume.width, volume.bottom}),
            (std::vector<int32_t>{552, 200, 200, 220}));
  const TUIBarBox& loading = As<CUIProgressBar>(ui.Find("LoadingShowBar"), UI_TYPE_PROGRESSBAR)->mBarBox;
  EXPECT_EQ((std::vector<int32_t>{loading.left, loading.top, loading.width, loading.bottom}),
            (std::vector<int32_t>{316, 604, 392, 620}));
  // IMAGELEFT and IMAGEWIDTH over a 64 x 64 texture; the rest from the texture.
  EXPECT_EQ(As<CUIImage>(ui.Find("OptionsPicture"), UI_TYPE_IMAGE)->mTexelRect, (KernelRect{8, 0, 40, 64}));
  auto* bonus = As<CUIPlaceholder>(ui.Find("GameBonus"), UI_TYPE_BONUSCONTROL);
  EXPECT_EQ(bonus->mBounceCount, 3);
  EXPECT_EQ(bonus->mBounce[2], 3);
  EXPECT_EQ(As<CUIPlaceholder>(ui.Find("GameForces"), UI_TYPE_FORCESELECTION)->mColour, 0xFFFFCC00u);
  for (const char* name : {"GameView", "Lobby"}) EXPECT_TRUE(ui.Find(name)) << name;
}

TEST(UIScriptFixtureTest, TheDumpFollowsTheScreenSize) {
  ScopedWorkingFolder folder(FixtureRoot());
  CUIDriver ui(1280, 960);
  ui.LoadAll("CORE/UI");
  // 1.25 in both directions; a button keeps its aspect inside the scaled box.
  EXPECT_EQ(ui.Find("MainTitle")->GetRect(), (KernelRect{390, 50, 890, 125}));
  EXPECT_EQ(ui.Find("MainOptions")->GetRect(), (KernelRect{515, 375, 765, 438}));
  // These are the volume bar's 552, 200, 200, 220 from the default screen, each times 1.25. The
  // width scales as a length, without the left edge being added.
  const TUIBarBox& box = static_cast<CUIProgressBar*>(ui.Find("OptionsVolume"))->mBarBox;
  EXPECT_EQ((std::vector<int32_t>{box.left, box.top, box.width, box.bottom}), (std::vector<int32_t>{690, 250, 250, 275}));
}

class UIScriptTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) { mData.Write(path, text); }

  // The test framework builds a new fixture object for each test, so files written by one test are
  // not set up for the next.
  testsupport::CTempDataFolder mData;
};

TEST_F(UIScriptTest, ObjectsTakeIdsInFileOrderAndHangBelowTheRootOrTheirParent) {
  Write("DATA/UI/A.TXT",
        "[Root]\nTYPE OBJECT\nLEVEL 3\n"
        "[Hidden]\nTYPE TEXT\nHIDEOBJECT true\n"
        "[Panel]\nTYPE OBJECT\n"
        "[Demo]\nTYPE IMAGE\nDEMOONLY TRUE\n"
        "[Item]\nTYPE TEXT\nPARENT panel\n"
        "[NotDemo]\nTYPE TEXT\nDEMOONLY false\n");
  Write("DATA/UI/B.TXT", "[Other]\nTYPE OBJECT\nLEVEL 4\n");
  CUIDriver ui;
  ui.Screen("ByCode", 0);  // id 1 from the same counter
  ASSERT_TRUE(ui.LoadFile("DATA/UI/A.TXT"));
  ASSERT_TRUE(ui.LoadFile("DATA/UI/B.TXT"));
  // Skipped chunks make nothing and take no id.
  EXPECT_FALSE(ui.Find("Hidden"));
  EXPECT_FALSE(ui.Find("Demo"));
  EXPECT_EQ(ui.Find("Root")->GetId().value, 2);
  // Hidden stands between Root and Panel in the file, yet Panel follows Root directly: 2, then 3.
  // Demo leaves no gap before Item's 4 either.
  EXPECT_EQ(ui.Find("Panel")->GetId().value, 3);
  EXPECT_EQ(ui.Find("Item")->GetId().value, 4);
  EXPECT_EQ(ui.Find("NotDemo")->GetId().value, 5);
  EXPECT_EQ(ui.Find("Other")->GetId().value, 6);
  // Panel and NotDemo give no PARENT, so they fall to the file's first object.
  EXPECT_EQ(ui.Find("Panel")->GetParent(), ui.Find("Root"));
  EXPECT_EQ(ui.Find("NotDemo")->GetParent(), ui.Find("Root"));
  // The file says "PARENT panel" in lower case; names are matched without regard to case.
  EXPECT_EQ(ui.Find("Item")->GetParent(), ui.Find("Panel"));
  // Screens loaded on their own are not kept past the campaign.
  EXPECT_EQ(ui.Record("Root")->keep, 0);
  EXPECT_EQ(ui.Record("Root")->level, UILevel{3});

  // A second load of a file does nothing, whatever folder it is named from.
  int32_t screens = ui.Manager().GetScreenCount();
  Write("CAMPAIGNS/C1/DATA/UI/a.txt", "[Again]\nTYPE OBJECT\nLEVEL 1\n");
  // A file that is already loaded counts as success, not as an error. Only the base name is
  // compared, and without case, so the campaign's a.txt is taken for A.TXT and its Again is never
  // made.
  EXPECT_TRUE(ui.LoadFile("DATA/UI/A.TXT"));
  EXPECT_TRUE(ui.LoadFile("CAMPAIGNS/C1/DATA/UI/a.txt"));
  EXPECT_EQ(ui.Manager().GetScreenCount(), screens);
  EXPECT_FALSE(ui.Find("Again"));
  EXPECT_EQ(ui.NewLogLines(), "");
}

// A name is taken once among every object there is, another file's and a screen's made in
// code alike; and a file of thousands of objects, each child found by its parent's name, loads
// in a time that grows with its objects, not with their square.
TEST_F(UIScriptTest, ANameIsTakenOnceAmongAllObjectsAndAFileOfManyLoadsQuickly) {
  Write("DATA/UI/A.TXT", "[Root]\nTYPE OBJECT\nLEVEL 3\n[Panel]\nTYPE OBJECT\n");
  CUIDriver ui;
  ui.Screen("ByCode", 0);
  ASSERT_TRUE(ui.LoadFile("DATA/UI/A.TXT"));
  // One name belongs to a child in another file, the other to a screen made in code, and both
  // differ in case from the original. The second round also shows that a failed file is not
  // remembered as loaded, since a repeat would return true.
  for (const char* taken : {"panel", "BYCODE"}) {
    SCOPED_TRACE(taken);
    Write("DATA/UI/B.TXT", std::string("[Other]\nTYPE OBJECT\nLEVEL 4\n[") + taken + "]\nTYPE TEXT\n");
    EXPECT_FALSE(ui.LoadFile("DATA/UI/B.TXT"));
    EXPECT_FALSE(ui.Find("Other")) << "the file is removed whole";
  }

  constexpr int kObjects = 32000;
  std::string text = "[Many]\nTYPE OBJECT\nLEVEL 5\n";
  for (int i = 0; i < kObjects; ++i) {
    text += "[O" + std::to_string(i) + "]\nTYPE OBJECT\n";
    // Odd objects name the one just before them and even ones hang straight below Many, which
    // makes 16000 lookups by parent name.
    if (i % 2) text += "PARENT O" + std::to_string(i - 1) + "\n";
  }
  Write("DATA/UI/MANY.TXT", text);
  // Processor time, not the clock's: a busy machine does not make the load look slow.
  const std::clock_t start = std::clock();
  ASSERT_TRUE(ui.LoadFile("DATA/UI/MANY.TXT"));
  EXPECT_LT(std::clock() - start, 3 * CLOCKS_PER_SEC);
  EXPECT_EQ(ui.Find("O31999")->GetParent(), ui.Find("O31998"));
  EXPECT_EQ(ui.Find("O31998")->GetParent(), ui.Find("Many"));
}

TEST_F(UIScriptTest, AProgressBarWithoutBarKeywordsFillsItsOwnBox) {
  Write("DATA/UI/BAR.TXT",
        "[Root]\nTYPE OBJECT\nLEVEL 1\n"
        "[Bar]\nTYPE PROGRESSBAR\nX 100\nY 50\nWIDTH 200\nHEIGHT 20\nFILE back.tga\nBARTEXTURE fill.tga\n");
  // A new driver each round starts with nothing loaded, so the same file can be read again. At
  // scale 2 the expected box is 200, 100, 400, 140, where the bottom is (50 + 20) * 2.
  for (int32_t scale : {1, 2}) {
    CUIDriver ui(1024 * scale, 768 * scale);
    ASSERT_TRUE(ui.LoadFile("DATA/UI/BAR.TXT"));
    const TUIBarBox& box = static_cast<CUIProgressBar*>(ui.Find("Bar"))->mBarBox;
    // The third field is the width itself.
    EXPECT_EQ((std::vector<int32_t>{box.left, box.top, box.width, box.bottom}),
              (std::vector<int32_t>{100 * scale, 50 * scale, 200 * scale, 70 * scale}));
  }
}

TEST_F(UIScriptTest, FoldersLoadInSortedOrderAndACampaignFileReplacesTheGamesOfItsName) {
  Write("DATA/UI/b.txt", "[GameB]\nTYPE OBJECT\nLEVEL 1\n");
  Write("DATA/UI/A.TXT", "[GameA]\nTYPE OBJECT\nLEVEL 1\n");
  Write("DATA/UI/C.txt", "[GameC]\nTYPE OBJECT\nLEVEL 1\n");
  Write("DATA/UI/NOTES.MD", "not a UI file");
  Write("CAMPAIGNS/C1/DATA/UI/B.TXT", "[CampaignB]\nTYPE OBJECT\nLEVEL 1\n");
  CUIDriver ui;
  // The campaign folder has to go first: the first file loaded under a name wins, and b.txt in the
  // game's folder is then passed over. The other way round GameB would be the one that stays.
  EXPECT_TRUE(ui.LoadFolder("CAMPAIGNS/C1/DATA/UI"));
  // Still true, although b.txt is skipped and NOTES.MD is not read as a UI file.
  EXPECT_TRUE(ui.LoadFolder("DATA/UI"));
  EXPECT_TRUE(ui.Find("CampaignB"));
  EXPECT_FALSE(ui.Find("GameB"));
  EXPECT_EQ(ui.Find("CampaignB")->GetId().value, 1);
  // The skipped b.txt uses up no id, so GameA and GameC follow CampaignB as 2 and 3.
  EXPECT_EQ(ui.Find("GameA")->GetId().value, 2);
  EXPECT_EQ(ui.Find("GameC")->GetId().value, 3);
  EXPECT_EQ(ui.Manager().GetScreenCount(), 3);
}

TEST_F(UIScriptTest, AFolderFromOutsideLoadsAroundAFileThatFails) {
  // PlugC is defined two files later, so this command can only be resolved after the whole folder
  // has been read.
  Write("TOOLS/P1/UI/A.TXT", "[PlugA]\nTYPE OBJECT\nLEVEL 1\n[GoB]\nTYPE BUTTON\nCOMMAND ENABLE PlugC\n");
  Write("TOOLS/P1/UI/B.TXT", "[PlugB]\nTYPE OBJECT\nLEVEL 2\n[Bad]\nTYPE TEXT\nCENTER true\nRIGHT true\n");
  // Its command names a screen of another file of the folder: checked once all are in.
  Write("TOOLS/P1/UI/C.TXT", "[PlugC]\nTYPE OBJECT\nLEVEL 3\n[GoA]\nTYPE BUTTON\nCOMMAND DISABLE PlugA\n");
  Write("TOOLS/P1/UI/D.TXT", "[PlugD]\nTYPE OBJECT\nLEVEL 4\n[GoNowhere]\nTYPE BUTTON\nCOMMAND PRESS PlugB\n");
  CUIDriver ui;
  // One bad file makes the result false, but the good ones stay loaded; false does not mean that
  // nothing was added.
  EXPECT_FALSE(ui.LoadFolder("TOOLS/P1/UI"));
  EXPECT_TRUE(ui.Find("PlugA"));
  EXPECT_TRUE(ui.Find("PlugC"));
  EXPECT_FALSE(ui.Find("PlugB"));
  EXPECT_FALSE(ui.Find("Bad"));
  // D pressed an object of the file that failed: D goes too.
  EXPECT_FALSE(ui.Find("PlugD"));
  // The last error is D's and not B's, because commands are checked after all the files have been
  // read. B's reason is found only in the log.
  EXPECT_EQ(ui.Loader().GetLastError(), "Cannot find UI object PlugB in GONOWHERE");
  std::string log = ui.NewLogLines();
  EXPECT_NE(log.find("UI file TOOLS/P1/UI/B.TXT is not loaded: Conflicting alignments"), std::string::npos);
  EXPECT_NE(log.find("UI file TOOLS/P1/UI/D.TXT is not loaded"), std::string::npos);
  EXPECT_EQ(ui.Manager().GetScreenCount(), 2);
}

// The handlers the game would offer UI files, as a stub table.
std::vector<std::string>& Stubs() {
  // Static, because a plain function pointer has no object to record into. The list outlives a
  // test, so a test that reads it must clear it first.
  static std::vector<std::string> heard;
  return heard;
}
bool StubHandler(const CUIEvent* event) {
  Stubs().push_back("stub " + std::to_string(event->ID));
  return false;
}
// Only the exact spelling matches. Null for other names is what lets the test see how an unknown
// handler is treated.
UIEventHandler StubTable(const char* name) { return std::string(name) == "Stub" ? &StubHandler : nullptr; }

// A class of the lobby's own for TYPE LOBBY.
class CTestLobby : public CUIObject {
 public:
  // The base gets no parent since the lobby is the root of its file. The type id is set by hand,
  // after the base constructor has run.
  CTestLobby(UIObjectId id, const KernelRect& rect) : CUIObject(id, nullptr) {
    SetVirtualRect(rect, false);
    mTypeId = UI_TYPE_LOBBY;
  }
};
CUIObject* MakeTestLobby(const TUIObjectSpec& spec) { return new CTestLobby(spec.id, spec.rect); }

TEST_F(UIScriptTest, HandlersResolveThroughTheGamesTableAndTypesThroughItsFactories) {
  Write("DATA/UI/H.TXT",
        "[Lobby]\nTYPE LOBBY\nLEVEL 0\nWIDTH 640\nHEIGHT 480\n"
        "[Known]\nTYPE OBJECT\nHANDLER Stub\n"
        "[Unknown]\nTYPE OBJECT\nHANDLER NoSuchHandler\n");
  Stubs().clear();
  CUIDriver ui;
  // Both registrations come before LoadFile, which calls the factory while it builds the objects.
  ui.Manager().SetHandlerLookup(&StubTable);
  ui.Manager().SetTypeFactory(UI_TYPE_LOBBY, &MakeTestLobby);
  ASSERT_TRUE(ui.LoadFile("DATA/UI/H.TXT"));
  // The type id alone would not prove that the factory ran; the dynamic_cast does.
  EXPECT_TRUE(dynamic_cast<CTestLobby*>(ui.Find("Lobby")));
  EXPECT_EQ(ui.Find("Lobby")->GetRect(), (KernelRect{0, 0, 640, 480}));
  ui.Find("Known")->FireEvent(ui.Find("Known")->GetId(), 0, 0);
  ui.Find("Unknown")->FireEvent(ui.Find("Unknown")->GetId(), 0, 0);
  // A single entry: NoSuchHandler neither fails the load nor records anything when its object gets
  // an event.
  EXPECT_EQ(Stubs(), (std::vector<std::string>{"stub " + std::to_string(ui.Find("Known")->GetId().value)}));
  // Without the game's table only the dialogs' handler is known.
  EXPECT_TRUE(CUIDriver().Manager().LookupHandler("commonui"));
  EXPECT_FALSE(CUIDriver().Manager().LookupHandler("Stub"));
  // Types the UI keeps to itself cannot be replaced.
  EXPECT_FATAL_CONTAINS(ui.Manager().SetTypeFactory(UI_TYPE_BUTTON, &MakeTestLobby), "only the game's");
}

TEST_F(UIScriptTest, AScreensScriptIsBoundFromTheFilesFolderWithTheBattlesBuiltIns) {
  Write("DATA/UI/S.TXT", "[Scripted]\nTYPE OBJECT\nLEVEL 1\nSCRIPT panel.bsf\nSCRIPTID 1F\n");
  Write("DATA/UI/PANEL.BSF",
        "FUNCTION UI_OBJ_INIT()\n{\n  Log(7)\n}\nFUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\n  Log(ID, EVENT)\n}\n");
  CUIDriver ui;
  ASSERT_TRUE(ui.LoadFile("DATA/UI/S.TXT"));
  CUIObject* scripted = ui.Find("Scripted");
  ASSERT_TRUE(scripted->GetScript());
  scripted->FireEvent(scripted->GetId(), 4, 0);
  // The 7 from UI_OBJ_INIT comes ahead of the event's pair, so the init function has run before
  // the first event is handled. The pair is the object's id and the 4 passed to FireEvent.
  EXPECT_EQ(ui.scriptHandler.logged, (std::vector<std::vector<int32_t>>{{7}, {scripted->GetId().value, 4}}));
}

TEST_F(UIScriptTest, AnimationChunksKeepTheirLinesInOrderAndDropWhatDoesNotParse) {
  std::string lines;
  // The number after the object's name is the entry's start, so each line can be told apart later.
  // 66 lines are more than UI_ANIM_MAX_ENTRIES allows.
  for (int i = 0; i < 66; ++i) lines += "ANIM PLACE Panel " + std::to_string(i) + " 10 20\n";
  Write("DATA/UI/ANIM.TXT",
        "[#intro]\nANIM PLACE Panel 0 1 2\nANIM PLACE Panel 0 1\nANIM PLACE Nobody 0 1 2\nANIM SFX Panel 3 7\n"
        "ANIM PLACE Panel 0 40000 2\nANIM FADE Panel 0 FFFFFFFF 00000000 99999\n"
        "[Screen]\nTYPE OBJECT\nLEVEL 2\n[Panel]\nTYPE OBJECT\n[#Long]\n" +
            lines);
  CUIDriver ui;
  // Lines that do not parse are dropped without failing the file. The intro names Panel before its
  // chunk appears, so targets are looked up only once the objects exist.
  ASSERT_TRUE(ui.LoadFile("DATA/UI/ANIM.TXT"));
  // The "#" chunk before the objects does not make the root.
  EXPECT_EQ(ui.Find("Screen")->GetParent(), nullptr);
  const auto& anims = ui.Record("Screen")->anims;
  // An ASSERT, because the indexing below needs both entries. The chunk before the screen and the
  // one after it end up in the same record.
  ASSERT_EQ(anims.size(), 2u);
  EXPECT_STREQ(anims[0].name, "INTRO");
  ASSERT_EQ(anims[0].count, 2);
  // Of six intro lines two remain, and SFX is the second. So just one PLACE line before it was
  // kept, and the lines with 40000 and 99999 after it were both dropped.
  EXPECT_EQ(anims[0].entries[1].type, UI_ANIM_SFX);
  EXPECT_EQ(anims[0].entries[1].start, 3);
  EXPECT_EQ(anims[1].count, UI_ANIM_MAX_ENTRIES);
  // Entry 63 starts at 63, so the earliest lines are kept in order and the surplus is cut from the
  // end.
  EXPECT_EQ(anims[1].entries[63].start, 63);
  std::string log = ui.NewLogLines();
  EXPECT_NE(log.find("Too many UI animation entries, discarding: DATA/UI/ANIM.TXT"), std::string::npos);
}

}  // namespace
