// The data-file built-ins over fixtures/FROMFILE, laid out as a data folder: CORE/UNITS.TXT and
// a campaign folder. fixtures/FROMFILE.BSF reads them as a campaign's script would.
#include "BuiltinsOnMapFixture.h"

#include "builtins/BuiltinFromFile.h"
#include "data/ParserChunk.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using builtinstest::BattleBuiltinsTest;
using builtinstest::Lines;

namespace fs = std::filesystem;

class FromFileBuiltinsTest : public BattleBuiltinsTest {
 protected:
  static inline const std::string kCampaign = "CAMPAIGNS/Test";

  // Taken while the working folder is still the one the source folder is named from.
  const std::string fixtures_ = fs::absolute(testsupport::SourceDir() + "/tests/builtins/fixtures").string();
  std::string Fixture(const std::string& name) const { return fixtures_ + "/" + name; }

  static std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  // The fixture files in a data folder of the test's own (the working folder), the campaign's
  // in CAMPAIGNS/Test; with `crlf` every line ends in CR LF.
  void MakeDataFolder(bool crlf) {
    folder_ = std::make_unique<testsupport::CTempDataFolder>();
    const fs::path source = Fixture("FROMFILE");
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (!entry.is_regular_file()) continue;
      std::string path = fs::relative(entry.path(), source).generic_string();
      if (path.rfind("CAMPAIGN/", 0) == 0) path = kCampaign + path.substr(8);
      const std::string text = testsupport::ReadFileBytes(entry.path().string());
      folder_->Write(path, crlf ? WithCrLf(text) : text);
    }
    seams.game.campaign = kCampaign;
  }

  void TearDown() override {
    BattleBuiltinsTest::TearDown();
    folder_.reset();
  }

  // fixtures/FROMFILE.BSF's FUNCTIONs in order, each with the number it gives.
  void RunFixtureScript() {
    const struct {
      const char* function;
      int32_t result;
    } steps[] = {
        {"HandlesRise", 123},          // 1, 2 and 3
        {"ChunksByIndex", 2089},       // 2 chunks, "MG" named, -1 beyond and below
        {"CaseBlind", 11140},          // found, tested twice, then still read: 40
        {"ReadsConsume", 606503},      // 60, 65, then 0; VERSION 3 of the global chunk
        {"TextsAndNumbers", 13},       // the name, three numbers
        {"Campaign", 8050},            // handle 8, AWARD 50
    };
    CScriptInstance* script = Script(testsupport::ReadFileBytes(Fixture("FROMFILE.BSF")), 1);
    ASSERT_NE(script, nullptr);
    for (const auto& step : steps) {
      int32_t params = 0;
      const int32_t function = script->FindFunction(step.function, params);
      ASSERT_GE(function, 0) << step.function;
      EXPECT_EQ(script->CallFunction(function, nullptr, 0), step.result) << step.function;
    }
    EXPECT_EQ(WorkString(3), "MG");
    EXPECT_EQ(WorkString(5), "Valdoran rifles");
    EXPECT_EQ((std::vector<int32_t>(handler_->mWorkArrays[0], handler_->mWorkArrays[0] + 4)),
              (std::vector<int32_t>{8, 7, 6, 0}));
    EXPECT_FALSE(gParserFilePeek);
    // Missing tags and chunks are answers, not faults: nothing is logged.
    EXPECT_EQ(Warnings(), Lines{});
    EXPECT_EQ(handler_->mFromFiles.mArrayCount, 1u);
  }

  std::unique_ptr<testsupport::CTempDataFolder> folder_;
};

TEST_F(FromFileBuiltinsTest, AScriptReadsItsDataFiles) {
  MakeDataFolder(false);
  RunFixtureScript();
}

TEST_F(FromFileBuiltinsTest, LinesEndingInCrLfReadAsLinesEndingInLf) {
  MakeDataFolder(true);
  RunFixtureScript();
}

TEST_F(FromFileBuiltinsTest, NamesResolveOnlyInsideTheCampaignOrCore) {
  struct TCase {
    const char* name;
    const char* campaign;
    const char* path;   // "" when refused
    bool warns;
  };
  static const std::string tooLong(300, 'A');
  const TCase cases[] = {
      {"#units", "", "CORE/UNITS.TXT", false},
      {"supply", "CAMPAIGNS/Test", "CAMPAIGNS/Test/SUPPLY.TXT", false},
      {"sub/extra", "/home/p/My Games/Salient/CAMPAIGNS/own", "/home/p/My Games/Salient/CAMPAIGNS/own/SUB/EXTRA.TXT",
       false},
      {"..x", "C", "C/..X.TXT", false},
      {"supply", "", "", false},   // a plain name needs a campaign
      {"", "C", "", true},
      {"#", "C", "", true},
      {"/etc/passwd", "C", "", true},
      {"#/etc/passwd", "C", "", true},
      {"../CORE/UNITS", "C", "", true},
      {"sub/../../x", "C", "", true},
      {"#../SAVES/x", "C", "", true},
      {"sub/..", "C", "", true},
      {"..\\x", "C", "", true},
      {"sub\\x", "C", "", true},
      {"C:x", "C", "", true},
      {"#C:/x", "C", "", true},
      {tooLong.c_str(), "C", "", true},
  };
  for (const auto& c : cases) {
    char path[KERNEL_MAX_PATH];
    const char* why = nullptr;
    const bool resolved = BuiltinFromFilePath(c.name, c.campaign, path, why);
    EXPECT_EQ(resolved, c.path[0] != 0) << c.name;
    if (resolved) {
      EXPECT_STREQ(path, c.path) << c.name;
    }
    EXPECT_EQ(why != nullptr, c.warns) << c.name;
  }
}

TEST_F(FromFileBuiltinsTest, FilesThatCannotBeReadGiveNoHandle) {
  MakeDataFolder(false);
  EXPECT_EQ(Call("FromFileOpen", {Str("../CAMPAIGNS/Test/SUPPLY")}), 0);
  EXPECT_EQ(Call("FromFileOpen", {Str("sub\\extra")}), 0);
  EXPECT_EQ(Warnings(), (Lines{"FromFileOpen Data file name outside the campaign: ../CAMPAIGNS/Test/SUPPLY",
                               "FromFileOpen Data file name outside the campaign: sub\\extra"}));
  EXPECT_EQ(Call("FromFileOpen", {Str("missing")}), 0);
  EXPECT_EQ(Warnings(), Lines{});
  // A broken file of a downloaded campaign is refused, never fatal.
  EXPECT_EQ(Call("FromFileOpen", {Str("broken")}), 0);
  const Lines broken = Warnings();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].rfind("FromFileOpen CAMPAIGNS/Test/BROKEN.TXT: ", 0), 0u) << broken[0];
  // A name that is no text reads as "".
  EXPECT_EQ(Call("FromFileOpen", {0x7FFFFF}), 0);
  EXPECT_EQ(Warnings(), (Lines{"FromFileOpen Invalid string reference: 8388607", "FromFileOpen Empty data file name: "}));
  // Without a campaign only CORE is open to scripts; refused opens used up no handle.
  seams.game.campaign.clear();
  EXPECT_EQ(Call("FromFileOpen", {Str("supply")}), 0);
  EXPECT_EQ(Call("FromFileOpen", {Str("#Units")}), 1);
  EXPECT_EQ(Warnings(), Lines{});
}

TEST_F(FromFileBuiltinsTest, ScriptValuesOutOfRangeWarnAndNeverStopTheGame) {
  MakeDataFolder(false);
  const int32_t file = Call("FromFileOpen", {Str("#units")});
  ASSERT_EQ(file, 1);
  const int32_t rifles = Str("RIFLES");
  const int32_t mg = Str("MG");
  const int32_t longTag = Str(std::string(32, 'T'));
  const int32_t longestTag = Str(std::string(31, 'T'));
  const struct {
    const char* builtin;
    std::vector<int32_t> args;
    int32_t result;
    const char* warning;   // "" for none
  } cases[] = {
      {"FromFileFindTag", {file, rifles, longTag}, 0, "Tag too long: "},
      {"FromFileGetValue", {file, rifles, longTag}, 0, "Tag too long: "},
      {"FromFileGetString", {file, rifles, longTag}, 0, "Tag too long: "},
      {"FromFileGetData", {file, rifles, longTag, 4}, 0, "Tag too long: "},
      {"FromFileGetValue", {file, rifles, longestTag}, 0, ""},
      {"FromFileGetString", {file, rifles, Str("NAME"), 16}, 0, "Invalid index: 16 must be <16"},
      {"FromFileGetString", {file, rifles, Str("NAME"), -1}, 0, "Invalid index: -1 must be <16"},
      {"FromFileGetString", {file, rifles, Str("NAME"), 15}, 1, ""},
      {"FromFileChunkName", {file, 0, 16}, 0, "Invalid index: 16 must be <16"},
      {"FromFileChunkName", {file, -5}, -1, ""},
      {"FromFileGetData", {file, rifles, Str("MEN"), 257}, 0, "data count too large: 257"},
      {"FromFileGetData", {file, rifles, Str("MEN"), -1}, 0, "data count too large: -1"},
      {"FromFileGetData", {file, rifles, Str("MEN"), 2}, 2, ""},
      // A tag without a value is no text and no number: the file's own fault, the answer 0.
      {"FromFileGetString", {file, mg, Str("EMPTY")}, 0, ""},
      {"FromFileGetValue", {file, mg, Str("EMPTY")}, 0, ""},
      {"FromFileGetData", {file, mg, Str("EMPTY"), 3}, 0, ""},
      // A chunk name that is no text reads as "": the global chunk, which every file has.
      {"FromFileFindChunk", {file, 0x7FFFFF}, 1, "Invalid string reference: 8388607"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallWith(c.builtin, c.args), c.result) << c.builtin << " " << c.warning;
    const Lines warned = Warnings();
    if (c.warning[0]) {
      ASSERT_EQ(warned.size(), 1u) << c.builtin;
      EXPECT_EQ(warned[0].rfind(std::string(c.builtin) + " " + c.warning, 0), 0u) << warned[0];
    } else {
      EXPECT_EQ(warned, Lines{}) << c.builtin;
    }
  }
  EXPECT_EQ(WorkString(15), "Valdoran rifles");
}

TEST_F(FromFileBuiltinsTest, AClosedHandleFindsNothing) {
  MakeDataFolder(false);
  const int32_t file = Call("FromFileOpen", {Str("#units")});
  Call("FromFileClose", {file});
  Call("FromFileClose", {file});   // not open: nothing
  Call("FromFileClose", {0});
  const int32_t rifles = Str("RIFLES");
  const int32_t cost = Str("COST");
  const struct {
    const char* builtin;
    std::vector<int32_t> args;
    int32_t result;
  } cases[] = {
      {"FromFileFindChunk", {file, rifles}, 0},          {"FromFileFindTag", {file, rifles, cost}, 0},
      {"FromFileGetValue", {file, rifles, cost}, 0},     {"FromFileGetString", {file, rifles, cost}, 0},
      {"FromFileGetData", {file, rifles, cost, 1}, 0},   {"FromFileChunkCount", {file}, -1},
      {"FromFileChunkName", {file, 0}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallWith(c.builtin, c.args), c.result) << c.builtin;
  }
  EXPECT_EQ(Warnings(), Lines{});
  EXPECT_EQ(Call("FromFileOpen", {Str("#units")}), 2);
}

}  // namespace
