// A content package from outside is checked whole before anything of it is written.
#include "support/Fatal.h"
#include "support/PackageImage.h"
#include "world/WorldFixtures.h"

#include "tools/maps/WorldData.h"
#include "world/content/ContentPackageInstaller.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace worldtest;
using testsupport::PackageBlob;
using testsupport::ReadFileBytes;

// Builds little-endian UTF-16: the byte order mark FF FE, then each character followed by a zero
// byte, so "A" becomes 41 00. It is right for ASCII input alone, since nothing is decoded.
std::string Utf16Table(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

class ContentPackageInstallerTest : public ::testing::Test {
 protected:
  // Lists folders as well as files, relative to the target and sorted. The iterator throws if the
  // target folder does not exist.
  std::vector<std::string> Tree() const {
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(target)) files.push_back(fs::relative(e.path(), target).string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Packs the files in the order given; some cases depend on a map coming before the squad file it
  // needs.
  uint32_t Install(const std::vector<std::pair<std::string, std::string>>& files, std::string& refusal) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, bytes] : files) entries.emplace_back(name, PackageBlob(bytes));
    const std::string image = testsupport::PackageImage(entries);
    return InstallImage(image, refusal);
  }
  // All three steps at once, as the download installer runs them.
  uint32_t InstallImage(const std::string& image, std::string& refusal) {
    // A failed Stage skips the other two steps. Place is called whatever the checks found, so the
    // tests that expect an empty folder also show that it writes nothing after a refusal.
    CContentPackageInstaller installer(target, nullptr);
    if (installer.Stage(image.data(), image.size(), nullptr) == 0) {
      while (installer.CheckNext()) {
      }
      installer.Place();
    }
    refusal = installer.Refusal();
    return installer.Status();
  }

  // Member order matters: the working folder is the real data folder before world is built, and
  // goes back after world is destroyed.
  FakeMapHost host;
  ScopedFolder folder{RealDataFolder()};
  CWorldData world;
  std::string target = testsupport::MakeTempDir("content-install");
  const std::string map = "VERSION 2\n[TILES]\nWIDTH 2\nHEIGHT 3\nDIC 1\nDE GROUND:TEMPERATE:0:0\nT0_0 0 1\n[OBJECTS]\n";
  const std::string script = "INCLUDE \"COMMON.BSF\"\nFUNCTION Run()\n{\n  RETURN 1\n}\n";
  const std::string common = "FUNCTION Shared()\n{\n  RETURN 7\n}\n";
};

TEST_F(ContentPackageInstallerTest, ASoundPackageIsInstalledWhole) {
  // Starts with some text, so the empty string expected below must come from the installer.
  std::string refusal = "untouched";
  EXPECT_EQ(Install({{"SCENARIOS/HILL.RKM", map},
                     {"TEXT1.TXT", Utf16Table("IDS_CAMPAIGN_NAME, \"Hill\",\r\n")},
                     {"CAMPAIGN.TXT", "CARRYOVER\n"},
                     {"DATA/SCRIPTS/COMMON.BSF", common},
                     {"SCENARIOS/HILL.BSF", script},
                     {"README.DOC", "anything"}},
                    refusal),
            0u);
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(ReadFileBytes(target + "/SCENARIOS/HILL.RKM"), map);
  // The folders are SCENARIOS, DATA and DATA/SCRIPTS.
  EXPECT_EQ(Tree().size(), 9u);   // six files and three folders
}

// A campaign's maps place the game's squads or the package's own, and are checked against
// those whatever the game has open: on a fresh start no campaign's squads are loaded at all.
TEST_F(ContentPackageInstallerTest, MapsAreCheckedAgainstTheSquadsThePackageIsPlayedWith) {
  const std::string core = ReadFileBytes(RealDataFolder() + "/DATA/SQUADS.CSV");
  // The offset just past the second line break, so the first two lines, the title and the column
  // names, can be copied in front of the package's own row.
  const std::size_t rows = core.find('\n', core.find('\n') + 1) + 1;
  const std::size_t rifles = core.find("INFANTRY,VR_RIFLES,");
  ASSERT_NE(rifles, std::string::npos);
  std::string row = core.substr(rifles, core.find('\n', rifles) + 1 - rifles);
  // Both names have nine letters; the rest of the row stays as it is, so the new squad differs
  // from the game's in its name alone.
  row.replace(row.find("VR_RIFLES"), 9, "PK_RIFLES");
  const std::string ownSquads = core.substr(0, rows) + row;
  // Adds one unit on tile (1, 1), which lies inside the 2 x 3 map, so the squad name is what
  // decides the case.
  auto placing = [&](const char* squad) {
    return map + "[UNITS]\nUNITCOUNT_0 1\nUNITTS_0_0 " + squad + "\nUNITX_0_0 1\nUNITY_0_0 1\n";
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string refusal;  // empty: installed
  };
  const Case cases[] = {
      {"the game's own squad", {{"SCENARIOS/HILL.RKM", placing("VR_RIFLES")}}, ""},
      {"the package's own squad", {{"SQUADS.CSV", ownSquads}, {"SCENARIOS/HILL.RKM", placing("PK_RIFLES")}}, ""},
      {"the package's squad checked before its file", {{"SCENARIOS/HILL.RKM", placing("PK_RIFLES")}, {"SQUADS.CSV", ownSquads}}, ""},
      {"a squad nobody has", {{"SCENARIOS/HILL.RKM", placing("PK_RIFLES")}},
       "SCENARIOS/HILL.RKM: Failed to find squad type PK_RIFLES"},
      {"a squad file that does not read", {{"SQUADS.CSV", "Squads\nType,Name\nNOSUCHTYPE,PK_RIFLES\n"}},
       "SQUADS.CSV: the squads do not read: Could not find type NOSUCHTYPE"},
  };
  // Kept because the loop sets the global to null. The loop uses EXPECT alone, so a failed check
  // still reaches the line that puts it back before the fixture is torn down.
  CSideArena* const open = gSideArena;
  for (const bool fresh : {true, false}) {
    // Fresh: as before any campaign was opened. Otherwise the test's world is open and stays so.
    gSideArena = fresh ? nullptr : open;
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (fresh ? ", fresh start" : ", a campaign open"));
      // Cases that install leave files behind. The folder itself goes too, so the installer has to
      // make it again.
      fs::remove_all(target);
      std::vector<std::pair<std::string, std::string>> files = k.files;
      files.emplace_back("CAMPAIGN.TXT", "");
      std::string refusal;
      EXPECT_EQ(Install(files, refusal), k.refusal.empty() ? 0u : PACKAGE_BAD_CONTENT);
      // Compares the beginning of the message. For an installed package the expected text is empty
      // and the status above decides.
      EXPECT_EQ(refusal.substr(0, k.refusal.size()), k.refusal) << refusal;
      EXPECT_EQ(gSideArena, fresh ? nullptr : open) << "the game's squads are left as they were";
    }
  }
  gSideArena = open;
  ASSERT_NE(open, nullptr);
  // A negative index means not found: the package's squad did not stay in the open arena.
  EXPECT_LT(open->FindSquadTemplate("PK_RIFLES"), 0);
}

TEST_F(ContentPackageInstallerTest, OneBrokenFileRefusesThePackageNamingIt) {
  const std::string brokenMap = "VERSION 2\n[TILES]\nWIDTH 2\nHEIGHT 2\nT1_0 0 4\n[OBJECTS]\n";
  // Nesting deep enough to overflow the stack of a compiler without limits.
  std::string deepSum = "FUNCTION Run()\n{\n  RETURN 1";
  for (int i = 0; i < 8000; ++i) deepSum += "+1";
  std::string deepIf = "FUNCTION Run(A)\n{\n";
  for (int i = 0; i < 20000; ++i) deepIf += "IF (A > 0)\n{\n";
  struct Case {
    std::string name, bytes, refusal;
  };
  const Case cases[] = {
      {"SCENARIOS/BAD.RKM", brokenMap, "SCENARIOS/BAD.RKM: Bad ROT value T1_0 = 4"},
      {"SCENARIOS/NAN.RKM", "VERSION 2\n[TILES]\nWIDTH 1\nHEIGHT 1\n[OBJECTS]\nOBJECTCOUNT 1\nDIC 1\n"
                            "DE 2D_HEDGE:DEFENCES\nO 0\nOP nan 0 0\n",
       "SCENARIOS/NAN.RKM: Failed to read the vector from tag OP in <FromData>"},
      {"TEXT2.TXT", "IDS_X, \"x\",\r\n", "TEXT2.TXT: Invalid text file, must be standard windows UNICODE: TEXT2.TXT"},
      {"DATA/SIDES.TXT", "[VALDORA\nNATION 0\n", "DATA/SIDES.TXT: Invalid Chunk Header on line 1 in <FromData>"},
      {"SCENARIOS/BAD.BSF", "FUNCTION Run(\n", "SCENARIOS/BAD.BSF: Script Error in SCENARIOS/BAD.BSF:\n"},
      {"SCENARIOS/OUT.BSF", "INCLUDE \"../../CONFIG/SYSTEM.TXT\"\n",
       "SCENARIOS/OUT.BSF: Script Error in SCENARIOS/OUT.BSF:\nInvalid INCLUDE file name"},
      // The game's own scripts are not the package's: found only among its files.
      {"SCENARIOS/DISK.BSF", "INCLUDE \"CORE.BSF\"\n",
       "SCENARIOS/DISK.BSF: Script Error in SCENARIOS/DISK.BSF:\nFailed to load file CORE.BSF"},
      {"SCENARIOS/SUM.BSF", deepSum + "\n}\n",
       "SCENARIOS/SUM.BSF: Script Error in SCENARIOS/SUM.BSF:\nExpression nested too deeply on line 3"},
      {"SCENARIOS/NEST.BSF", deepIf,
       "SCENARIOS/NEST.BSF: Script Error in SCENARIOS/NEST.BSF:\nBlocks nested too deeply on line 131"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string refusal;
    // The good map comes before the broken file, so an installer that wrote each file as it passed
    // would leave the map behind.
    EXPECT_EQ(Install({{"SCENARIOS/HILL.RKM", map}, {k.name, k.bytes}, {"CAMPAIGN.TXT", ""}}, refusal),
              PACKAGE_BAD_CONTENT);
    EXPECT_EQ(refusal.substr(0, k.refusal.size()), k.refusal) << refusal;
    EXPECT_TRUE(Tree().empty()) << "nothing of a refused package is written";
  }
  std::string refusal;
  EXPECT_EQ(Install({{"../UP.TXT", "x"}}, refusal), PACKAGE_BAD_NAME);
  EXPECT_EQ(refusal, "the package is damaged");
}

TEST_F(ContentPackageInstallerTest, PackagesPastTheLimitsAreRefusedAndLeaveNothing) {
  // Nine INCLUDEs of 4 MiB: more than the scripts of a package may read in all.
  const std::string filler = [] {
    std::string text;
    while (text.size() < (4u << 20)) text += "// filler line of an included file\n";
    return text;
  }();
  std::vector<std::pair<std::string, std::string>> includes{{"SCENARIOS/BIG.BSF", ""}};
  // Each filler has at least 4194304 bytes, so nine make at least 37748736, above the limit of
  // 33554432. The first element is reached by index because emplace_back may move the elements.
  for (int i = 0; i < 9; ++i) {
    includes[0].second += "INCLUDE \"PART" + std::to_string(i) + ".INC\"\n";
    includes.emplace_back("SCENARIOS/PART" + std::to_string(i) + ".INC", filler);
  }
  // This script includes COMMON.BSF, which the package does not hold; the expected refusal is
  // still the size limit, passed by the INCLUDEs before it.
  includes[0].second += script;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    uint32_t status;
    std::string refusal;
  };
  // The text file is one byte over its limit of 8388608. The two campaign files differ in letter
  // case alone, and still count as one name.
  const Case cases[] = {
      {"scripts that read too much", includes, PACKAGE_BAD_CONTENT,
       "SCENARIOS/BIG.BSF: the package's scripts read more than 33554432 bytes with their INCLUDEs"},
      {"a text file too large to check", {{"CAMPAIGN.TXT", ""}, {"DATA/BIG.TXT", std::string((8u << 20) + 1, '\n')}},
       PACKAGE_BAD_CONTENT, "DATA/BIG.TXT: larger than 8388608 bytes, the most a map, squad file, text or script may be"},
      {"one file twice", {{"CAMPAIGN.TXT", ""}, {"campaign.txt", "CARRYOVER\n"}}, PACKAGE_BAD_NAME,
       "the package is damaged"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string refusal;
    EXPECT_EQ(Install(k.files, refusal), k.status);
    EXPECT_EQ(refusal, k.refusal);
    EXPECT_TRUE(Tree().empty()) << "nothing of a refused package is written, no temporary file stays";
  }

  // A header that claims a million entries is refused before any of them is read.
  std::string image = testsupport::PackageImage({{"CAMPAIGN.TXT", PackageBlob("")}});
  // The count is stored lowest byte first: 40 42 0F reads as 0x0F4240, which is 1,000,000 against
  // a limit of 4096. The image really holds one entry.
  image[16] = '\x40';
  image[17] = '\x42';
  image[18] = '\x0F';  // 1,000,000
  std::string refusal;
  EXPECT_EQ(InstallImage(image, refusal), PACKAGE_TOO_MANY_ENTRIES);
  EXPECT_EQ(refusal, "the package holds more than 4096 files");
  EXPECT_TRUE(Tree().empty());
}

}  // namespace
