// The content catalogue: which entries of a list are kept, which count as new against the
// list seen before, and the lists kept in the user folder.
#include "game/downloads/ContentCatalogue.h"

#include "data/ParserFile.h"
#include "game/GameFixture.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gametest::UserFile;

// The caller owns the parsed list. A temporary passed as *List(...) lives until the end of the
// whole call, which is enough for Read; a list passed by pointer is kept in a variable instead.
std::unique_ptr<CParserFile> List(const std::string& text) {
  auto list = CContentCatalogue::ParseList(text.data(), text.size(), "test list");
  EXPECT_TRUE(list) << text;
  return list;
}

// One entry with every required key; `extra` lines are added to its chunk.
std::string Entry(const std::string& name, const std::string& extra = "") {
  // Each entry uses the same chunk name, so entries are told apart by NAME alone. Every line of
  // `extra` must end in a line break, or the next entry's header would run into it.
  return "[E]\nNAME " + name + "\nMAKER Maker\nDESC About " + name + "\n" + extra;
}

// Keeps the catalogue's order, so comparing the result checks the order of the entries as well.
std::vector<std::string> Names(const CContentCatalogue& catalogue) {
  std::vector<std::string> names;
  for (const TContentEntry& entry : catalogue.Entries()) names.push_back(entry.name);
  return names;
}

TEST(ContentCatalogueRead, KeepsOnlyEntriesWithTheRequiredKeysInTheirLimits) {
  const std::string n63(63, 'n');
  const std::string d199(199, 'd');
  struct TCase {
    const char* what;
    std::string chunk;
    bool kept;
  };
  // Each key is left out once, and the limits are tried on both sides: 63 characters of name and
  // 199 of description are kept. One more drops the whole entry; a required key is not cut to fit.
  const TCase cases[] = {
      {"complete", "NAME A\nMAKER M\nDESC D\n", true},
      {"no name", "MAKER M\nDESC D\n", false},
      {"no maker", "NAME A\nDESC D\n", false},
      {"no description", "NAME A\nMAKER M\n", false},
      {"name of 63", "NAME " + n63 + "\nMAKER M\nDESC D\n", true},
      {"name of 64", "NAME " + n63 + "n\nMAKER M\nDESC D\n", false},
      {"maker of 64", "NAME A\nMAKER " + n63 + "m\nDESC D\n", false},
      {"description of 199", "NAME A\nMAKER M\nDESC " + d199 + "\n", true},
      {"description of 200", "NAME A\nMAKER M\nDESC " + d199 + "d\n", false},
  };
  for (const TCase& c : cases) {
    CContentCatalogue catalogue;
    // The three flags are local, mark all as new, and debug mode; the last argument is the list
    // seen before, or null.
    catalogue.Read(*List("[E]\n" + c.chunk), false, false, false, nullptr);
    EXPECT_EQ(catalogue.Entries().size(), c.kept ? 1u : 0u) << c.what;
  }
}

TEST(ContentCatalogueRead, CopiesTheOptionalKeysWithinTheirLimits) {
  CContentCatalogue catalogue;
  const std::string url127 = "http://x/" + std::string(118, 'u');
  // The two optional texts treat excess differently: a SHOWNAME of 70 is cut to 63, while a link
  // of 128 is dropped and its entry stays without one.
  catalogue.Read(*List(Entry("Plain") + Entry("Full", "#URL " + url127 + "\nSHOWNAME " + std::string(70, 's') +
                                                          "\nTYPE 2\nSIZE 1.5\n") +
                       Entry("LongLink", "#URL " + url127 + "u\n")),
                 false, false, false, nullptr);
  ASSERT_EQ(catalogue.Entries().size(), 3u);
  const TContentEntry& plain = catalogue.Entries()[0];
  // Without a SHOWNAME the entry shows its NAME.
  EXPECT_EQ(plain.shownName, "Plain");
  EXPECT_EQ(plain.description, "About Plain");
  EXPECT_EQ(plain.maker, "Maker");
  EXPECT_EQ(plain.link, "");
  EXPECT_FALSE(plain.local);
  const TContentEntry& full = catalogue.Entries()[1];
  EXPECT_EQ(full.name, "Full");
  EXPECT_EQ(full.shownName, std::string(63, 's'));
  EXPECT_EQ(full.link, url127);
  EXPECT_EQ(full.type, 2u);
  EXPECT_FLOAT_EQ(full.size, 1.5f);
  EXPECT_EQ(catalogue.Entries()[2].link, "") << "a link of 128 characters";
}

TEST(ContentCatalogueRead, AnnouncesOnlyNamesTheListSeenBeforeLacked) {
  struct TCase {
    const char* what;
    std::string seen;
    bool markAllNew;
    bool announces;
    std::vector<bool> isNew;
  };
  // The return value and the marks are separate results. With Alpha seen, only Beta is new, and
  // that one is enough to announce. In the last case markAllNew marks both entries, yet nothing is
  // announced, because the list seen before lacks neither. An empty list seen before makes every
  // entry new.
  const TCase cases[] = {
      {"nothing seen", "", false, true, {true, true}},
      {"all seen, other case", "[X]\nNAME alpha\n[Y]\nNAME BETA\n", false, false, {false, false}},
      {"one seen", "[X]\nNAME Alpha\n", false, true, {false, true}},
      {"all seen but marked new", "[X]\nNAME Alpha\n[Y]\nNAME Beta\n", true, false, {true, true}},
  };
  for (const TCase& c : cases) {
    CContentCatalogue catalogue;
    auto seen = List(c.seen);
    EXPECT_EQ(catalogue.Read(*List(Entry("Alpha") + Entry("Beta")), false, c.markAllNew, false, seen.get()),
              c.announces)
        << c.what;
    ASSERT_EQ(catalogue.Entries().size(), 2u) << c.what;
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(catalogue.Entries()[i].isNew, c.isNew[i]) << c.what << " " << i;
  }
}

TEST(ContentCatalogueRead, ListsALocalEntryOnlyWithALink) {
  const std::string list = Entry("NoLink") + Entry("Linked", "#URL http://x/y\n");
  CContentCatalogue local;
  local.Read(*List(list), true, false, false, nullptr);
  EXPECT_EQ(Names(local), std::vector<std::string>{"Linked"});
  EXPECT_TRUE(local.Entries()[0].local);
  EXPECT_EQ(local.Entries()[0].link, "http://x/y");
  // Not marked and not compared with any list, a local entry does not count as new.
  EXPECT_FALSE(local.Entries()[0].isNew);
  CContentCatalogue main;
  main.Read(*List(list), false, false, false, nullptr);
  EXPECT_EQ(Names(main), (std::vector<std::string>{"NoLink", "Linked"}));
}

TEST(ContentCatalogueRead, ShowsDebugEntriesOnlyInDebugMode) {
  const std::string list = Entry("Hidden", "DEBUG true\n") + Entry("Shown", "DEBUG false\n");
  CContentCatalogue off;
  // Shown is already seen, so Hidden is the only entry that could announce anything: the result
  // turns on debug mode alone.
  auto seenShown = List("[X]\nNAME Shown\n");
  EXPECT_FALSE(off.Read(*List(list), false, false, false, seenShown.get())) << "a hidden entry announces nothing";
  EXPECT_EQ(Names(off), std::vector<std::string>{"Shown"});
  CContentCatalogue on;
  EXPECT_TRUE(on.Read(*List(list), false, false, true, seenShown.get()));
  EXPECT_EQ(Names(on), (std::vector<std::string>{"Hidden", "Shown"}));
  EXPECT_TRUE(on.Entries()[0].debug);
}

TEST(ContentCatalogueRead, RefusesAListThatDoesNotParse) {
  // The complete entry in front does not save the list: one overlong line refuses all of it, and
  // ParseList returns null.
  const std::string damaged = Entry("A") + "NAME " + std::string(300, 'x') + "\n";
  EXPECT_EQ(CContentCatalogue::ParseList(damaged.data(), damaged.size(), "test list"), nullptr);
}

TEST(ContentCatalogueListName, IsAPlainNameInSavesEndingInLst) {
  struct TCase {
    const char* requested;
    const char* kept;
  };
  // What stands before the last slash or backslash is dropped, then the rest is cut at its first
  // dot: "extra.txt.bak" becomes extra, and "../../.bashrc" leaves nothing, so no file name is
  // given. Remaining characters such as a space or a colon turn into underscores, letter case is
  // kept, and .LST is added.
  const TCase cases[] = {
      {"extra", "SAVES/extra.LST"},
      {"extra.lst", "SAVES/extra.LST"},
      {"extra.txt.bak", "SAVES/extra.LST"},
      {"my list-2_b", "SAVES/my_list-2_b.LST"},
      {"../../.bashrc", ""},
      {"../../evil.sh", "SAVES/evil.LST"},
      {"C:\\temp\\x", "SAVES/x.LST"},
      {"/etc/passwd", "SAVES/passwd.LST"},
      {"dir/", ""},
      {"", ""},
      {"a:b", "SAVES/a_b.LST"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CContentCatalogue::ExtraListFileName(c.requested), c.kept) << c.requested;
  // The plain name is cut to 64 characters, not counting the folder and the ending.
  EXPECT_EQ(CContentCatalogue::ExtraListFileName(std::string(100, 'q').c_str()), "SAVES/" + std::string(64, 'q') + ".LST");
}

class ContentCatalogueFilesTest : public ::testing::Test {
 protected:
  // Cleared before as well as after each test: a list left by an earlier run would change what
  // counts as new. remove_all also takes a folder in the place of the last list, which one test
  // makes, and does nothing when the path is missing.
  ContentCatalogueFilesTest() {
    fs::remove_all(UserFile("SAVES"));
    fs::remove_all(UserFile(CONTENT_LAST_FILE));
  }
  ~ContentCatalogueFilesTest() override {
    fs::remove_all(UserFile("SAVES"));
    fs::remove_all(UserFile(CONTENT_LAST_FILE));
  }
  CContentCatalogue catalogue;
};

TEST_F(ContentCatalogueFilesTest, TheMainListIsKeptAsLastAndAnnouncesOnlyOnce) {
  // The comment line ends in CR LF, so the check of the kept file shows that the bytes are written
  // as they came and not put together again from the entries.
  const std::string list = "// from the server\r\n" + Entry("Alpha") + Entry("Beta");
  bool hasNew = false;
  ASSERT_TRUE(catalogue.ReadMain(list, false, hasNew));
  EXPECT_TRUE(hasNew);
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile(CONTENT_LAST_FILE)), list);
  // The second read compares with the copy the first one kept. Had the list not been written,
  // everything would be announced again.
  ASSERT_TRUE(catalogue.ReadMain(list, false, hasNew));
  EXPECT_FALSE(hasNew);
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Alpha", "Beta"})) << "the catalogue is replaced";
  // One added entry is enough to announce the list, though the other two were seen.
  ASSERT_TRUE(catalogue.ReadMain(list + Entry("Gamma"), false, hasNew));
  EXPECT_TRUE(hasNew);
}

TEST_F(ContentCatalogueFilesTest, TheMainListBringsTheExtraListsOfTheUserFolder) {
  testsupport::WriteFileBytes(UserFile("SAVES/B.LST"), Entry("FromB", "#URL http://b\n"));
  testsupport::WriteFileBytes(UserFile("SAVES/A.LST"), Entry("FromA", "#URL http://a\n") + Entry("Unlinked"));
  // The damaged extra list is passed over, and the main list is still read.
  testsupport::WriteFileBytes(UserFile("SAVES/C.LST"), "NAME " + std::string(300, 'x') + "\n");
  testsupport::WriteFileBytes(UserFile("SAVES/D.TXT"), Entry("NotAList", "#URL http://d\n"));
  bool hasNew = false;
  ASSERT_TRUE(catalogue.ReadMain(Entry("Main"), false, hasNew));
  // The extra lists follow the main one in order of file name, not in the order written here: A
  // before B. Their entries are local, so Unlinked is left out for want of a link, and D.TXT is
  // not a list by its ending.
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Main", "FromA", "FromB"}));
  EXPECT_FALSE(catalogue.Entries()[1].isNew);
}

TEST_F(ContentCatalogueFilesTest, ADamagedMainListChangesNothing) {
  bool hasNew = false;
  ASSERT_TRUE(catalogue.ReadMain(Entry("Alpha"), false, hasNew));
  EXPECT_FALSE(catalogue.ReadMain(Entry("Beta") + "DESC " + std::string(300, 'x') + "\n", false, hasNew));
  // The first read left hasNew true, so the refused one must have set it to false itself.
  EXPECT_FALSE(hasNew);
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Alpha"});
  // The kept list must also stay: if Beta's were written, the next start would compare with a list
  // that was never shown.
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile(CONTENT_LAST_FILE)), Entry("Alpha"));
}

TEST_F(ContentCatalogueFilesTest, AFailedWriteOfLastLeavesTheCatalogueRead) {
  // A folder in the file's place makes the write fail, and there is no earlier list to compare
  // with either, so Alpha still counts as new.
  fs::create_directories(UserFile(CONTENT_LAST_FILE));
  bool hasNew = false;
  EXPECT_TRUE(catalogue.ReadMain(Entry("Alpha"), false, hasNew));
  EXPECT_TRUE(hasNew);
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Alpha"});
  EXPECT_TRUE(fs::is_directory(UserFile(CONTENT_LAST_FILE)));
}

TEST_F(ContentCatalogueFilesTest, AnExtraListIsAddedAllNewAndKeptUnderItsPlainName) {
  // HEAD's FILENAME picks the name to keep the list under: "../../Winter.txt" comes down to
  // SAVES/Winter.LST. HEAD is no entry, as it lacks the required keys, and Bare is dropped because
  // entries of an extra list need a link.
  const std::string list = "[HEAD]\nFILENAME ../../Winter.txt\n" + Entry("Winter", "#URL http://w\n") + Entry("Bare");
  ASSERT_TRUE(catalogue.ReadExtra(list, false));
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Winter"});
  EXPECT_TRUE(catalogue.Entries()[0].isNew);
  EXPECT_TRUE(catalogue.Entries()[0].local);
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("SAVES/Winter.LST")), list);
  EXPECT_FALSE(fs::exists(UserFile("../Winter.txt")));

  // Without a name the list is read but not kept; a damaged one is refused.
  ASSERT_TRUE(catalogue.ReadExtra(Entry("Spring", "#URL http://s\n"), false));
  EXPECT_FALSE(catalogue.ReadExtra("[HEAD]\nFILENAME Broken\nNAME " + std::string(300, 'x') + "\n", false));
  // An extra list is added to the entries already there, unlike the main list, which replaces
  // them.
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Winter", "Spring"}));
  std::vector<std::string> kept;
  for (const auto& file : fs::directory_iterator(UserFile("SAVES"))) kept.push_back(file.path().filename().string());
  EXPECT_EQ(kept, std::vector<std::string>{"Winter.LST"});
}

// A list longer than the cap is refused whole, as the main list or an extra one, and never
// kept; one kept before the cap (or written by hand) is not read at the next start, and one
// at the cap reads.
TEST_F(ContentCatalogueFilesTest, AListLongerThanTheCapIsRefusedAndNeverKept) {
  const std::string head = "[HEAD]\nFILENAME Long\n" + Entry("Long", "#URL http://l\n");
  // Fills up with line breaks to exactly `bytes`, so the entry reads the same at any length and
  // size alone decides. `bytes` must not be below the length of head.
  const auto padded = [&](size_t bytes) { return head + std::string(bytes - head.size(), '\n'); };
  bool hasNew = false;
  EXPECT_FALSE(catalogue.ReadExtra(padded(CONTENT_LIST_MAX_BYTES + 1), false));
  EXPECT_FALSE(fs::exists(UserFile("SAVES/Long.LST")));
  EXPECT_FALSE(catalogue.ReadMain(padded(CONTENT_LIST_MAX_BYTES + 1), false, hasNew));
  // The length is checked before anything is stored, so a refused main list does not become the
  // list seen before.
  EXPECT_FALSE(fs::exists(UserFile(CONTENT_LAST_FILE)));
  EXPECT_TRUE(catalogue.Entries().empty());

  // Both files hold an entry named Long, so a single Long in the catalogue means that one of them
  // was read and the other was not.
  testsupport::WriteFileBytes(UserFile("SAVES/Long.LST"), padded(CONTENT_LIST_MAX_BYTES + 1));
  testsupport::WriteFileBytes(UserFile("SAVES/Full.LST"), padded(CONTENT_LIST_MAX_BYTES));
  ASSERT_TRUE(catalogue.ReadMain(Entry("Main"), false, hasNew));
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Main", "Long"})) << "only the list at the cap is read";
}

}  // namespace
