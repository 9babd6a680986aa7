/*
 * Exercises the string store on small tables written to temporary folders: reading, language
 * variants, overriding between groups, missing tags, and saving run-time strings back into a
 * table. A table is given as UTF-8, converted by the same converter the tools use, and loaded when
 * a store is built on its folder, so files and the language code must be in place before that. The
 * core folder starts with one table, and the campaign folder is empty until a test writes into it.
 * Message boxes and the language code go through global hooks, which the fixture sets before and
 * clears after each test.
 */
#include "data/StringStore.h"

#include "DataTestSupport.h"
#include "data/Tweak.h"
#include "kernel/text/KernelLanguage.h"
#include "platform/os/OsDialogs.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "tools/files/StringTableConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datatest::LogSince;
using datatest::LogText;

std::vector<std::string> gBoxes;
// Answers OK at once, so a report never waits for a player; the caption and text are kept as
// "caption: text" for comparison.
int RecordBox(const char* text, const char* caption, unsigned) {
  gBoxes.push_back(std::string(caption) + ": " + text);
  return OS_IDOK;
}

// Read again at each call of the provider, so a test can change the language between two stores.
const char* gCode = "";
const char* TestLanguage() { return gCode; }

// A failed conversion marks the test as failed but still returns, so the checks after it may fail
// as a consequence.
std::string Table(const std::string& utf8) {
  std::string out, error;
  EXPECT_TRUE(ConvertStringTable(utf8, out, error)) << error;
  return out;
}

// Gives a null pointer its own spelling, so that a missing text can't compare equal to an empty
// one.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : u"<null>"; }

class StringStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = testsupport::MakeTempDir("strings") + "/TEXT";
    campaign_ = testsupport::MakeTempDir("campaign-strings");
    // The odd lines are deliberate: a heading without a comma, spaces around tags and texts, a
    // blank line, and fields after the text's closing comma, which are skipped. PADDED therefore
    // reads as "a b".
    testsupport::WriteFileBytes(core_ + "/TEXT0.TXT",
                                Table("Core strings\r\nHELLO,\"Hello\",\r\nshared, \"core\" ,\r\n\r\n  PADDED,\"a b\" , ignored,   \r\n"));
    gBoxes.clear();
    OsSetMessageBoxBackend(&RecordBox);
    KernelSetLanguageCodeProvider(&TestLanguage);
  }
  // The hooks and gTweak outlive the fixture; left as they are, debug mode or a language code
  // would leak into the next test.
  void TearDown() override {
    OsSetMessageBoxBackend(nullptr);
    KernelSetLanguageCodeProvider(nullptr);
    gCode = "";
    gTweak = CTweak();
  }
  void WriteTable(const std::string& path, const std::string& utf8) { testsupport::WriteFileBytes(path, Table(utf8)); }

  std::string core_, campaign_;
};

TEST_F(StringStoreTest, ReadsTablesWithQuotesCommasAndLineBreaks) {
  // In quotes a doubled quote stands for one, a comma is part of the text and "~" is a line break.
  // Without quotes the leading space is dropped but the trailing one stays: " plain text " gives
  // "plain text ". A quoted tag may hold a comma.
  WriteTable(core_ + "/TEXT3.TXT",
             "HELLO2,\"Say \"\"hi\"\", then go~on\",\nLONG,\"\",\nnoquote, plain text ,\n\"Q,TAG\",\"x\",\n");
  CStringStore store(core_.c_str());
  EXPECT_EQ(Text(store.GetString("hello")), u"Hello");
  EXPECT_EQ(Text(store.GetString("SHARED")), u"core");
  EXPECT_EQ(Text(store.GetString("PADDED")), u"a b");
  EXPECT_EQ(Text(store.GetString("HELLO2")), u"Say \"hi\", then go\non");
  EXPECT_EQ(Text(store.GetString("LONG")), u"");
  EXPECT_EQ(Text(store.GetString("NOQUOTE")), u"plain text ");
  EXPECT_EQ(Text(store.GetString("Q,TAG")), u"x");
  // The index is joined to the tag: "HELLO" with 2 finds HELLO2.
  EXPECT_EQ(Text(store.GetStringIndexed("HELLO", 2)), Text(store.GetString("HELLO2")));
  EXPECT_FALSE(store.HasString("Core strings"));
}

TEST_F(StringStoreTest, BrokenTablesStopTheProgram) {
  std::string path = campaign_ + "/TEXT0.TXT";
  std::string tag63(63, 'T'), tag64(64, 'T');
  struct Case {
    std::string bytes;
    std::string message;
  };
  std::vector<Case> cases = {
      {"", "Invalid text file, (file empty?) must be standard windows UNICODE: " + path},
      {"A\0,\0", "Invalid text file, must be standard windows UNICODE: " + path},
      {Table("OK,\"fine\",\r\nHELLO,\"no closing comma\"\r\n"),
       "Unexpected end of line.  Missing \" or comma.\nLine: 2\nFile:" + path},
      {Table("\n\nHELLO,\"one\" \"two\",\n"), "Found multiple speechmarks in line.\nLine: 3\nFile: " + path},
      {Table(tag64 + ",\"x\",\n"),
       "Tag is too long at line 1, tags can only be up to 63 characters\nFile: " + path},
  };
  // A std::string made from the literal alone stops at its first zero byte and would hold just
  // "A"; the length keeps the four bytes.
  cases[1].bytes = std::string("A\0,\0", 4);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    testsupport::WriteFileBytes(path, k.bytes);
    EXPECT_FATAL(CStringStore(campaign_.c_str()), k.message);
    // The same table from outside is refused with the same report, and nothing stops.
    std::string reason;
    EXPECT_FALSE(CStringStore::CheckUntrustedTable(k.bytes.data(), k.bytes.size(), path.c_str(), reason));
    EXPECT_EQ(reason, k.message);
  }
  std::string reason;
  const std::string good = Table("HELLO,\"fine\",\r\n");
  EXPECT_TRUE(CStringStore::CheckUntrustedTable(good.data(), good.size(), "TEXT1.TXT", reason)) << reason;
  // The longest tag allowed, 63 characters, loads and is found; one character more is fatal even
  // in a lookup.
  WriteTable(path, tag63 + ",\"x\",\n");
  CStringStore store(campaign_.c_str());
  EXPECT_EQ(Text(store.GetString(tag63.c_str())), u"x");
  EXPECT_FATAL(store.GetString(tag64.c_str()), "strlen(tag)<STRING_STORE_MAX_TAG+1");
}

TEST_F(StringStoreTest, LanguageVariantsWinOnlyWithAThreeLetterCode) {
  WriteTable(core_ + "/TEXT0_GER.TXT", "HELLO,\"Hallo\",\n");
  WriteTable(core_ + "/TEXT1.TXT", "BYE,\"Bye\",\n");
  // GER finds TEXT0_GER.TXT. FRE has no table and GE is too short, so both fall back to TEXT0.TXT,
  // as does the empty code. BYE has no German variant, so TEXT1.TXT serves it under GER too.
  for (auto [code, hello] : {std::pair{"GER", u"Hallo"}, {"FRE", u"Hello"}, {"GE", u"Hello"}, {"", u"Hello"}}) {
    gCode = code;
    CStringStore store(core_.c_str());
    EXPECT_EQ(Text(store.GetString("HELLO")), std::u16string(hello)) << code;
    EXPECT_EQ(Text(store.GetString("BYE")), u"Bye") << code;
  }
}

TEST_F(StringStoreTest, LaterGroupsOverrideUntilUnloaded) {
  WriteTable(campaign_ + "/TEXT1.TXT", "SHARED,\"campaign\",\nONLY,\"here\",\n");
  CStringStore store(core_.c_str());
  // The 7 is the group's handle: unloading it later takes away just the campaign's tables.
  store.LoadLanguage(campaign_.c_str(), 7);
  EXPECT_EQ(Text(store.GetString("SHARED")), u"campaign");
  store.SetString("shared", u"run time");
  EXPECT_EQ(Text(store.GetString("SHARED")), u"run time");
  // Removing takes off the run-time text only, which uncovers the campaign's text beneath it;
  // unloading the group then uncovers the core one.
  store.RemoveString("SHARED");
  EXPECT_EQ(Text(store.GetString("SHARED")), u"campaign");
  store.UnloadGroup(7);
  EXPECT_EQ(Text(store.GetString("SHARED")), u"core");
  EXPECT_FALSE(store.HasString("ONLY"));
  size_t mark = LogText().size();
  store.RemoveString("never");
  EXPECT_EQ(LogSince(mark), "WARNING: String never has not been removed from text file\n");
}

TEST_F(StringStoreTest, MissingTagsAreNamedAndReportedOnceInDebugMode) {
  CStringStore store(core_.c_str());
  // The placeholder keeps the caller's spelling, although lookups ignore case.
  EXPECT_EQ(Text(store.GetString("abc")), u"MISSING_abc");
  EXPECT_TRUE(gBoxes.empty());
  gTweak.Set(TWEAK_DEBUG_MODE, 1);
  EXPECT_EQ(Text(store.GetString("xyz")), u"MISSING_xyz");
  EXPECT_EQ(Text(store.GetString("XYZ")), u"MISSING_XYZ");
  // Neither the other spelling of xyz nor abc, already asked for before debug mode was on, brings
  // a second box.
  EXPECT_EQ(Text(store.GetString("abc")), u"MISSING_abc");
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "String Error: Missing string: xyz");
  EXPECT_NE(LogText().find("MISSING STRING: xyz\n"), std::string::npos);
}

TEST_F(StringStoreTest, TagsWithPrefixComeRunTimeFirstThenLatestGroupEachOnce) {
  WriteTable(campaign_ + "/TEXT0.TXT", "IDS_B,\"b\",\nIDS_A,\"a\",\nOTHER,\"o\",\n");
  WriteTable(core_ + "/TEXT2.TXT", "IDS_C,\"c\",\nIDS_A,\"core a\",\n");
  CStringStore store(core_.c_str());
  store.LoadLanguage(campaign_.c_str(), 1);
  store.SetString("ids_z", u"z");
  store.SetString("IDS_B", u"b2");
  CKArray<const char*> tags(0, 32);
  store.GetTagsWithPrefix("ids_", tags);
  std::vector<std::string> got(tags.begin(), tags.end());
  // Run-time tags come first, in the order they were set and in capitals. The campaign, loaded
  // last, then adds IDS_A, its IDS_B being listed already; the core adds IDS_C, and its own IDS_A
  // is skipped.
  EXPECT_EQ(got, (std::vector<std::string>{"IDS_Z", "IDS_B", "IDS_A", "IDS_C"}));
}

TEST_F(StringStoreTest, RunTimeStringsAreSavedIntoTheirTable) {
  std::string path = campaign_ + "/TEXT1.TXT";
  WriteTable(path, "KEEP,\"kept \"\"as\"\" is\",\nREPLACED,\"old\",\n");
  CStringStore store(core_.c_str());
  // Saving doubles the quotes and turns the "\r\n" pair into a single "~", so the text stays on
  // one line of the table.
  store.SetString("REPLACED", u"new \"quoted\"\r\nsecond line");
  store.SetString("ADDED", u"a, b~");
  store.SetString("BAD,TAG", u"never written");
  store.SaveAutoGeneratedStrings(path.c_str());
  // A successful save frees the run-time strings, and this store never loaded the campaign folder,
  // so the tag is gone here.
  EXPECT_FALSE(store.HasString("ADDED"));
  // A "~" in a run-time text is written as it is: it reads back as a line break.
  std::string expected = Table("KEEP,\"kept \"\"as\"\" is\",\r\nREPLACED,\"new \"\"quoted\"\"~second line\",\r\nADDED,\"a, b~\",\r\n");
  // Existing lines keep their place, a replaced text goes where the old one stood, and new tags
  // follow at the end. The comma in BAD,TAG keeps it out of the file.
  EXPECT_EQ(testsupport::ReadFileBytes(path), expected);

  CStringStore reread(campaign_.c_str());
  EXPECT_EQ(Text(reread.GetString("KEEP")), u"kept \"as\" is");
  EXPECT_EQ(Text(reread.GetString("REPLACED")), u"new \"quoted\"\nsecond line");
  EXPECT_EQ(Text(reread.GetString("ADDED")), u"a, b\n");
  EXPECT_FALSE(reread.HasString("BAD,TAG"));
}

// A string of a table file that is removed is read on until the run-time strings are next
// written into that file, which leaves it out; freeing the run-time strings forgets it.
TEST_F(StringStoreTest, ARemovedTableStringIsLeftOutOfTheTableWhenItIsNextWritten) {
  const std::string path = campaign_ + "/TEXT9.TXT";
  const std::string table = "IDS_GONE,\"gone\",\nIDS_KEEP,\"kept\",\n";
  for (const bool forgotten : {false, true}) {
    SCOPED_TRACE(forgotten ? "forgotten" : "written");
    WriteTable(path, table);
    CStringStore store(core_.c_str());
    store.LoadLanguage(campaign_.c_str(), 1);
    const size_t mark = LogText().size();
    store.RemoveString("ids_gone");
    EXPECT_EQ(LogSince(mark), "") << "a table's string is removed too";
    EXPECT_EQ(Text(store.GetString("IDS_GONE")), u"gone") << "read on until the table is written";
    // A null path writes no file; it drops the run-time strings together with the removal still
    // waiting.
    if (forgotten) store.SaveAutoGeneratedStrings(nullptr);
    // With no run-time string at all, the removal alone writes the table.
    store.SaveAutoGeneratedStrings(path.c_str());
    // The line ends tell the two passes apart: an untouched file still has the "\n" it was made
    // with, a rewritten one has "\r\n".
    EXPECT_EQ(testsupport::ReadFileBytes(path),
              forgotten ? Table(table) : Table("IDS_KEEP,\"kept\",\r\n"));
  }
}

TEST_F(StringStoreTest, UnwritableTableKeepsTheStringsAndTellsThePlayer) {
  CStringStore store(core_.c_str());
  store.SetString("ADDED", u"x");
  // The folder is never made, so opening the file for writing fails. The strings must survive
  // that, so that a later save can still write them.
  std::string path = campaign_ + "/NO_SUCH_FOLDER/TEXT1.TXT";
  store.SaveAutoGeneratedStrings(path.c_str());
  ASSERT_EQ(gBoxes.size(), 1u);
  EXPECT_EQ(gBoxes[0], "WARNING: Failed to open " + path + " for writing. Auto-generated strings have not been saved.");
  EXPECT_TRUE(store.HasString("ADDED"));
  store.SaveAutoGeneratedStrings(nullptr);
  EXPECT_FALSE(store.HasString("ADDED"));
}

// Guards the pair of data files: the binary table must equal a fresh conversion of its UTF-8
// source byte for byte, so an edit to one alone fails here.
TEST(StringStoreRealData, ShippedTableLoadsAndMatchesItsSource) {
  std::string folder = testsupport::SourceDir() + "/data/DATA/TEXT";
  std::string converted, error;
  ASSERT_TRUE(ConvertStringTable(testsupport::ReadFileBytes(folder + "/TEXT0.UTF8"), converted, error)) << error;
  EXPECT_EQ(testsupport::ReadFileBytes(folder + "/TEXT0.TXT"), converted)
      << "TEXT0.TXT is older than its source: run build/tools/strtable data/DATA/TEXT/TEXT0.UTF8 data/DATA/TEXT/TEXT0.TXT";
  CStringStore store(folder.c_str());
  EXPECT_EQ(Text(store.GetString("IDS_MENU_QUIT")), u"Quit");
  EXPECT_EQ(Text(store.GetString("IDS_LOADING")), u"Loading\u2026");
  EXPECT_EQ(Text(store.GetString("IDS_HINT_END_TURN")), u"Press \"End Turn\" when every unit has its orders.");
  EXPECT_EQ(Text(store.GetString("IDS_CONFIRM_QUIT")), u"Leave the battle?\nOrders given since the last save will be lost.");
  EXPECT_TRUE(store.HasString("IDS_CAMPAIGN_NAME"));
  EXPECT_FALSE(store.HasString("Front end"));
}

}  // namespace
