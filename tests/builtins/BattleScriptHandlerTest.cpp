/*
 * Checks the script built-ins' handler: how a name becomes a row number, how a call's index and
 * argument count are tested, and how the table file and its documentation are read and written.
 * Most tests use the fixture's handler_, call through it by number or with Call by name, then read
 * what it logged with Warnings. The handler remembers the built-in entered last, so a warning's
 * wording depends on the calls made before it. The docs and table tests build handlers of their
 * own, because that work is done while a handler is being made.
 */
#include "BuiltinsTestSupport.h"

#include "support/Fatal.h"
#include "support/TestPaths.h"

#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "data/UserFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using builtinstest::BuiltinsTest;
using builtinstest::Lines;

// Matching is by case and whole length: "getturn" and "GetTurn " with a trailing space both miss.
// The end row's name misses too, although GetRow can read it.
TEST_F(BuiltinsTest, FindFunctionMatchesNamesExactlyAndLeavesOutputsOnAMiss) {
  struct Case {
    const char* name;
    int32_t index, minParams, maxParams;
  } cases[] = {
      {"GetTurn", 0, 0, 0},        {"Log", 6, 1, 5},          {"SortArray", 14, 2, 5},
      {"AddVizFunctionCall", 174, 1, 12}, {"GetUnitStringIndexFromTypeIndex", 423, 1, 1},
      {"SetCampaignScreenFilter", 428, 1, 1},
      {"getturn", -1, 77, 88},     {"GETTURN", -1, 77, 88},   {"GetTurn ", -1, 77, 88},
      {"MAX_BattleScript", -1, 77, 88}, {"", -1, 77, 88},
  };
  for (const Case& c : cases) {
    // 77 and 88 are marks that the rows tried here don't have as counts, so finding them unchanged
    // after a -1 proves that a miss wrote nothing.
    int32_t minParams = 77, maxParams = 88;
    EXPECT_EQ(handler_->FindFunction(c.name, minParams, maxParams), c.index) << c.name;
    EXPECT_EQ(minParams, c.minParams) << c.name;
    EXPECT_EQ(maxParams, c.maxParams) << c.name;
  }
  EXPECT_STREQ(handler_->GetRow(429).name, "MAX_BattleScript");
  EXPECT_STREQ(handler_->GetRow(429).doc, "END");
}

TEST_F(BuiltinsTest, WrongCountsAndUnknownIndexesAreFatal) {
  // Twelve values are the most a row may take, so a row called with its proper count never reads
  // beyond the array.
  int32_t values[12] = {};
  EXPECT_FATAL(handler_->CallFunction(6, values, 6, nullptr),
               "Calling function 6 (Log) with incorrect param count (6, must be [1, 5])");
  EXPECT_FATAL(handler_->CallFunction(0, values, 1, nullptr),
               "Calling function 0 (GetTurn) with incorrect param count (1, must be [0, 0])");
  // A negative count compares as a huge unsigned one.
  EXPECT_FATAL(handler_->CallFunction(8, values, -1, nullptr),
               "Calling function 8 (Min) with incorrect param count (-1, must be [2, 2])");
  // 429 is the number of the end row, one past the last callable row 428, so it is refused like
  // any index outside the table, yet the message still gives it as the max id.
  EXPECT_FATAL(handler_->CallFunction(429, values, 0, nullptr), "Function 429 is unknown or unhandled.  The max id is 429");
  EXPECT_FATAL(handler_->CallFunction(-1, values, 0, nullptr), "Function -1 is unknown or unhandled.  The max id is 429");
  EXPECT_FATAL(handler_->CallFunction(0x7FFFFFFF, values, 0, nullptr),
               "Function 2147483647 is unknown or unhandled.  The max id is 429");
}

// A script's call goes straight to its row when the table takes its index and count; any other
// keeps the checked way in and stops the game when it is made.
TEST_F(BuiltinsTest, ResolvedCallsRunTheirRowAndOthersStayChecked) {
  int32_t values[12] = {9, 5};
  // Row 8 takes exactly two arguments, so this resolves to a direct entry; with 9 and 5 it returns
  // 5.
  ScriptCallEntry min = handler_->ResolveCall(8, 2);
  EXPECT_EQ(min(handler_.get(), 8, values, 2, nullptr), 5);
  // The direct way in must still record the current function, or later warnings would carry the
  // name of an earlier built-in.
  EXPECT_EQ(handler_->GetCurrentFunction(), 8);
  const struct {
    int32_t index, count;
    const char* fatal;
  } refused[] = {
      {6, 6, "Calling function 6 (Log) with incorrect param count (6, must be [1, 5])"},
      {8, -1, "Calling function 8 (Min) with incorrect param count (-1, must be [2, 2])"},
      {429, 0, "Function 429 is unknown or unhandled.  The max id is 429"},
      {-1, 0, "Function -1 is unknown or unhandled.  The max id is 429"},
  };
  for (const auto& c : refused) {
    // Resolving a bad index or count is itself harmless. Only the call through the returned entry
    // is inside EXPECT_FATAL, so a script may hold such a call as long as it isn't run.
    ScriptCallEntry entry = handler_->ResolveCall(c.index, c.count);
    EXPECT_FATAL(entry(handler_.get(), c.index, values, c.count, nullptr), c.fatal);
  }
}

// Every row dispatches: called with its fewest arguments, all 0 (no battle, no map), it
// returns, and every family is built: no row falls through to the stub.
TEST_F(BuiltinsTest, EveryIndexDispatchesToABuiltFamily) {
  int32_t values[12] = {};
  for (int32_t i = 0; i < static_cast<int32_t>(BATTLE_SCRIPT_FUNCTION_COUNT); ++i) {
    const TBattleScriptFunction& row = handler_->GetRow(static_cast<uint32_t>(i));
    handler_->CallFunction(i, values, row.minParams, nullptr);
    EXPECT_EQ(handler_->GetCurrentFunction(), i);
    // Reading the warnings also empties them, so each pass sees just those of its own row. Other
    // warnings are allowed, since zeros are often bad arguments.
    for (const std::string& w : Warnings()) EXPECT_EQ(w.find(" not implemented"), std::string::npos) << w;
  }
}

TEST_F(BuiltinsTest, WarningsNameTheBuiltinEnteredLastAndStayBounded) {
  EXPECT_EQ(Call("SinScale", {101}), 101);
  EXPECT_EQ(Warnings(), Lines{"SinScale Invalid value: 101 (must be [0,100])"});
  // The handle is reported in decimal: 0x7654321 is 124076833.
  EXPECT_EQ(Call("StringToInt", {0x7654321}), 0);
  EXPECT_EQ(Warnings(), Lines{"StringToInt Invalid string reference: 124076833"});

  std::string huge(3000, 'x');
  // Called directly, with no built-in running, the warning still takes the name StringToInt from
  // the call before.
  handler_->Warning("%s", huge.c_str());
  Lines lines = Warnings();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("StringToInt xxx", 0), 0u);
  // The limit covers the whole line, name included: 3000 characters come out as a line of 1010.
  EXPECT_EQ(lines[0].size(), 1023u - 13u);
}

TEST_F(BuiltinsTest, StringArgumentsAreCheckedHandles) {
  int32_t text = Str("Hello");
  EXPECT_EQ(Call("GetStringLength", {text}), 5);
  // A released handle, and one that was never given, both read as "".
  ScriptStringRelease(static_cast<uint32_t>(text));
  // The number in text is unchanged, but its string was released, so the handle must be looked up
  // again at each use and not taken on faith.
  EXPECT_EQ(Call("GetStringLength", {text}), 0);
  EXPECT_EQ(Warnings(), Lines{"GetStringLength Invalid string reference: " + std::to_string(text)});
  EXPECT_EQ(Call("StringCompare", {0, Str("")}), 1);
  // One warning, for 0, shows that the second argument's handle was accepted.
  EXPECT_EQ(Warnings(), Lines{"StringCompare Invalid string reference: 0"});
}

TEST_F(BuiltinsTest, NestedScriptCallsStopAt64) {
  // Each object holds one level for as long as it lives, so the vector keeps all 64 alive at once.
  std::vector<std::unique_ptr<CBattleScriptHandler::CScriptNesting>> depth;
  for (int i = 0; i < BUILTIN_MAX_SCRIPT_NESTING; ++i) {
    depth.push_back(std::make_unique<CBattleScriptHandler::CScriptNesting>(*handler_));
    EXPECT_TRUE(depth.back()->Entered());
  }
  // Gives the coming warning a known name. A built-in called at full depth takes no level itself:
  // only the refused nesting below is logged.
  Call("Min", {1, 2});
  {
    CBattleScriptHandler::CScriptNesting tooDeep(*handler_);
    EXPECT_FALSE(tooDeep.Entered());
  }
  EXPECT_EQ(Warnings(), Lines{"Min Script calls nested more than 64 deep"});
  // Destroying one holder gives its level back, so the next one can enter.
  depth.pop_back();
  CBattleScriptHandler::CScriptNesting again(*handler_);
  EXPECT_TRUE(again.Entered());
}

TEST_F(BuiltinsTest, OpenedDataFilesAreFoundByHandle) {
  const char text[] = "TOP 1\n[Units]\nCOUNT 3\n";
  // The file is stored together with the handle 4, and lookups go by that handle, not by its place
  // in the list. The length leaves out the literal's closing zero byte.
  handler_->mFromFiles.add(TBuiltinFromFile{new CParserFile(text, sizeof text - 1, false, nullptr), 4});
  CParserChunk* top = handler_->GetFromFileValue(4, "");
  ASSERT_NE(top, nullptr);
  int32_t value = 0;
  EXPECT_TRUE(top->GetValue("TOP", value));
  EXPECT_EQ(value, 1);
  // Chunk names match whatever their case: [Units] is found as UNITS. An absent chunk or an
  // unknown handle gives null.
  CParserChunk* units = handler_->GetFromFileValue(4, "UNITS");
  ASSERT_NE(units, nullptr);
  EXPECT_TRUE(units->GetValue("COUNT", value));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(handler_->GetFromFileValue(4, "Other"), nullptr);
  EXPECT_EQ(handler_->GetFromFileValue(5, ""), nullptr);
}

class BuiltinDocsTest : public ::testing::Test {
 protected:
  // A docs file left from an earlier run would make the "not written" check fail, so it is removed
  // first. The folder is made so that the handler can write there.
  void SetUp() override {
    char path[KERNEL_MAX_PATH];
    ASSERT_TRUE(UserFilePath(BUILTIN_DOCS_FILE, path));
    docs_ = path;
    std::filesystem::remove(docs_);
    std::filesystem::create_directories(std::filesystem::path(docs_).parent_path());
  }
  // gTweak is global: without the reset, handlers in later tests would write docs too.
  void TearDown() override { gTweak = CTweak(); }
  std::string docs_;
};

TEST_F(BuiltinDocsTest, WrittenOnlyWithAutoDocs) {
  { CBattleScriptHandler handler(builtinstest::TableFile().c_str()); }
  EXPECT_FALSE(std::filesystem::exists(docs_));

  // Must be set before the handler is built, as nothing asks for the docs afterwards.
  gTweak.Set(TWEAK_AUTO_DOCS, 1);
  { CBattleScriptHandler handler(builtinstest::TableFile().c_str()); }
  std::string text = testsupport::ReadFileBytes(docs_);
  const std::string head = std::string(AUTODOC_HEADER) +
                           "// NOTE!!!    a # symbol indicates that something has not been implemented as yet!\n\n";
  // rfind from position 0 tests for a prefix. It is an ASSERT because the body is cut at the
  // head's length next.
  ASSERT_EQ(text.rfind(head, 0), 0u);
  std::string body = text.substr(head.size());
  // Three lines an entry: the description, the name with its parameters, a blank line.
  size_t lines = 0;
  for (char c : body) lines += c == '\n';
  // Rows 0 to 428 make 429 entries, or 1287 lines; the end row gets none.
  EXPECT_EQ(lines, 3u * 429u);
  EXPECT_EQ(body.rfind("//The battle's turn counter: one per side's turn.\nGetTurn()\n\n", 0), 0u);
  EXPECT_NE(body.find("\n//The smaller of a and b.\nMin(a, b)\n\n"), std::string::npos);
  EXPECT_NE(body.find("\nSetCampaignScreenFilter(value)\n\n"), std::string::npos);
}

// The table ships with the game: a broken one stops it, naming the file and the line.
TEST(BuiltinTableFileTest, BrokenTablesAreFatal) {
  std::string good = testsupport::ReadFileBytes(builtinstest::TableFile());
  ASSERT_FALSE(good.empty());
  std::string dir = testsupport::MakeTempDir("builtin-table");
  // Changes the first match in a fresh copy of the good table, so each case has a single break.
  // The searched text must stand in the shipped table exactly as written here.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string lastRow = "FUNCTION 428 SetCampaignScreenFilter 1 1 (value) The campaign screen's filter.\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {replace(lastRow, ""), "Bad built-in table %s: 428 rows instead of 429"},
      {replace("FUNCTION 8 Min", "FUNCTION 9 Min"), "Bad built-in table %s line 18: rows must be numbered in order from 0"},
      {replace("FUNCTION 8 Min 2 2", "FUNCTION 8 Min 3 2"),
       "Bad built-in table %s line 18: argument counts must be in order and at most 12"},
      {replace("FUNCTION 8 Min 2 2 (a, b)", "FUNCTION 8 Min 2 2 a, b"),
       "Bad built-in table %s line 18: documentation must begin with (parameters)"},
      {replace("FUNCTION 9 Max", "FUNCTION 9 Min"), "Built-in Min is in the table twice"},
      {replace("FUNCTION 8 Min", "FUNCTION 8 Mi-n"),
       "Bad built-in table %s line 18: expected a name of 1 to 31 letters, digits or _"},
      {replace("[BUILTINS]", "[OTHER]"), "Bad built-in table %s: no [BUILTINS] chunk"},
      {good + "FUNCTION 429 Extra 0 0 () More.\n", "Bad built-in table %s line 439: more than 429 rows"},
  };
  for (const Case& c : cases) {
    std::string file = dir + "/BUILTINS.TXT";
    testsupport::WriteFileBytes(file, c.text);
    std::string message = c.message;
    size_t at = message.find("%s");
    // The duplicate-name message names no file, so it has no %s to fill in.
    if (at != std::string::npos) message.replace(at, 2, file);
    EXPECT_FATAL(CBattleScriptHandler handler(file.c_str()), message);
  }
}

}  // namespace
