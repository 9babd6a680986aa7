/*
 * Tests how campaign files are read when a folder may hold a CAMPAIGN.REZ archive next to its
 * loose files. The fixture writes a small folder, packs it if the test asks, and lets tests damage
 * the archive's bytes before a CCampaignAccess is constructed, which is when the header and
 * directory are checked. LoadFileData answers from the archive alone, while OpenParserFile falls
 * back to the disk, so comparing the two tells where contents came from. Warnings are looked for
 * in the log text added since a remembered length.
 */
#include "data/CampaignAccess.h"
#include "data/CampaignRez.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"
#include "DataTestSupport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "tools/files/CampaignRezPacker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using datatest::LogText;

// Fixes the directory layout: the name comes first, the offset is at byte 260, the stored size at
// 264, the uncompressed size at 268, and the unused bytes run from 272 to 303. The numbers have
// differing bytes, so a wrong byte order would show.
TEST(CampaignRezEntryTest, TheDirectoryEntryKeepsItsBytesAtFixedOffsets) {
  TCampaignRezEntry entry = {};
  std::snprintf(entry.mName, sizeof entry.mName, "SCENARIOS/HILL.RKM");
  entry.mOffset = 0x01020304;
  entry.mStoredSize = 0x0A0B0C0D;
  entry.mUncompressedSize = 0xFFEE;
  entry.mUnused[31] = 0x5A;
  uint8_t bytes[CAMPAIGN_REZ_ENTRY_SIZE];
  CampaignRezWriteEntry(entry, bytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "SCENARIOS/HILL.RKM");
  EXPECT_EQ(KernelReadLE32(bytes + 260), 0x01020304u);
  EXPECT_EQ(KernelReadLE32(bytes + 264), 0x0A0B0C0Du);
  EXPECT_EQ(KernelReadLE32(bytes + 268), 0xFFEEu);
  EXPECT_EQ(bytes[303], 0x5A);
  // A name that fills its field is cut to end inside it on reading.
  std::memset(bytes, 'N', CAMPAIGN_REZ_NAME_SIZE);
  // The memset overwrote the name's terminator. Reading must put one in the last place of the
  // field and leave the neighbouring fields as they were.
  TCampaignRezEntry back;
  CampaignRezReadEntry(bytes, back);
  EXPECT_EQ(std::strlen(back.mName), CAMPAIGN_REZ_NAME_SIZE - 1);
  EXPECT_EQ(back.mOffset, 0x01020304u);
  EXPECT_EQ(back.mUnused[31], 0x5A);
}

// Has CRLF line ends, a comment line and a line with a [[WIN]] prefix, so the byte comparison and
// the parse comparison both cover more than plain sections.
const char kUnits[] =
    "// units of the campaign\r\n"
    "[RIFLES]\r\nCOST 10\r\nNAME Rifle squad\r\n[[WIN]] NAME Rifles\r\n"
    "[MG]\r\nCOST 25\r\n";

// The lines of a parsed file as text, to compare two parses.
std::string Dump(CParserFile& file) {
  std::string out;
  auto dumpChunk = [&](CParserChunk* c) {
    out += std::string("[") + c->GetName() + "]\n";
    const char* data;
    // The key counts up from 0 and the loop ends at the first one without data, so FindLineByKey
    // is asked just for lines known to exist.
    for (uint32_t i = 0; c->GetDataByKey(i, data); ++i) out += std::string(c->FindLineByKey(i)->mTag) + "=" + data + "\n";
  };
  // Lines ahead of the first section header belong to the default chunk, which is dumped
  // separately so that they take part in the comparison.
  dumpChunk(file.GetDefaultChunk());
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) dumpChunk(file.GetChunk(int32_t(i)));
  return out;
}

// Provides a campaign folder with a normal file, one with mixed-case names in a subfolder and one
// of no length. No archive exists until Pack or WriteArchive is called, and either must come
// before the access object is constructed.
class CampaignAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("campaign") + "/CAMPAIGNS/FIRST";
    testsupport::WriteFileBytes(dir_ + "/UNITS.TXT", kUnits);
    testsupport::WriteFileBytes(dir_ + "/Scenarios/Map1.txt", "SIZE 32\n");
    testsupport::WriteFileBytes(dir_ + "/EMPTY.TXT", "");
  }
  // Packs the folder into an archive inside that same folder and returns its bytes, so a test can
  // alter them and put them back with WriteArchive.
  std::string Pack() {
    std::string error;
    EXPECT_TRUE(PackCampaignFolder(dir_.c_str(), (dir_ + "/CAMPAIGN.REZ").c_str(), error)) << error;
    return testsupport::ReadFileBytes(dir_ + "/CAMPAIGN.REZ");
  }
  void WriteArchive(const std::string& bytes) { testsupport::WriteFileBytes(dir_ + "/CAMPAIGN.REZ", bytes); }
  // Unscrambles entry i, lets `edit` change it, scrambles it back.
  template <typename Edit>
  void EditEntry(std::string& archive, uint32_t i, Edit edit) {
    uint8_t bytes[CAMPAIGN_REZ_ENTRY_SIZE];
    // The directory follows the header directly, with entries of fixed size. The index is not
    // checked, so it must be below the archive's entry count.
    size_t at = CAMPAIGN_REZ_HEADER_SIZE + size_t(i) * CAMPAIGN_REZ_ENTRY_SIZE;
    std::memcpy(bytes, archive.data() + at, sizeof bytes);
    // Scrambling is its own inverse, so the same call reveals the entry here and hides it again
    // after the edit.
    CampaignRezScrambleEntry(bytes);
    edit(bytes);
    CampaignRezScrambleEntry(bytes);
    std::memcpy(archive.data() + at, bytes, sizeof bytes);
  }
  std::string Load(CCampaignAccess& access, const std::string& path) {
    std::unique_ptr<char[]> data;
    // No file in these tests is 77 bytes long, so a size the call failed to set would not pass for
    // a real one.
    uint32_t size = 77;
    access.LoadFileData(path.c_str(), &data, &size, 1);
    // A null buffer means the archive has no such file. An empty file gives a buffer of size 0 and
    // the result "", so the two cases stay distinct.
    if (!data) return "<absent>";
    // The buffer has a terminating zero one place past the reported size.
    EXPECT_EQ(data[size], 0);
    return std::string(data.get(), size);
  }

  std::string dir_;
};

TEST_F(CampaignAccessTest, WithoutArchiveEverythingComesFromDisk) {
  CCampaignAccess access(dir_.c_str());
  EXPECT_FALSE(access.IsOpen());
  // The file is on disk, yet without an archive LoadFileData does not look there.
  EXPECT_EQ(Load(access, dir_ + "/UNITS.TXT"), "<absent>");
  // The lower-case path finds UNITS.TXT, so letter case is ignored for loose files too.
  auto file = access.OpenParserFile((dir_ + "/units.txt").c_str(), true, false);
  int32_t cost = 0;
  EXPECT_TRUE(file->FindChunk("MG")->GetValue("COST", cost));
  EXPECT_EQ(cost, 25);
  EXPECT_FATAL(access.OpenParserFile((dir_ + "/NONE.TXT").c_str(), true, false),
               "Could not open file " + dir_ + "/NONE.TXT to parse");
}

TEST_F(CampaignAccessTest, ArchiveServesFilesWhateverTheirCaseAndParsesLikeTheLooseFile) {
  Pack();
  CCampaignAccess access(dir_.c_str());
  ASSERT_TRUE(access.IsOpen());
  EXPECT_EQ(Load(access, dir_ + "/units.TXT"), kUnits);
  EXPECT_EQ(Load(access, dir_ + "/SCENARIOS/MAP1.TXT"), "SIZE 32\n");
  EXPECT_EQ(Load(access, dir_ + "/empty.txt"), "");
  EXPECT_EQ(Load(access, dir_ + "/CAMPAIGN.REZ"), "<absent>");

  // Must be parsed before the loose file is overwritten, as it is the reference for the archive's
  // copy.
  auto loose = std::make_unique<CParserFile>((dir_ + "/UNITS.TXT").c_str(), true, true);
  // Change the loose file so that only the archive can give the old content.
  testsupport::WriteFileBytes(dir_ + "/UNITS.TXT", "[OTHER]\n");
  auto packed = access.OpenParserFile((dir_ + "/Units.txt").c_str(), true, true);
  EXPECT_EQ(Dump(*packed), Dump(*loose));
  EXPECT_EQ(packed->GetCRC(), loose->GetCRC());
  EXPECT_NE(packed->FindChunk("RIFLES"), nullptr);

  // A file the archive does not hold comes from disk.
  testsupport::WriteFileBytes(dir_ + "/LATE.TXT", "X 1\n");
  auto late = access.OpenParserFile((dir_ + "/LATE.TXT").c_str(), true, false);
  EXPECT_EQ(late->GetDefaultChunk()->GetLineCount(), 1u);
}

TEST_F(CampaignAccessTest, PathsOutsideTheFolderAreNeverLookedUp) {
  Pack();
  // This path begins with the same characters as dir_, FIRSTX against FIRST, so comparing prefixes
  // without looking for a separator would take it for a file of the campaign.
  testsupport::WriteFileBytes(dir_ + "X/UNITS.TXT", "[SIBLING]\n");
  CCampaignAccess access(dir_.c_str());
  EXPECT_EQ(Load(access, dir_ + "X/UNITS.TXT"), "<absent>");
  EXPECT_EQ(Load(access, "UNITS.TXT"), "<absent>");
  auto sibling = access.OpenParserFile((dir_ + "X/UNITS.TXT").c_str(), true, false);
  EXPECT_NE(sibling->FindChunk("SIBLING"), nullptr);
  // The path leaves the folder and comes back, and it is still found, so ".." steps are resolved
  // before the folder is compared.
  EXPECT_EQ(Load(access, dir_ + "/../FIRST/UNITS.TXT"), kUnits);
}

TEST_F(CampaignAccessTest, DamagedHeaderRefusesTheArchive) {
  std::string good = Pack();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string sizeOff = good, magic = good, count = good, cut = good.substr(0, 100);
  // Bytes 124 to 127 hold the size of the whole archive, and being off by one is enough for a
  // refusal. The cut copy of 100 bytes ends before this field.
  KernelWriteLE32(reinterpret_cast<uint8_t*>(sizeOff.data()) + 124, uint32_t(good.size() + 1));
  magic[0] ^= 1;
  // Bytes 4 to 7 are the entry count. 0x00FFFFFF is 16,777,215 entries, a directory far larger
  // than the archive.
  KernelWriteLE32(reinterpret_cast<uint8_t*>(count.data()) + 4, 0x00FFFFFFu);
  for (const Case& k : {Case{"size", sizeOff}, Case{"magic", magic}, Case{"count", count}, Case{"cut", cut}}) {
    SCOPED_TRACE(k.what);
    WriteArchive(k.bytes);
    // The log keeps growing through the loop, so the search starts at its old length; otherwise
    // the warning of an earlier case would satisfy a later one.
    std::string before = LogText();
    CCampaignAccess access(dir_.c_str());
    EXPECT_FALSE(access.IsOpen());
    EXPECT_NE(LogText().find("WARNING: Failed to validate the campaign rez: " + dir_ + "/CAMPAIGN.REZ\n", before.size()),
              std::string::npos);
    // A refused archive does not make the campaign unreadable: the loose file is used instead.
    auto file = access.OpenParserFile((dir_ + "/UNITS.TXT").c_str(), true, false);
    EXPECT_NE(file->FindChunk("RIFLES"), nullptr);
  }
}

TEST_F(CampaignAccessTest, DamagedEntriesAreAbsentWithAWarning) {
  std::string archive = Pack();
  // Listing order: EMPTY.TXT, Scenarios/Map1.txt, UNITS.TXT.
  EditEntry(archive, 0, [](uint8_t* e) { std::memset(e, 'A', CAMPAIGN_REZ_NAME_SIZE); });
  // The offset is 256 bytes short of 4 GiB. Added in 32 bits to the start of the data, which lies
  // past 1,000, it would wrap to a small position inside the file.
  EditEntry(archive, 1, [](uint8_t* e) { KernelWriteLE32(e + 260, 0xFFFFFF00u); });
  uint32_t unitsOffset = 0, unitsStored = 0;
  // Changes nothing; it reads the offset and stored size needed to find the blob of UNITS.TXT.
  EditEntry(archive, 2, [&](uint8_t* e) {
    unitsOffset = KernelReadLE32(e + 260);
    unitsStored = KernelReadLE32(e + 264);
  });
  // Offsets in the entries count from the end of the three-entry directory, not from the start of
  // the archive.
  size_t dataStart = CAMPAIGN_REZ_HEADER_SIZE + 3 * CAMPAIGN_REZ_ENTRY_SIZE;
  archive[dataStart + unitsOffset + unitsStored - 3] ^= 0x5A;  // inside the stream's checksum
  WriteArchive(archive);

  std::string before = LogText();
  CCampaignAccess access(dir_.c_str());
  ASSERT_TRUE(access.IsOpen());
  EXPECT_NE(LogText().find("Damaged entry Scenarios/Map1.txt", before.size()), std::string::npos);
  // The unterminated name is cut inside its field: comparing it reads nothing past it
  // (the sanitizer build checks), and it matches no real path.
  EXPECT_EQ(Load(access, dir_ + "/AAAA"), "<absent>");
  EXPECT_EQ(Load(access, dir_ + "/EMPTY.TXT"), "<absent>");
  EXPECT_EQ(Load(access, dir_ + "/SCENARIOS/MAP1.TXT"), "<absent>");
  EXPECT_EQ(Load(access, dir_ + "/UNITS.TXT"), "<absent>");
  // Looked for after the load, because a wrong checksum comes to light when the data is inflated.
  // The bad offset above was already reported at opening.
  EXPECT_NE(LogText().find("Damaged entry UNITS.TXT", before.size()), std::string::npos);
  // Absent entries fall back to the loose files.
  auto file = access.OpenParserFile((dir_ + "/UNITS.TXT").c_str(), true, false);
  EXPECT_NE(file->FindChunk("MG"), nullptr);
}

TEST_F(CampaignAccessTest, SizesNoStoredBlobCanHoldAreRefusedAtOpening) {
  std::string archive = Pack();
  // UNITS.TXT (entry 2) and its blob both claim 64 MiB: more than its few stored bytes can hold.
  uint32_t offset = 0;
  EditEntry(archive, 2, [&](uint8_t* e) {
    offset = KernelReadLE32(e + 260);
    KernelWriteLE32(e + 268, 64u << 20);
  });
  size_t dataStart = CAMPAIGN_REZ_HEADER_SIZE + 3 * CAMPAIGN_REZ_ENTRY_SIZE;
  // The blob's own size field is changed to match the entry, so the refusal can't come from the
  // two disagreeing. 64 MiB is 67,108,864 bytes, while the real file has 99.
  KernelWriteLE32(reinterpret_cast<uint8_t*>(archive.data()) + dataStart + offset, 64u << 20);
  WriteArchive(archive);

  std::string before = LogText();
  CCampaignAccess access(dir_.c_str());
  ASSERT_TRUE(access.IsOpen());
  // The warning is there before any file is loaded, so the claimed size is judged against the
  // stored size without allocating or inflating.
  EXPECT_NE(LogText().find("Damaged entry UNITS.TXT", before.size()), std::string::npos);
  EXPECT_EQ(Load(access, dir_ + "/UNITS.TXT"), "<absent>");
  // One refused entry does not affect the others in the same archive.
  EXPECT_EQ(Load(access, dir_ + "/SCENARIOS/MAP1.TXT"), "SIZE 32\n");
}

TEST_F(CampaignAccessTest, NullOutputsAreFatal) {
  CCampaignAccess access(dir_.c_str());
  std::unique_ptr<char[]> data;
  uint32_t size = 0;
  // No archive was packed here, so each output pointer is checked even when there is nothing to
  // search.
  EXPECT_FATAL(access.LoadFileData("X", nullptr, &size, 0), "data && \"LoadFileData\"");
  EXPECT_FATAL(access.LoadFileData("X", &data, nullptr, 0), "size && \"LoadFileData\"");
}

}  // namespace
