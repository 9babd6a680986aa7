/*
 * Checks how CSideArena turns the squads CSV, the sides and the unit files into squad templates,
 * and how it answers questions about them. Most tests write a small squad folder, let the
 * constructor read it while that folder is the working one, and then look at the templates by
 * index. Columns that are not known fields become named attributes or arrays, so their position is
 * looked up by name first and then used in each template's values. The names are saved and loaded
 * apart from the templates, and later tests follow them through a save and back. Bad squad files
 * stop loading with a fatal message, whereas bad saved names only make LoadSideData return false.
 */
#include "support/Fatal.h"
#include "world/WorldFixtures.h"

#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/text/KernelText.h"
#include "support/RecordingWorldAssets.h"
#include "world/units/SideArena.h"
#include "world/units/SquadAppearance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace worldtest;

// The first line is only a label and the second holds the tags. Added columns go in with a leading
// comma, and Line must then be given the same number of added values in the same order.
std::string Header(const std::string& extra) {
  return std::string("master squads\nType,Name,ID,MadeBy,Cost,") + kRequiredColumns + extra + "\n";
}

std::string Line(const std::string& head, const std::string& extra) { return head + "," + kRequiredValues + extra + "\n"; }

class SideArenaTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadTerrainText(kSmallTerrain); }
  std::unique_ptr<CSideArena> Load(const std::string& squads, const char* campaign = nullptr,
                                   const std::string& campaignSquads = "") {
    // The constructor does all its reading while the folder is current; the returned arena lives
    // on after the working folder is set back. A campaign name makes it read a second squads file
    // from that subfolder.
    std::string root = MakeSquadFolder("arena", squads);
    if (campaign) testsupport::WriteFileBytes(root + "/" + campaign + "/SQUADS.CSV", campaignSquads);
    ScopedFolder folder(root);
    return std::make_unique<CSideArena>(campaign);
  }
};

TEST_F(SideArenaTest, ReadsTemplatesWithQuotingUpperCaseArraysAndDates) {
  // Covers several forms at once: quotes, spaces around ALPHA, lower case type and side, and array
  // elements whose columns stand in the order 3, 0.
  auto arena = Load(Header(",Armour[3],Armour[0],IntroDate,OutDate,EndDate,Morale") +
                    Line("foot,\"Rifles\",\"7\",\" alpha \",60", ",9,4,Jun-1944,6/1944,,55") +
                    Line("WHEELS,Truck,8,BRAVO,30", ",,,jan-61,x,,40"));
  ASSERT_EQ(arena->mNumSquadTemplates, 2u);
  EXPECT_STREQ(arena->GetSquadTemplateName(0), "RIFLES");
  EXPECT_EQ(arena->FindSquadTemplate("Rifles"), 0);
  // Names are stored in upper case, so the exact search misses "Rifles" while the other one
  // ignores case.
  EXPECT_EQ(arena->FindSquadTemplateExact("Rifles"), -1);
  const CSquadTemplate& rifles = arena->GetSquadTemplate(0);
  EXPECT_EQ(rifles.mSquadType, 0);
  EXPECT_EQ(rifles.mStringId, 7);
  // MadeBy is a bit mask by side: ALPHA, side 0, gives 1 and BRAVO, side 1, gives 2.
  EXPECT_EQ(rifles.mMadeBy, 1u);
  EXPECT_EQ(rifles.mCost, 60);
  EXPECT_EQ(arena->GetSquadTemplate(1).mMadeBy, 2u);

  std::int32_t armour = arena->FindAttribArray("armour");
  ASSERT_GE(armour, 0);
  EXPECT_EQ(rifles.mArrays[armour][3], 9);
  EXPECT_EQ(rifles.mArrays[armour][0], 4);
  // An empty cell leaves an array element at 0, while an empty date below becomes -1.
  EXPECT_EQ(arena->GetSquadTemplate(1).mArrays[armour][3], 0);
  // A date is year * 12 + month with January as 0, so June 1944 is 23328 + 5 = 23333. The year
  // counts as written: jan-61 is 61 * 12 = 732, not a month of 1961.
  EXPECT_EQ(rifles.mAttribs[arena->FindAttrib("IntroDate")], 1944 * 12 + 5);
  EXPECT_EQ(rifles.mAttribs[arena->FindAttrib("OUTDATE")], 23328);   // "6/1" is no month name
  EXPECT_EQ(rifles.mAttribs[arena->FindAttrib("ENDDATE")], -1);
  EXPECT_EQ(arena->GetSquadTemplate(1).mAttribs[arena->FindAttrib("INTRODATE")], 61 * 12);
  EXPECT_EQ(arena->GetSquadTemplate(1).mAttribs[arena->FindAttrib("OUTDATE")], -1);

  // The slot table reaches the required attributes by number.
  EXPECT_EQ(rifles.GetSquadDef(esaSpeed), 400);
  EXPECT_EQ(rifles.GetSquadDef(esaSeasonalMultiplier), 150);
  EXPECT_EQ(rifles.mAttribs[arena->FindAttrib("morale")], 55);
  EXPECT_GE(arena->FindAttrib("System_Carryover"), 0);
  // Both ends of the range are markers and not attributes, so asking for either one is fatal.
  EXPECT_FATAL(rifles.GetSquadDef(esaREQUIRED), "attrib > esaREQUIRED && \"GetSquadDef\"");
  EXPECT_FATAL(rifles.GetSquadDef(esaNumberOfSquadAttributes),
               "attrib < esaNumberOfSquadAttributes && \"GetSquadDef\"");

  ASSERT_EQ(arena->GetSideCount(), 2u);
  EXPECT_STREQ(arena->GetSide(0).name, "ALPHA");
  EXPECT_EQ(arena->GetSide(0).uiColour, 0xFF4060A0u);
  EXPECT_EQ(arena->FindSide("bravo"), 1);
}

TEST_F(SideArenaTest, SfxColumnsCollectSamplesPerType) {
  // The SFX tag may be used more than once. In each cell the first number is the sound type and
  // the rest are its samples: "3 12 14 15" gives type 3 three samples.
  auto arena = Load(std::string("squads\nType,Name,ID,SFX,SFX,") + kRequiredColumns + "\n" +
                    "FOOT,A,1,3 12 14 15,0 2," + kRequiredValues + "\n");
  const CSquadTemplate& t = arena->GetSquadTemplate(0);
  ASSERT_EQ(t.mSfxCount[3], 3);
  EXPECT_EQ(t.mSfx[3][0], 12);
  EXPECT_EQ(t.mSfx[3][2], 15);
  EXPECT_EQ(t.mSfxCount[0], 1);
  std::int32_t sample = arena->GetRandomSquadSfx(0, 3);
  EXPECT_TRUE(sample == 12 || sample == 14 || sample == 15);
  // A type without samples answers -1 and not a sample number.
  EXPECT_EQ(arena->GetRandomSquadSfx(0, 5), -1);
}

TEST_F(SideArenaTest, AutoDocsWritesTheSquadColumnsIntoTheUserFolder) {
  char path[KERNEL_MAX_PATH];
  ASSERT_TRUE(UserFilePath("AUTODOCS/SQUADDEFS.TXT", path));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // An existing file shows both halves of the rule: it must stay untouched with the tweak off and
  // be replaced whole with it on.
  testsupport::WriteFileBytes(path, "an old file\n");
  std::string squads = Header("") + Line("FOOT,Rifles,1,ALPHA,60", "");
  {
    ScopedTweak off(TWEAK_AUTO_DOCS, 0);
    Load(squads);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "an old file\n");
  }
  ScopedTweak on(TWEAK_AUTO_DOCS, 1);
  Load(squads);
  std::string docs = testsupport::ReadFileBytes(path);
  // Searching backwards from position 0 can only match at the very start, so this tests what the
  // file begins with.
  EXPECT_EQ(docs.rfind("// AUTODOC generated file\n//\n// Note that a * means that a tag can be used more than once\n\n"
                       "//Squad Type as defined in the proxysquad file\nType\n\n",
                       0),
            0u);
  EXPECT_NE(docs.find("\n\n//* the sound type followed by up to 3 samples which can be used for it\nSFX\n\n"),
            std::string::npos);
  // 72 is the length of the last entry: 52 for the comment line with its newline, 18 for the tag
  // and 2 newlines. It changes with the wording of that entry.
  EXPECT_EQ(docs.substr(docs.size() - 72), "//AP multiplier when moving on seasonal terrain (%)\nSeasonalMultiplier\n\n");
  // Nothing but the file itself is left in the folder (the temporary file was renamed).
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(SideArenaTest, BadSquadFilesStopLoading) {
  // Each file breaks one rule, and the message must name the entry at fault. Names and tags appear
  // in upper case there because they are folded before they are checked, which also makes "a" a
  // duplicate of "A".
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {
      {Header("") + Line("TANKS,A,1,ALPHA,5", ""), "Could not find type TANKS in the proxytypes.txt"},
      {Header("") + Line("FOOT,,1,ALPHA,5", ""), "Missing Name entry.  Could be an empty line in the SQUADS CSV file."},
      {Header("") + Line("FOOT,A,1,ALPHA,5", "") + Line("FOOT,a,2,ALPHA,5", ""),
       "Duplicate unit name in master squads file: A"},
      {Header("") + Line("FOOT,A,,ALPHA,5", ""), "Missing string ID in squad A"},
      {Header("") + Line("FOOT,A,1,CHARLIE,5", ""), "String CHARLIE Not Recognised in MadeBy"},
      {Header("") + Line(",A,1,ALPHA,5", ""), "Could not find type  in the proxytypes.txt"},
      {std::string("squads\nName,ID,") + kRequiredColumns + "\nA,1," + kRequiredValues + "\n", "Squad A has no squad Type"},
      {Header(",X") + Line("FOOT,A,1,ALPHA,5", ",1 2"), "Too many entries in an attrib: X, only one per entry is allowed"},
      {Header(",ARMOUR]") + Line("FOOT,A,1,ALPHA,5", ",1"), "Found a non-numeric character inside a [ ] pair in tag ARMOUR]"},
      {Header(",A]") + Line("FOOT,A,1,ALPHA,5", ",1"),
       "Found an invalid use of ] at the end of a tag A].  Can only be used as <tag>[<n>], so must be at least A[0] "
       "for example"},
      {Header(",ARM[x]") + Line("FOOT,A,1,ALPHA,5", ",1"), "Found a non-numeric character inside a [ ] pair in tag ARM[X]"},
      {Header(",A]R[1]") + Line("FOOT,A,1,ALPHA,5", ",1"), "Bad tag A]R[1] found.  Can only have a single [ ] pair in a tag"},
      {Header(",ARM[8]") + Line("FOOT,A,1,ALPHA,5", ",1"), "Array element ARM[8] is out of range (max is 7)"},
      {std::string("squads\nType,Name,ID,AssetFilename,") + kRequiredColumns + "\nFOOT,A,1,../X," + kRequiredValues + "\n",
       "Asset filename ../X in squad A must be a plain file name"},
      {"squads\nType,Name,ID\nFOOT,A,1\n", "Failed to find required attrib Speed in the squads file"},
      {"", "Bad first line in Squads file"},
      {"only a first line\n", "Bad Tag line in Squads file"},
  };
  // The fatal error comes from the constructor, so the returned arena is of no interest.
  for (const Case& c : cases) EXPECT_FATAL(Load(c.file), c.message);
}

TEST_F(SideArenaTest, CampaignFilesAppendOrReplace) {
  std::string master = Header("") + Line("FOOT,A,1,ALPHA,5", "");
  auto appended = Load(master, "CAMP", Header("") + Line("FOOT,B,2,ALPHA,5", ""));
  EXPECT_EQ(appended->mNumSquadTemplates, 2u);
  std::uint32_t bothSum = appended->mChecksum;
  appended.reset();

  // #replace stands in place of the label line, which is cut off the header here; the tag line
  // still has to follow. The master file's template A is then gone.
  auto replaced = Load(master, "CAMP", "#replace\n" + Header("").substr(Header("").find('\n') + 1) +
                                            Line("FOOT,C,3,ALPHA,5", ""));
  ASSERT_EQ(replaced->mNumSquadTemplates, 1u);
  EXPECT_STREQ(replaced->GetSquadTemplateName(0), "C");
  EXPECT_NE(replaced->mChecksum, bothSum);
  replaced.reset();

  // Names must be unique across both files, and the message tells which file brought the second
  // one.
  EXPECT_FATAL(Load(master, "CAMP", Header("") + Line("FOOT,A,2,ALPHA,5", "")),
               "Duplicate unit name in custom campaign squads file: A");
}

TEST_F(SideArenaTest, SideIconsComeFromTheMapsUnitTextureFolderElseTheIconFolder) {
  // Four templates: their icon in the WINTER folder, only beside it, only as a slot, none at all.
  const std::string root = MakeSquadFolder(
      "arena-icons", Header(",IconID") + Line("FOOT,A,1,ALPHA,5", ",snowy") + Line("FOOT,B,2,ALPHA,5", ",plain") +
                         Line("FOOT,C,3,ALPHA,5", ",slotonly") + Line("FOOT,D,4,ALPHA,5", ",gone"));
  for (const char* file : {"WINTER/SNOWY.TGA", "WINTER/SNOWY_SLOT.TGA", "SNOWY.TGA", "PLAIN.TGA", "PLAIN_SLOT.TGA",
                           "SLOTONLY_SLOT.TGA"})
    testsupport::WriteFileBytes(root + "/DATA/UI/TEXTURES/ICONS/" + file, "x");
  // Variants are numbered from the folders of unit textures, not from the icon folders. Without
  // this empty folder WINTER would have no number, even though its icons exist.
  std::filesystem::create_directories(root + "/" + UNIT_TEXTURE_FOLDER + "/WINTER");
  ScopedFolder folder(root);
  CSideArena arena(nullptr);
  CSquadAppearance looks;
  looks.ScanUnitTextures("");
  ASSERT_EQ(looks.FindFolder("WINTER"), 1);
  RecordingWorldAssets assets;

  struct Case {
    const char* what;
    // One number for each template: 0 is the plain folder and 1 is WINTER, as the assertion above
    // makes sure.
    std::uint8_t variants[4];
    const char* icons[4][2];   // icon, slot icon; null: no picture
  } cases[] = {
      {"the map gives no variant",
       {0, 0, 0, 0},
       {{"ICONS/SNOWY.TGA", nullptr},
        {"ICONS/PLAIN.TGA", "ICONS/PLAIN_SLOT.TGA"},
        {nullptr, "ICONS/SLOTONLY_SLOT.TGA"},
        {nullptr, nullptr}}},
      {"every template in WINTER",
       {1, 1, 1, 1},
       {{"ICONS/WINTER/SNOWY.TGA", "ICONS/WINTER/SNOWY_SLOT.TGA"},
        {"ICONS/PLAIN.TGA", "ICONS/PLAIN_SLOT.TGA"},
        {nullptr, "ICONS/SLOTONLY_SLOT.TGA"},
        {nullptr, nullptr}}},
      {"a variant no folder has",
       {9, 0, 0, 0},
       {{"ICONS/SNOWY.TGA", nullptr},
        {"ICONS/PLAIN.TGA", "ICONS/PLAIN_SLOT.TGA"},
        {nullptr, "ICONS/SLOTONLY_SLOT.TGA"},
        {nullptr, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same arena is used for every case, so each call must also replace or clear what the one
    // before left. After the WINTER case, template 0 has to lose its slot icon again.
    arena.LoadSideIcons(c.variants, 4, looks);
    for (std::uint32_t t = 0; t < 4; ++t) {
      const CSquadTemplate& squad = arena.GetSquadTemplate(t);
      const std::uint32_t got[2] = {squad.mIcon, squad.mSlotIcon};
      for (int slot = 0; slot < 2; ++slot) {
        const char* want = c.icons[t][slot];
        // A handle of 0 means no picture. A path that was never loaded makes at() throw, so a
        // picture that was skipped cannot pass unnoticed.
        EXPECT_EQ(got[slot], want ? assets.handles.at(std::string("DATA/UI/TEXTURES/") + want) : 0u)
            << "template " << t << (slot ? " slot" : " icon");
      }
    }
  }
  // Pictures of squads stay loaded for the whole battle.
  for (const bool keep : assets.kept) EXPECT_TRUE(keep);
  // Without the map's table every template takes the plain folder's pictures.
  arena.LoadSideIcons(nullptr, 0, looks);
  EXPECT_EQ(arena.GetSquadTemplate(0).mIcon, assets.handles.at("DATA/UI/TEXTURES/ICONS/SNOWY.TGA"));
}

TEST_F(SideArenaTest, FindRandomSquadFallsBackToTheDearestBelowTheMinimum) {
  auto arena = Load(Header(",Role,FromDate") + Line("FOOT,CHEAP,1,ALPHA,20", ",0,Jan-61") +
                    Line("FOOT,MIDDLE,2,ALPHA,40", ",0,Jan-61") + Line("FOOT,PRICEY,3,ALPHA,90", ",1,") +
                    Line("FOOT,ENEMY,4,BRAVO,45", ",0,Jan-61") + Line("WHEELS,TRUCK,5,ALPHA,45", ",0,Jan-61"));
  int draws = 0;
  // Stands in for the random source and counts its uses, so the test can hold the number of draws
  // fixed.
  auto draw = [&draws] { return static_cast<std::uint32_t>(++draws); };
  // No foot squad of ALPHA costs 50 to 80, so the dearest one below 50 is taken: MIDDLE at 40.
  // TRUCK and ENEMY at 45 are nearer but have the wrong type and the wrong side.
  EXPECT_STREQ(arena->FindRandomSquad(0, "foot", 50, 80, nullptr, 0, draw), "MIDDLE");
  EXPECT_EQ(draws, 1);
  EXPECT_STREQ(arena->FindRandomSquad(1, "FOOT", 0, 100, nullptr, 0, draw), "ENEMY");
  EXPECT_EQ(arena->FindRandomSquad(0, "BOATS", 0, 100, nullptr, 0, draw), nullptr);
  // Nothing can lie below a minimum of 0, so there is nothing to fall back to and the result is
  // null.
  EXPECT_EQ(arena->FindRandomSquad(0, "FOOT", 0, 10, nullptr, 0, draw), nullptr);
  EXPECT_EQ(draws, 2);   // no candidate, no draw

  std::uint32_t candidates[100];
  EXPECT_EQ(arena->FindRandomSquadCandidates(0, "FOOT", 0, 100, nullptr, 0, candidates), 3u);
  // An attribute that does not exist is passed over and does not rule out every squad. Only Role =
  // 1 decides, which leaves PRICEY at index 2.
  const TSquadCriterion role[] = {{"ROLE", 1, 0}, {"NOSUCH", 5, 0}};
  ASSERT_EQ(arena->FindRandomSquadCandidates(0, "FOOT", 0, 100, role, 2, candidates), 1u);
  EXPECT_EQ(candidates[0], 2u);
  // 99..102 also take an unset date; 101 is "greater than".
  const TSquadCriterion after[] = {{"FROMDATE", 800, 101}};
  ASSERT_EQ(arena->FindRandomSquadCandidates(0, "FOOT", 0, 100, after, 1, candidates), 1u);
  EXPECT_EQ(candidates[0], 2u);
  // Under 99 the same 800 lets the dates of 732 through as well as the unset one, hence all three.
  const TSquadCriterion before[] = {{"FROMDATE", 800, 99}};
  EXPECT_EQ(arena->FindRandomSquadCandidates(0, "FOOT", 0, 100, before, 1, candidates), 3u);
}

// Every query gives what a walk of the names in order, ignoring the case of a..z, gives: the
// first equal name, or -1. The table is filled to the last name so that names crowd together.
TEST_F(SideArenaTest, AttributeNamesAreFoundAsAWalkInOrderFindsThem) {
  auto arena = Load(Header(",Morale") + Line("FOOT,A,1,ALPHA,5", ",50"));
  // The two names with high bytes differ only in bit 0x20 there, 0xE1 against 0xC1. Folding case
  // by that bit alone would wrongly join them.
  const char* added[] = {
      "morale",                            // the file's MORALE comes first
      "",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",   // the longest a name can be
      "abcdefghijklmnopqrstuvwxyz0123",
      "\xE1\xE2z",                          // bytes a..z folding leaves alone
      "\xC1\xC2Z",
      "Seen_Enemy",
      "SEEN_ENEMY",
  };
  const auto firstAdded = static_cast<std::int32_t>(arena->mNumAttribs);
  std::int32_t seenEnemy = -1;
  for (const char* name : added) {
    const std::int32_t index = arena->AddAttrib(name);
    ASSERT_GE(index, 0) << name;
    if (seenEnemy < 0 && std::string(name) == "Seen_Enemy") seenEnemy = index;
  }
  for (std::uint32_t n = 0; arena->mNumAttribs < MAX_VALUE_ATTRIBS; ++n)
    ASSERT_GE(arena->AddAttrib(("Attr" + std::to_string(n * 7919u)).c_str()), 0);
  EXPECT_EQ(arena->AddAttrib("OneTooMany"), -1);

  // The plain search the index is measured against. It reads the name table directly, so it stays
  // right whatever state the index is in.
  auto walk = [&](const char* name) {
    for (std::uint32_t i = 0; i < arena->mNumAttribs; ++i)
      if (KernelStricmp(arena->mAttribNames[i], name) == 0) return static_cast<std::int32_t>(i);
    return -1;
  };
  auto expectAsTheWalk = [&](const char* when) {
    std::uint32_t found = 0;
    for (std::uint32_t i = 0; i < arena->mNumAttribs; ++i) {
      std::string name = arena->mAttribNames[i];
      std::string lower = name, upper = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The first three forms must be found, while the longer, halved and prefixed ones mostly
      // miss. Misses matter too, since a search of a crowded table has to know where to stop.
      const std::string queries[] = {name, lower, upper, name + "x", name.substr(0, name.size() / 2),
                                     std::string(1, '_') + name};
      for (const std::string& q : queries) {
        EXPECT_EQ(arena->FindAttrib(q.c_str()), walk(q.c_str())) << when << ": " << q;
        found += walk(q.c_str()) >= 0;
      }
    }
    // Each name counts at least three times, once for each of its spellings. Without this a table
    // that finds nothing would agree with a walk that finds nothing.
    EXPECT_GE(found, arena->mNumAttribs * 3) << when;
    EXPECT_EQ(arena->FindAttrib("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), -1) << when;   // a character too long
    EXPECT_EQ(arena->FindAttrib("nothing of the kind"), -1) << when;
  };
  expectAsTheWalk("added one by one");
  EXPECT_EQ(arena->FindAttrib("SEEN_ENEMY"), seenEnemy);
  EXPECT_LT(arena->FindAttrib("MORALE"), firstAdded);
  EXPECT_EQ(arena->FindAttrib("\xC1\xC2z"), walk("\xC1\xC2Z"));
  EXPECT_NE(arena->FindAttrib("\xE1\xE2Z"), arena->FindAttrib("\xC1\xC2Z"));

  // A save's names replace the table whole, in another order.
  std::string dir = testsupport::MakeTempDir("attribindex");
  std::string path = dir + "/SAVE.TXT";
  // Changes the table behind the index's back, so no lookup is made in this arena again: it is
  // only saved, and the loading arena has to build its index from the names it reads.
  std::swap(arena->mAttribNames[0], arena->mAttribNames[arena->mNumAttribs - 1]);
  std::swap(arena->mAttribNames[3], arena->mAttribNames[arena->mNumAttribs / 2]);
  arena->mNumAttribs -= 3;
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  arena->SaveSideData(f);
  std::fclose(f);
  auto fresh = Load(Header(",Morale") + Line("FOOT,A,1,ALPHA,5", ",50"));
  std::string saved = testsupport::ReadFileBytes(path);
  CParserFile file(saved.data(), saved.size(), false, nullptr, PARSER_ERRORS_RETURN);
  ASSERT_TRUE(fresh->LoadSideData(file));
  // The two lambdas hold the pointer by reference, so from here on they test the arena that was
  // loaded.
  arena = std::move(fresh);
  expectAsTheWalk("loaded from a save");
  // The save held three names fewer than the maximum, so the next one goes right behind them.
  EXPECT_EQ(arena->AddAttrib("Late"), static_cast<std::int32_t>(MAX_VALUE_ATTRIBS) - 3);
  EXPECT_EQ(arena->FindAttrib("LATE"), static_cast<std::int32_t>(MAX_VALUE_ATTRIBS) - 3);
  expectAsTheWalk("added after the load");
}

TEST_F(SideArenaTest, SideDataRoundTripsAndRefusesDamagedChunks) {
  auto arena = Load(Header(",Morale,WPN1[2]") + Line("FOOT,A,1,ALPHA,5", ",50,3"));
  std::string dir = testsupport::MakeTempDir("sidedata");
  std::string path = dir + "/SAVE.TXT";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  arena->SaveSideData(f);
  std::fclose(f);
  std::string saved = testsupport::ReadFileBytes(path);
  const std::uint32_t attribs = arena->mNumAttribs;

  // Names of the save replace those of the files.
  std::snprintf(arena->mAttribNames[0], ATTRIB_NAME_SIZE, "CHANGED");
  arena->mNumAttribs = 3;
  arena->mNumArrays = 0;
  CParserFile good(saved.data(), saved.size(), false, nullptr, PARSER_ERRORS_RETURN);
  ASSERT_TRUE(arena->LoadSideData(good));
  EXPECT_EQ(arena->mNumAttribs, attribs);
  EXPECT_EQ(arena->mNumArrays, 1u);
  EXPECT_STREQ(arena->mAttribNames[0], "SPEED");
  // WPN1[2] went to the arrays and not to the values, and one more name follows Morale in the
  // table.
  EXPECT_EQ(arena->FindAttrib("morale"), static_cast<std::int32_t>(attribs) - 2);
  EXPECT_EQ(arena->FindAttribArray("wpn1"), 0);

  // The counts AVC and AAC stand at the end of the chunk, so cutting there keeps the names and
  // drops the counts. At most 128 value names and 16 arrays are accepted.
  const std::string bad[] = {
      saved.substr(0, saved.find("AVC")),                                       // counts missing
      saved.substr(0, saved.find("AVC")) + "AVC 129\nAAC 1\n",                  // too many names
      saved.substr(0, saved.find("AVC")) + "AVC 4\nAAC 17\n",
      saved.substr(saved.find("AA ")),                                          // names missing
      "[OTHER]\nX 1\n",
  };
  for (const std::string& text : bad) {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    EXPECT_FALSE(arena->LoadSideData(file));
    // A refused chunk must leave the count from the good load in place.
    EXPECT_EQ(arena->mNumAttribs, attribs);
  }

  // Names from another player's file are always terminated.
  std::string longNames = "[SIDEDATA]\n";
  for (int line = 0; line < 33; ++line) {
    longNames += "AV ";
    // Each byte is two characters, low half first: '1' is 1 and '>' is 14. The 32 lines of 127
    // bytes and a last one of 32 make 4096, the whole table of 128 names of 32 bytes, without a
    // single zero.
    for (int b = 0; b < (line < 32 ? 127 : 4096 - 32 * 127); ++b) longNames += "1>";   // byte 0xE1
    longNames += "\n";
  }
  longNames += saved.substr(saved.find("AA "));
  CParserFile unterminated(longNames.data(), longNames.size(), false, nullptr, PARSER_ERRORS_RETURN);
  ASSERT_TRUE(arena->LoadSideData(unterminated));
  // The last byte of the name is forced to zero, which leaves 31 characters.
  EXPECT_EQ(std::string(arena->mAttribNames[5]).size(), ATTRIB_NAME_SIZE - 1);
}

TEST_F(SideArenaTest, TheGamesOwnSquadsSidesAndUnitFilesLoad) {
  ScopedFolder folder(RealDataFolder());
  // Replaces the small terrain table from SetUp. It has to come after the change of folder and
  // before the arena reads the real squads.
  LoadTerrainTypes(nullptr);
  CSideArena arena(nullptr);
  EXPECT_EQ(arena.GetSideCount(), 2u);
  EXPECT_EQ(arena.FindSide("KESSIA"), 1);
  EXPECT_EQ(arena.mNumSquadTemplates, 13u);
  std::int32_t tank = arena.FindSquadTemplate("KS_HVTANK");
  ASSERT_GE(tank, 0);
  const CSquadTemplate& t = arena.GetSquadTemplate(static_cast<std::uint32_t>(tank));
  EXPECT_EQ(t.mMadeBy, 2u);
  EXPECT_STREQ(arena.GetSquadTypeName(t.mSquadType), "TRACKED");
  EXPECT_EQ(t.mArrays[arena.FindAttribArray("ARMOUR")][0], 18);
  EXPECT_EQ(t.mAttribs[arena.FindAttrib("FromDate")], 61 * 12);
  EXPECT_EQ(t.mAttribs[arena.FindAttrib("ToDate")], -1);
  for (std::uint32_t i = 0; i < arena.mNumSquadTemplates; ++i) {
    std::int32_t frames[MAX_UNIT_ANIMS][3] = {};
    // Goes through every template, so a missing or bad animation file of any unit shows up here.
    // The frame counts also come back through the array.
    arena.LoadUnitAnimFile(i, frames);
    const CSquadTemplate& s = arena.GetSquadTemplate(i);
    EXPECT_GE(s.mAnimCount, 4) << arena.GetSquadTemplateName(i);
    EXPECT_EQ(frames[0][0], s.mAnims[0].frameCount);
  }
  const CSquadTemplate& rifles = arena.GetSquadTemplate(static_cast<std::uint32_t>(arena.FindSquadTemplate("VR_RIFLES")));
  ASSERT_EQ(rifles.mAnimCount, 8);
  EXPECT_STREQ(rifles.mAnims[3].name, "MOVE02");
  EXPECT_EQ(rifles.mAnims[3].situation, 0x21);
  EXPECT_EQ(rifles.mAnims[2].family, 0x31);   // MOVE01 shares the family of the wading MOVE02
  EXPECT_EQ(rifles.mAnims[2].flags, ANIM_FLAG_MOVE);
  EXPECT_EQ(rifles.mAnims[5].flags, ANIM_FLAG_DIE);
}

}  // namespace
