// Every error a UI file can hold: fatal in the core UI folder; anywhere else the file is
// reported, skipped and everything it made removed.
#include "ui/files/UIScript.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/TempDataFolder.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One faulty file and the message it must produce. The same list serves both tests below: the
// folder the file is put in decides whether the message is fatal or only recorded.
struct TErrorCase {
  const char* what;
  const char* file;
  std::string text;
  const char* message;  // "{path}" stands for the file's path
};

// A valid screen to which most cases add a single faulty chunk. It stands before the list, as
// constants of one file are initialised in the order of their definition and the list copies this
// text.
const std::string kRoot = "[Root]\nTYPE OBJECT\nLEVEL 1\n";

// A chain of objects below the root, each the parent of the next: the last is `depth` levels
// below the root.
std::string Chain(int depth) {
  // L1 names no parent and so hangs directly below the first object of the file.
  std::string text = kRoot + "[L1]\nTYPE OBJECT\n";
  // Starts at 2 because L1 is there already. A depth of 3 adds L2 with parent L1 and L3 with
  // parent L2; parents come first, since a parent defined later is an error.
  for (int i = 2; i <= depth; ++i) {
    text += "[L" + std::to_string(i) + "]\nTYPE OBJECT\nPARENT L" + std::to_string(i - 1) + "\n";
  }
  return text;
}
// The two lines a button needs, so that a case built on it fails only through what it adds.
const std::string kButton = "TYPE BUTTON\nFILE b.tga\n";

// Each text should hold just one error, or another message might come first. Some cases also show
// that names are compared without case: [root] collides with [Root], and #start with #START. Both
// depth cases name L65, so a chain of 32000 is refused at the first object that lies too deep and
// not after the whole has been built.
const TErrorCase kCases[] = {
    {"file name", "A234567890123456789012345678901234567890123456789012345678901234.TXT", kRoot,
     "UI File has too long a filename.  Max is 63 chars (not including path):\n{path}"},
    {"object name", "X.TXT", "[ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]\nTYPE OBJECT\nLEVEL 1\n",
     "Object name ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 is too long (max 31 chars) in file {path}"},
    {"duplicate", "X.TXT", kRoot + "[root]\nTYPE TEXT\n", "Found a duplicated name root in file {path}"},
    {"no type", "X.TXT", "[Root]\nLEVEL 1\n", "Missing TYPE specifier for control Root in file {path}"},
    {"bad type", "X.TXT", "[Root]\nTYPE SLIDER\nLEVEL 1\n", "Invalid type SLIDER in object Root in file {path}"},
    {"root parent", "X.TXT", "[Root]\nTYPE OBJECT\nLEVEL 1\nPARENT Other\n",
     "Cannot define parent for root object Root in {path}"},
    {"later parent", "X.TXT", kRoot + "[Child]\nTYPE OBJECT\nPARENT Later\n[Later]\nTYPE OBJECT\n",
     "Failed to find parent Later in object Child in file {path}"},
    {"second start", "X.TXT", kRoot + "STARTSCREEN\n[Child]\nTYPE OBJECT\nSTARTSCREEN\n",
     "Found more than one STARTSCREEN tag in the UI files..."},
    {"child start", "X.TXT", kRoot + "[Child]\nTYPE OBJECT\nSTARTSCREEN\n",
     "Invalid STARTSCREEN object Child in file {path}.  STARTSCREEN only value on screen holder objects"},
    {"image frames", "X.TXT", kRoot + "[Pic]\nTYPE IMAGE\nFILE p.tga\nANIMSPEED 10\n",
     "Must use >=0 values for both ANIMSPEED and ANIMFADE:\nPic"},
    {"bar file", "X.TXT", kRoot + "[Bar]\nTYPE PROGRESSBAR\nBARTEXTURE t.tga\n", "Missing FILE for Bar"},
    {"bar texture", "X.TXT", kRoot + "[Bar]\nTYPE PROGRESSBAR\nFILE f.tga\n",
     "Missing Bar Texture in control Bar in file {path}"},
    {"list frame", "X.TXT", kRoot + "[List]\nTYPE LISTBOX\nCONTROLTEX c.tga\nSELTEX s.tga\n",
     "Missing Frame Texture in control List in file {path}"},
    {"list control", "X.TXT", kRoot + "[List]\nTYPE LISTBOX\nFRAMETEX f.tga\nSELTEX s.tga\n",
     "Missing Control Texture in control List in file {path}"},
    {"list selection", "X.TXT", kRoot + "[List]\nTYPE LISTBOX\nFRAMETEX f.tga\nCONTROLTEX c.tga\n",
     "Missing Selection Texture in control List in file {path}"},
    {"first pad", "X.TXT", kRoot + "[A]\n" + kButton + "FIRSTPADCONTROL true\n[B]\n" + kButton + "FIRSTPADCONTROL true\n",
     "Found >1 FIRSTPADCONTROL objects in {path}"},
    {"hot key", "X.TXT", kRoot + "[Go]\n" + kButton + "HOTKEY F13\n", "Unknown hotkey value: F13 in Go"},
    {"ime edit box", "X.TXT", kRoot + "[Ime]\nTYPE IMEEDITBOX\n", "Bad UI type: 3.  Ime in file {path}"},
    {"custom", "X.TXT", kRoot + "[Odd]\nTYPE custom\n", "Bad UI type: 16.  Odd in file {path}"},
    {"empty command", "X.TXT", kRoot + "[Go]\n" + kButton + "COMMAND\n",
     "Command line with no commands in control Go in file {path}"},
    {"unknown command", "X.TXT", kRoot + "[Go]\n" + kButton + "COMMAND JUMP Root\n",
     "Unknown command JUMP in control Go in file {path}"},
    {"alignment", "X.TXT", kRoot + "[Label]\nTYPE TEXT\nCENTER true\nRIGHT true\n",
     "Conflicting alignments in Label ({path})"},
    {"layout", "X.TXT", "[Root]\nTYPE OBJECT\nLEVEL 1\nX 40000\n",
     "X 40000 of Root is outside -32767..32767 in file {path}"},
    {"bar box", "X.TXT", kRoot + "[Bar]\nTYPE PROGRESSBAR\nFILE f.tga\nBARTEXTURE t.tga\nBARWIDTH -99999\n",
     "BARWIDTH -99999 of Bar is outside -32767..32767 in file {path}"},
    {"float", "X.TXT", kRoot + "[Wheel]\nTYPE WHEEL\nRADIUS 1e30\n",
     "RADIUS of Wheel is not a number within -32767..32767 in file {path}"},
    {"no level", "X.TXT", "[Root]\nTYPE OBJECT\n", "Screen parent missing LEVEL.  Root in file {path}"},
    {"level", "X.TXT", "[Root]\nTYPE OBJECT\nLEVEL 24\n", "Screen level 24 of Root in file {path} is outside 0..23"},
    {"lobby inside", "X.TXT", kRoot + "[Lobby]\nTYPE LOBBY\n",
     "A LOBBY object must be the first object of its file: Lobby in file {path}"},
    {"anim count", "X.TXT", kRoot + [] {
       std::string chunks;
       // The names differ, #A0 to #A16, so it is the number of chunks that fails and not the check
       // for duplicates.
       for (int i = 0; i < 17; ++i) chunks += "[#A" + std::to_string(i) + "]\n";
       return chunks;
     }(),
     "Too many animations defined in {path}"},
    {"anim twice", "X.TXT", kRoot + "[#START]\n[#start]\n", "Duplicated anim chunk #start in {path}"},
    {"anim name", "X.TXT", kRoot + "[#ABCDEFGHIJKLMNOP]\n",
     "Animation name too long: #ABCDEFGHIJKLMNOP in {path} (max 16)"},
    {"anim off", "X.TXT", kRoot + "[Child]\nTYPE OBJECT\n[#START]\nANIM OFF Child 0\n",
     "Can only use UI anim tag OFF on a root object (screen).  Bad entry in:\nOFF Child 0"},
    {"command target", "X.TXT", kRoot + "[Go]\n" + kButton + "COMMAND ENABLE Nowhere\n",
     "Cannot find UI object Nowhere in GO"},
    {"key command", "X.TXT", kRoot + "[Go]\n" + kButton + "COMMAND KEY F13\n", "KEY UIError in GO, unknown key F13"},
    {"depth", "X.TXT", Chain(UI_FILE_MAX_DEPTH + 1),
     "Object L65 is more than 64 levels below its screen in file {path}"},
    // Deep enough to run out of stack in whatever walks the tree, were it let in.
    {"far depth", "X.TXT", Chain(32000), "Object L65 is more than 64 levels below its screen in file {path}"},
};

// Puts the path of the file under test into the message. Messages without the placeholder, such as
// "Missing FILE for Bar", come back unchanged.
std::string Expected(const TErrorCase& c, const std::string& path) {
  std::string message = c.message;
  size_t at = message.find("{path}");
  // 6 is the length of "{path}". Only the first one is replaced, so a message may hold no more
  // than one.
  if (at != std::string::npos) message.replace(at, 6, path);
  return message;
}

// Gives each test a fresh temporary data folder, into which it writes the UI files it then loads
// by their relative path.
class UIScriptErrorsTest : public ::testing::Test {
 protected:
  void Write(const std::string& path, const std::string& text) { mData.Write(path, text); }

  testsupport::CTempDataFolder mData;
};

// In this folder an error must stop the game, so the load is expected to end in the fatal handler
// with the case's message.
TEST_F(UIScriptErrorsTest, AnErrorInTheCoreFolderIsFatal) {
  for (const TErrorCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string path = std::string("CORE/UI/") + c.file;
    // Most cases share the name X.TXT, and each write replaces the file of the case before.
    Write(path, c.text);
    // A new driver for each case, so that nothing a failed load had already made can disturb the
    // next one, for example as a duplicate name.
    CUIDriver ui;
    EXPECT_FATAL(ui.LoadFile(path.c_str()), Expected(c, path));
  }
}

// The same cases in a campaign's folder: the load returns false, the message is kept and logged,
// and objects made before the error was met are taken out again.
TEST_F(UIScriptErrorsTest, AnyOtherFileIsReportedSkippedAndRemovedWhole) {
  for (const TErrorCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string path = std::string("CAMPAIGNS/C1/DATA/UI/") + c.file;
    Write(path, c.text);
    CUIDriver ui;
    // A screen that does not come from the file. It shows that the removal is limited to what the
    // file itself made.
    ui.Screen("Before", 0);
    EXPECT_FALSE(ui.LoadFile(path.c_str()));
    EXPECT_EQ(ui.Loader().GetLastError(), Expected(c, path));
    EXPECT_NE(ui.NewLogLines().find("UI file " + path + " is not loaded: "), std::string::npos);
    // Only what was there before stays.
    EXPECT_EQ(ui.Manager().GetScreenCount(), 1);
    // Names used by the cases above. Many of these objects were valid and came before the error,
    // so they had to be removed and not merely left out.
    for (const char* name : {"Root", "Child", "Go", "A", "B", "Later", "Label"}) EXPECT_FALSE(ui.Find(name)) << name;
    // The two start screen cases had already named one when they failed; it must not stay behind
    // as the id of a deleted object.
    EXPECT_EQ(ui.Loader().GetStartScreen(), UI_ID_NONE);
  }
}

// The counterpart of the depth case above: exactly the limit has to load, which fixes the border
// between 64 and 65.
TEST_F(UIScriptErrorsTest, ATreeAsDeepAsAllowedLoads) {
  Write("DATA/UI/DEEP.TXT", Chain(UI_FILE_MAX_DEPTH));
  CUIDriver ui;
  EXPECT_TRUE(ui.LoadFile("DATA/UI/DEEP.TXT")) << ui.Loader().GetLastError();
  int levels = 0;
  // Counts the steps up from L64 to Root, so L64 down to L1 make 64. The test for null ends the
  // loop if the chain does not lead to Root.
  for (CUIObject* object = ui.Find("L64"); object && object != ui.Find("Root"); object = object->GetParent()) ++levels;
  EXPECT_EQ(levels, UI_FILE_MAX_DEPTH);
}

// These errors come from the parser and not from the UI rules. Outside the core folder they too
// must come back as a message instead of being fatal.
TEST_F(UIScriptErrorsTest, ABrokenFileFromOutsideIsRefusedWithTheParsersMessage) {
  Write("DATA/UI/BROKEN.TXT", "[Root]\nTYPE OBJECT\nLEVEL 1\n[Broken\nTYPE TEXT\n");
  Write("DATA/UI/EMPTYVALUE.TXT", "[Root]\nTYPE OBJECT\nLEVEL\n");
  CUIDriver ui;
  EXPECT_FALSE(ui.LoadFile("DATA/UI/BROKEN.TXT"));
  EXPECT_EQ(ui.Loader().GetLastError(), "Invalid Chunk Header on line 4 in <FromData> (in DATA/UI/BROKEN.TXT)");
  EXPECT_FALSE(ui.LoadFile("DATA/UI/EMPTYVALUE.TXT"));
  EXPECT_EQ(ui.Loader().GetLastError(),
            "Empty string trying to find value: LEVEL in <FromData> (in DATA/UI/EMPTYVALUE.TXT)");
  EXPECT_FALSE(ui.LoadFile("DATA/UI/MISSING.TXT"));
  EXPECT_EQ(ui.Loader().GetLastError(), "Could not open file DATA/UI/MISSING.TXT to parse");
  // In both files the chunk for Root comes first, yet no screen is left.
  EXPECT_EQ(ui.Manager().GetScreenCount(), 0);
}

// A name may not lead out of the folders in which it is looked up. The cases try parent folders,
// an absolute path, a wildcard, a backslash and a drive letter, spread over several tags and
// object types, since each tag has to make the check for itself.
TEST_F(UIScriptErrorsTest, AFileFromOutsideNamesOnlyFilesOfTheFoldersItsNamesAreLookedUpIn) {
  struct {
    std::string chunk;
    const char* name;
  } cases[] = {
      {"[Pic]\nTYPE IMAGE\nFILE ../../SAVES/x.tga\n", "../../SAVES/x.tga"},
      {"[Pic]\nTYPE IMAGE\nFILE /etc/passwd\nANIMSPEED 1\nANIMFADE 1\n", "/etc/passwd"},
      {"[Pic]\nTYPE IMAGE\nFILE *\nANIMSPEED 1\nANIMFADE 1\n", "*"},
      {"[Go]\nTYPE BUTTON\nHITEX sub\\hi.tga\n", "sub\\hi.tga"},
      {"[Bar]\nTYPE PROGRESSBAR\nFILE b.tga\nBARTEXTURE ..\n", ".."},
      {"[List]\nTYPE LISTBOX\nFRAMETEX f.tga\nCONTROLTEX c.tga\nSELTEX C:x.tga\n", "C:x.tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("DATA/UI/X.TXT", kRoot + c.chunk);
    CUIDriver ui;
    EXPECT_FALSE(ui.LoadFile("DATA/UI/X.TXT"));
    EXPECT_NE(ui.Loader().GetLastError().find(std::string("Unsafe file name ") + c.name + " in object "),
              std::string::npos)
        << ui.Loader().GetLastError();
    // The name must be refused before the texture is asked for. Other textures of the same object
    // may have been requested earlier, so only the latest request is compared.
    EXPECT_TRUE(ui.textures.requests.empty() || ui.textures.requests.back().find(c.name) == std::string::npos);
  }
  // A screen's script, too; the game's own files may name what they like.
  Write("DATA/UI/S.TXT", "[Root]\nTYPE OBJECT\nLEVEL 1\nSCRIPT ../S.BSF\n");
  // The same kind of name in the core folder, where it is accepted.
  Write("CORE/UI/T.TXT", "[Root]\nTYPE OBJECT\nLEVEL 1\n[Pic]\nTYPE IMAGE\nFILE ../x.tga\n");
  CUIDriver ui;
  EXPECT_FALSE(ui.LoadFile("DATA/UI/S.TXT"));
  EXPECT_EQ(ui.Loader().GetLastError(), "Unsafe file name ../S.BSF in object Root in file DATA/UI/S.TXT");
  EXPECT_TRUE(ui.LoadFile("CORE/UI/T.TXT"));
}

// The fault shows up late: the screen has been made, named as start screen and given its script
// before the missing function is noticed. All three have to be undone.
TEST_F(UIScriptErrorsTest, AFailingFileTakesItsStartScreenAndScriptWithIt) {
  Write("DATA/UI/START.TXT", "[Start]\nTYPE OBJECT\nLEVEL 0\nSTARTSCREEN\nSCRIPT NOHANDLE.BSF\n");
  // Has the init function but no UI_OBJ_HANDLE, which a screen's script must have.
  Write("DATA/UI/NOHANDLE.BSF", "FUNCTION UI_OBJ_INIT()\n{\n  Log(1)\n}\n");
  CUIDriver ui;
  EXPECT_FALSE(ui.LoadFile("DATA/UI/START.TXT"));
  // The script is looked up in the folder of the UI file that names it, and the object is given by
  // its stored upper-case name.
  EXPECT_EQ(ui.Loader().GetLastError(),
            "Missing UI_OBJ_HANDLE function in script DATA/UI/NOHANDLE.BSF for UI object START");
  EXPECT_EQ(ui.Loader().GetStartScreen(), UI_ID_NONE);
  // The instance made for the screen must go as well, or it would outlive the object it belongs
  // to.
  EXPECT_EQ(ui.scripts.GetInstanceCount(), 0u);
  EXPECT_EQ(ui.Manager().GetScreenCount(), 0);
}

}  // namespace
