/*
 * Tests campaign packages from end to end: building one from a folder, checking its header,
 * unpacking or staging it, removing a folder tree and creating campaign folders. Package images
 * are either built from real files or put together in memory from name and blob pairs, sometimes
 * damaged byte by byte, and then given to a manager. Results are judged by the returned status and
 * by listing and reading what is on disk. Staging has an order: StagePackage writes temporary
 * files, PlaceStagedFiles moves them to their names, and a manager destroyed in between leaves
 * nothing behind.
 */
#include "data/CampPackageManager.h"

#include "DataTestSupport.h"
#include "data/PackageProgress.h"
#include "data/StringStore.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/ZlibRes.h"
#include "platform/os/OsAtomicFile.h"
#include "support/PackageImage.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Reads the little-endian 32-bit word at byte index * 4, so word 4 is bytes 16 to 19. There is no
// bounds check: the image must hold at least index * 4 + 4 bytes.
uint32_t Word(const std::string& image, int index) {
  return KernelReadLE32(reinterpret_cast<const uint8_t*>(image.data()) + index * 4);
}

// The stored form of a file's bytes. Its first four bytes are the little-endian uncompressed size,
// which the tests below overwrite to make a blob lie about itself.
std::string Blob(const std::string& bytes) { return testsupport::PackageBlob(bytes); }
// The second string of each pair goes in as the entry's stored data, so callers wrap contents in
// Blob; a bare "" makes an entry of no length, which is not the same as an empty file.
std::string Package(const std::vector<std::pair<std::string, std::string>>& entries) {
  return testsupport::PackageImage(entries);
}

// Lists files and folders below root by relative path, a folder with a trailing slash, so one
// comparison catches both missing and stray items.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    files.push_back(fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : ""));
  }
  // Directory iteration has no defined order, so without the sort the comparisons with fixed lists
  // would depend on the file system.
  std::sort(files.begin(), files.end());
  return files;
}

// Gives each test its own temporary folder. The target exists from the start, while the source
// folder is left for the test to make; a built package lands beside it as source_ + ".CPF".
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("packages");
    source_ = dir_ + "/Mine";
    target_ = dir_ + "/OUT";
    fs::create_directories(target_);
  }
  // Uses a new manager for each call, so no state from an earlier unpack can affect the status. A
  // wrong status is recorded but does not end the test, and the checks on the disk still run.
  std::string Unpack(const std::string& image, uint32_t expectedStatus) {
    CCampPackageManager manager;
    EXPECT_EQ(manager.UnpackPackage(target_.c_str(), image.data(), image.size()), expectedStatus);
    return target_;
  }
  std::string dir_, source_, target_;
};

TEST_F(PackageTest, BuiltPackageValidatesAndUnpacksToIdenticalBytes) {
  std::string big(100000, 'x');
  // Every seventh byte becomes the low eight bits of its index, for example 7 at index 7 and 3 at
  // index 259, so misplaced or repeated blocks would show in the comparison.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = char(i);
  WriteFileBytes(source_ + "/Campaign.txt", "CARRYOVER\n");
  WriteFileBytes(source_ + "/Scenarios/Map1.rkm", big);
  WriteFileBytes(source_ + "/Scenarios/Empty.txt", "");
  CCampPackageManager manager;
  EXPECT_EQ(manager.BuildPackage(source_.c_str(), 1234), 0u);
  std::string image = ReadFileBytes(source_ + ".CPF");
  // Must stop the test here, because Word would read past the end of an image shorter than the
  // 32-byte header.
  ASSERT_GE(image.size(), 32u);
  EXPECT_EQ(Word(image, 0), RK_CONTENT_MAGIC);
  EXPECT_EQ(Word(image, 2), 0u);
  // The header stores the size of what follows it, without its own 32 bytes.
  EXPECT_EQ(Word(image, 3), image.size() - 32);
  // Three files count as three entries, the empty one included; the Scenarios folder has no entry
  // of its own.
  EXPECT_EQ(Word(image, 4), 3u);
  EXPECT_EQ(Word(image, 5), 1234u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(image.data(), image.size()), 0u);
  // Names are stored as found on disk.
  EXPECT_NE(image.find("Scenarios/Map1.rkm"), std::string::npos);

  Unpack(image, 0);
  // Unpacking turns names to upper case, folders too. EMPTY.TXT is there because the builder
  // stores an empty file as a blob that inflates to nothing, whereas an entry of no length would
  // be skipped.
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"CAMPAIGN.TXT", "SCENARIOS/", "SCENARIOS/EMPTY.TXT", "SCENARIOS/MAP1.RKM"}));
  EXPECT_EQ(ReadFileBytes(target_ + "/CAMPAIGN.TXT"), "CARRYOVER\n");
  EXPECT_EQ(ReadFileBytes(target_ + "/SCENARIOS/MAP1.RKM"), big);
  EXPECT_EQ(ReadFileBytes(target_ + "/SCENARIOS/EMPTY.TXT"), "");

  // Unpacking again replaces the files, read-only ones included.
  fs::permissions(target_ + "/CAMPAIGN.TXT", fs::perms::owner_read);
  // Emptying the source file makes the second package differ from the first, so old contents in
  // the target would reveal that the read-only file was not replaced.
  WriteFileBytes(source_ + "/Campaign.txt", "");
  ASSERT_EQ(manager.BuildPackage(source_.c_str(), 0), 0u);
  Unpack(ReadFileBytes(source_ + ".CPF"), 0);
  EXPECT_EQ(ReadFileBytes(target_ + "/CAMPAIGN.TXT"), "");
}

TEST_F(PackageTest, EmptyFolderWritesNoPackage) {
  fs::create_directories(source_ + "/EMPTY_SUB");
  CCampPackageManager manager;
  EXPECT_EQ(manager.BuildPackage(source_.c_str(), 0), 0u);
  EXPECT_FALSE(fs::exists(source_ + ".CPF"));
}

// The answer is a set of bits: 2 for a wrong magic and 4 for a size that disagrees with the
// header, so an image with both faults gives 6. A null pointer or fewer than 32 bytes gives 1, as
// there is no header to look at.
TEST_F(PackageTest, ValidateHeaderAnswers) {
  std::string good = Package({{"A.TXT", Blob("a")}});
  // One byte less is enough for the size check, since the header's word 3 must equal the image
  // size minus 32 exactly.
  std::string cut = good.substr(0, good.size() - 1);
  std::string magic = good;
  magic[0] ^= 1;
  std::string both = cut;
  both[0] ^= 1;
  EXPECT_EQ(CCampPackageManager::ValidateHeader(nullptr, 100), 1u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(good.data(), 31), 1u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(good.data(), good.size()), 0u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(cut.data(), cut.size()), 4u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(magic.data(), magic.size()), 2u);
  EXPECT_EQ(CCampPackageManager::ValidateHeader(both.data(), both.size()), 6u);
}

TEST_F(PackageTest, ImageEndingInsideAnEntryKeepsTheEntriesBeforeIt) {
  std::string image = Package({{"first.txt", Blob("one")}, {"second.txt", Blob("two")}, {"ZERO.TXT", ""}});
  // Losing the last 20 bytes leaves the first entry complete and damages the image from somewhere
  // after it. Truncation does not undo finished work: FIRST.TXT stays in the target.
  std::string cut = image.substr(0, image.size() - 20);
  Unpack(cut, PACKAGE_TRUNCATED);
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"FIRST.TXT"}));
  EXPECT_EQ(ReadFileBytes(target_ + "/FIRST.TXT"), "one");
  CCampPackageManager manager;
  // 20 bytes do not even hold the header, and this is reported with the same status as a cut
  // entry.
  EXPECT_EQ(manager.UnpackPackage(target_.c_str(), image.data(), 20), PACKAGE_TRUNCATED);
}

TEST_F(PackageTest, UnsafeNamesRefuseTheWholePackage) {
  // Covers parent steps, absolute and drive paths, empty and dot components, a control character,
  // a backslash path, a name of 260 characters and an empty name.
  for (const std::string& bad : std::vector<std::string>{"../EVIL.TXT", "/ABS.TXT", "A/../../X.TXT", "C:X.TXT", "A//B.TXT", "A/", ".",
                          std::string("X\x01Y.TXT"), "..\\EVIL.TXT", std::string(260, 'N'), std::string()}) {
    SCOPED_TRACE(bad);
    // The good entry comes first on purpose: the empty target afterwards shows that the names are
    // checked before the first file is written.
    Unpack(Package({{"GOOD.TXT", Blob("fine")}, {bad, Blob("evil")}}), PACKAGE_BAD_NAME);
    EXPECT_TRUE(Tree(target_).empty());
  }
  // This is where "../EVIL.TXT" would land if it were followed from the target, outside the tree
  // that the loop inspects.
  EXPECT_FALSE(fs::exists(dir_ + "/EVIL.TXT"));
  // 200 + 1 + 58 is 259 characters, one below the refused 260, split in two because a single
  // component of that length would exceed the usual file system limit of 255.
  std::string longest = std::string(200, 'N') + "/" + std::string(58, 'M');
  Unpack(Package({{longest, Blob("long")}}), 0);
  EXPECT_EQ(ReadFileBytes(target_ + "/" + longest), "long");
}

TEST_F(PackageTest, NamesUpToTheLongestLegalComponentUnpack) {
  // 255 is the longest component common file systems accept, so at that length a temporary name
  // longer than the final one could not be created. With "SUB/" in front it also reaches the 259
  // characters allowed for the whole name.
  for (size_t length : {248u, 251u, 255u}) {
    const std::string name = "SUB/" + std::string(length, 'L');
    Unpack(Package({{name, Blob("long")}}), 0);
    EXPECT_EQ(ReadFileBytes(target_ + "/" + name), "long") << length;
  }
  // Four items are the SUB folder and the three files.
  EXPECT_EQ(Tree(target_).size(), 4u) << "no temporary file is left";
}

TEST_F(PackageTest, AFailedUnpackRemovesTheFoldersItMade) {
  fs::create_directories(target_ + "/KEPT");
  WriteFileBytes(target_ + "/KEPT/OLD.TXT", "old");
  std::string bad = Blob("abc");
  bad[0] = 2;  // inflates to one byte more than it says
  // KEPT was there before, so it stays together with the new file already written into it. MADE
  // was created by this unpack and goes away with the good A.TXT inside it.
  Unpack(Package({{"KEPT/NEW.TXT", Blob("n")}, {"MADE/DEEP/A.TXT", Blob("a")}, {"MADE/B.TXT", bad}}), PACKAGE_BAD_DATA);
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"KEPT/", "KEPT/NEW.TXT", "KEPT/OLD.TXT"}));

  // Staged whole first, nothing is written for a damaged package, and no temporary file stays.
  {
    CCampPackageManager manager;
    const std::string damaged = Package({{"X/A.TXT", Blob("a")}, {"B.TXT", bad}});
    EXPECT_EQ(manager.StagePackage(target_.c_str(), damaged.data(), damaged.size()), PACKAGE_BAD_DATA);
    EXPECT_TRUE(manager.GetStagedFiles().empty());
    EXPECT_EQ(Tree(target_), (std::vector<std::string>{"KEPT/", "KEPT/NEW.TXT", "KEPT/OLD.TXT"}));
  }
  CCampPackageManager manager;
  const std::string good = Package({{"x/a.txt", Blob("a")}, {"EMPTY.TXT", ""}, {"B.TXT", Blob("bb")}});
  EXPECT_EQ(manager.StagePackage(target_.c_str(), good.data(), good.size()), 0u);
  // Three entries give two staged files, because EMPTY.TXT has no length and is skipped; index 1
  // is therefore B.TXT. Names are already in their final upper-case form at this point.
  ASSERT_EQ(manager.GetStagedFiles().size(), 2u);
  EXPECT_EQ(manager.GetStagedFiles()[0].name, "X/A.TXT");
  EXPECT_EQ(manager.GetStagedFiles()[1].size, 2u);
  // The contents are complete in the temporary file before placing, so a caller can inspect them
  // while the target is still unchanged.
  EXPECT_EQ(ReadFileBytes(manager.GetStagedFiles()[1].tempPath), "bb");
  EXPECT_EQ(manager.PlaceStagedFiles(), 0u);
  EXPECT_EQ(ReadFileBytes(target_ + "/X/A.TXT"), "a");
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"B.TXT", "KEPT/", "KEPT/NEW.TXT", "KEPT/OLD.TXT", "X/", "X/A.TXT"}));
}

TEST_F(PackageTest, DamagedOrOversizedDataIsRefused) {
  std::string corrupt = Blob(std::string(5000, 'q'));
  // Flips a bit near the end of the blob, where a zlib stream keeps its checksum, so the size
  // field stays right and the damage has to be found by the inflating itself.
  corrupt[corrupt.size() - 2] ^= 0x40;
  std::string huge = Blob("small");
  // Byte 3 is the top byte of the size, which turns the honest 5 into 0x7F000005.
  huge[3] = 0x7F;  // claims about 2 GiB
  std::string liar = Blob("abc");
  liar[0] = 2;  // one byte less than it inflates to
  std::string bloated = Blob("small");
  bloated[3] = 0x08;  // claims 128 MiB, within the cap but more than its stream can hold
  // The last blob is two bytes long, too short for the four-byte size field. Its length is passed
  // explicitly because the string would otherwise end at the zero byte.
  for (const std::string& blob : {corrupt, huge, liar, bloated, std::string("\x01\x00", 2)}) {
    // The bad entry is first and a good one follows, so the absence of B.TXT shows that work stops
    // at the failure instead of going on to the next entry.
    Unpack(Package({{"A.TXT", blob}, {"B.TXT", Blob("b")}}), PACKAGE_BAD_DATA);
    EXPECT_FALSE(fs::exists(target_ + "/A.TXT"));
    EXPECT_FALSE(fs::exists(target_ + "/B.TXT"));
  }
}

// The image with its header's entry count replaced.
std::string WithCount(std::string image, uint32_t count) {
  uint8_t bytes[4];
  KernelWriteLE32(bytes, count);
  // Bytes 16 to 19 are header word 4, the entry count. The image was taken by value, so the
  // caller's copy keeps its true count.
  image.replace(16, 4, reinterpret_cast<const char*>(bytes), 4);
  return image;
}

// A blob whose size field says `size`, within what its stream could hold (it holds
// incompressible bytes, so it is long) but not what it inflates to.
std::string Claiming(uint32_t size) {
  std::string bytes(300000, '\0');
  uint32_t state = size;
  // A linear congruential generator seeded with the size, so each run gives the same bytes. The
  // product wraps modulo 2^32, and the top byte is used because the low bits of such a generator
  // repeat quickly.
  for (char& c : bytes) c = char((state = state * 1664525u + 1013904223u) >> 24);
  // Deflate expands at most about 1032 to 1, so 300,000 incompressible bytes could hold roughly
  // 309 million. A claim of 251 MiB, 263,192,576 bytes, is thus plausible from the stored length
  // alone.
  std::string blob = Blob(bytes);
  KernelWriteLE32(reinterpret_cast<uint8_t*>(blob.data()), size);
  return blob;
}

TEST_F(PackageTest, WhatTheHeadersSayIsCheckedBeforeAnythingIsWritten) {
  // Entries of no length are skipped, never written: a package of the most entries is cheap.
  std::vector<std::pair<std::string, std::string>> most(RK_CONTENT_MAX_ENTRIES, {"SKIPPED.TXT", ""});
  // Just the first entry has data. The others share the name SKIPPED.TXT and the package is still
  // accepted, so the check for repeated names does not count entries that are skipped.
  most[0] = {"FIRST.TXT", Blob("1")};
  const std::string atLimit = Package(most);
  most.push_back({"LAST.TXT", Blob("2")});
  const std::string pastLimit = Package(most);
  struct Case {
    const char* what;
    std::string image;
    uint32_t status;
  };
  // In the repeated-name case the third name differs from the first just in letter case and
  // separator, so both would become SUB/A.TXT. In the last case four claims of 251 MiB add up to
  // 1004 MiB, and the small fifth entry comes on top.
  const Case cases[] = {
      {"the most entries", atLimit, 0},
      {"one entry more", pastLimit, PACKAGE_TOO_MANY_ENTRIES},
      {"a count of a million", WithCount(Package({{"A.TXT", Blob("a")}}), 1000000), PACKAGE_TOO_MANY_ENTRIES},
      {"one name twice", Package({{"SUB/A.TXT", Blob("a")}, {"B.TXT", Blob("b")}, {"sub\\a.txt", Blob("c")}}),
       PACKAGE_BAD_NAME},
      {"sizes past the package's cap",
       Package({{"A.TXT", Claiming(251u << 20)}, {"B.TXT", Claiming(251u << 20)}, {"C.TXT", Claiming(251u << 20)},
                {"D.TXT", Claiming(251u << 20)}, {"E.TXT", Blob("e")}}),
       PACKAGE_BAD_DATA},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Unpack(k.image, k.status);
    if (k.status != 0) {
      EXPECT_TRUE(Tree(target_).empty());
    }
    CCampPackageManager stager;
    EXPECT_EQ(stager.StagePackage(target_.c_str(), k.image.data(), k.image.size()), k.status);
    // The one accepted package has a single entry with data, so exactly one file is staged; a
    // refusal must leave the list empty.
    EXPECT_EQ(stager.GetStagedFiles().size(), k.status == 0 ? 1u : 0u);
    // The accepted case leaves FIRST.TXT in the target, which would break the check for an empty
    // tree in the cases after it.
    fs::remove_all(target_);
    fs::create_directories(target_);
  }
}

TEST_F(PackageTest, AStagedPackageIsOnlyTemporaryFilesUntilPlaced) {
  const std::string image = Package({{"SCENARIOS/A.RKM", Blob(std::string(300000, 'm'))}, {"B.TXT", Blob("b")}});
  const std::string target = dir_ + "/NEW/CAMPAIGN";  // neither folder exists yet
  {
    CCampPackageManager manager;
    ASSERT_EQ(manager.StagePackage(target.c_str(), image.data(), image.size()), 0u);
    // Staged in the nearest folder that exists, under names that start-up clears when a
    // killed install leaves them.
    std::vector<std::string> staged;
    for (auto& e : fs::directory_iterator(dir_)) {
      if (e.is_regular_file()) staged.push_back(e.path().filename().string());
    }
    // One temporary file for each entry, both directly in dir_ because NEW does not exist yet.
    // Staging must not create the target's folders, as the next checks confirm.
    ASSERT_EQ(staged.size(), 2u);
    for (const std::string& name : staged) EXPECT_TRUE(OsIsAtomicLeftover(name.c_str())) << name;
    EXPECT_FALSE(fs::exists(dir_ + "/NEW"));
    // Compared inside EXPECT_TRUE so that a failure does not print 300,000 characters.
    EXPECT_TRUE(ReadFileBytes(manager.GetStagedFiles()[0].tempPath) == std::string(300000, 'm'));
  }
  EXPECT_EQ(Tree(dir_), (std::vector<std::string>{"OUT/"})) << "a stage not placed leaves nothing";

  CCampPackageManager manager;
  // Stages the same image again with a new manager, since the first one removed its temporary
  // files when its scope ended.
  ASSERT_EQ(manager.StagePackage(target.c_str(), image.data(), image.size()), 0u);
  EXPECT_EQ(manager.PlaceStagedFiles(), 0u);
  EXPECT_TRUE(manager.GetStagedFiles().empty());
  EXPECT_EQ(Tree(dir_), (std::vector<std::string>{"NEW/", "NEW/CAMPAIGN/", "NEW/CAMPAIGN/B.TXT", "NEW/CAMPAIGN/SCENARIOS/",
                                                  "NEW/CAMPAIGN/SCENARIOS/A.RKM", "OUT/"}));
  EXPECT_TRUE(ReadFileBytes(target + "/SCENARIOS/A.RKM") == std::string(300000, 'm'));
  // Expects mode 0644 on the placed file. The mask leaves out the set-id and sticky bits.
  EXPECT_EQ(fs::status(target + "/B.TXT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // A target named from the working folder, none of its folders there yet.
  datatest::ScopedWorkingFolder in(dir_ + "/OUT");
  CCampPackageManager relative;
  // The working folder is now OUT, which is target_, so the relative path has to create REL/CAMP
  // there.
  ASSERT_EQ(relative.StagePackage("REL/CAMP", image.data(), image.size()), 0u);
  EXPECT_EQ(relative.PlaceStagedFiles(), 0u);
  EXPECT_EQ(Tree(target_), (std::vector<std::string>{"REL/", "REL/CAMP/", "REL/CAMP/B.TXT", "REL/CAMP/SCENARIOS/",
                                                     "REL/CAMP/SCENARIOS/A.RKM"}));
}

// Each window the unpack writes, as it is told; and a stop asked after the `stopAfter`th.
class CRecordedProgress : public CPackageProgress {
 public:
  // The base class runs first so that Done and PerMille stay right. The step is recorded before
  // the comparison, so stopAfter 1 stops during the first window.
  void Advance(uint64_t bytes) override {
    CPackageProgress::Advance(bytes);
    steps.push_back(bytes);
    if (steps.size() == stopAfter) Stop();
  }
  std::vector<uint64_t> steps;
  // Zero means no stop: the list has at least one step by the time it is compared.
  size_t stopAfter = 0;
};

TEST_F(PackageTest, StagingTellsEveryWindowWrittenAndStopsWhenAsked) {
  const std::string big(5u << 20, 'q');
  const std::string image = Package({{"SCENARIOS/A.RKM", Blob(big)}, {"B.TXT", Blob("bb")}, {"C.TXT", Blob(big)}});
  {
    CRecordedProgress progress;
    CCampPackageManager manager;
    manager.SetProgress(&progress);
    ASSERT_EQ(manager.StagePackage(target_.c_str(), image.data(), image.size()), 0u);
    // Two files of 5,242,880 bytes and one of 2 make 10,485,762. Progress counts uncompressed
    // bytes, not stored ones.
    EXPECT_EQ(progress.Total(), 2 * big.size() + 2);
    EXPECT_EQ(progress.Done(), progress.Total());
    EXPECT_EQ(progress.PerMille(), 1000u);
    // A window at a time, never the whole file at once.
    EXPECT_GT(progress.steps.size(), 2 * big.size() / (256u << 10));
    EXPECT_LE(*std::max_element(progress.steps.begin(), progress.steps.end()), 64u << 10);
  }
  // Stopped in the first file or in the last: nothing is left staged and nothing placed.
  for (size_t stopAfter : {size_t{1}, size_t{100}}) {
    SCOPED_TRACE(stopAfter);
    CRecordedProgress progress;
    progress.stopAfter = stopAfter;
    CCampPackageManager manager;
    manager.SetProgress(&progress);
    EXPECT_EQ(manager.StagePackage(target_.c_str(), image.data(), image.size()), PACKAGE_STOPPED);
    // No window may be reported after the stop, so the number of steps equals stopAfter exactly.
    EXPECT_EQ(progress.steps.size(), stopAfter);
    EXPECT_LT(progress.PerMille(), 1000u);
    EXPECT_TRUE(manager.GetStagedFiles().empty());
    EXPECT_EQ(Tree(dir_), (std::vector<std::string>{"OUT/"}));
  }
}

TEST_F(PackageTest, SymbolicLinksAreNeverFollowed) {
  std::string outside = dir_ + "/OUTSIDE";
  WriteFileBytes(outside + "/SECRET.TXT", "secret");
  fs::create_directory_symlink(outside, target_ + "/SUB");
  fs::create_symlink(outside + "/SECRET.TXT", target_ + "/LINK.TXT");

  // A link in the folder part of a name makes the write fail, because going through it would
  // overwrite the file outside the target.
  Unpack(Package({{"SUB/SECRET.TXT", Blob("overwritten")}}), PACKAGE_WRITE_FAILED);
  // A link at the final name is not an error: the link itself is replaced by a regular file, and
  // the file it pointed to keeps its contents.
  Unpack(Package({{"LINK.TXT", Blob("replaced")}}), 0);
  EXPECT_EQ(ReadFileBytes(outside + "/SECRET.TXT"), "secret");
  EXPECT_FALSE(fs::is_symlink(target_ + "/LINK.TXT"));
  EXPECT_EQ(ReadFileBytes(target_ + "/LINK.TXT"), "replaced");

  // Building a package leaves links out; removing a tree deletes them without entering.
  fs::create_directories(source_);
  WriteFileBytes(source_ + "/REAL.TXT", "r");
  fs::create_directory_symlink(outside, source_ + "/LINKED");
  fs::create_symlink(outside + "/SECRET.TXT", source_ + "/SECRET.TXT");
  CCampPackageManager manager;
  EXPECT_EQ(manager.BuildPackage(source_.c_str(), 0), 0u);
  std::string image = ReadFileBytes(source_ + ".CPF");
  // One entry, REAL.TXT: neither the linked folder nor the linked file was packed.
  EXPECT_EQ(Word(image, 4), 1u);
  EXPECT_EQ(image.find("secret"), std::string::npos);

  CCampPackageManager remover;
  // The target still holds the SUB link here, and source_ holds two links. Entering any of them
  // would delete SECRET.TXT, which the last check reads back.
  EXPECT_EQ(remover.RemoveFolder(target_.c_str()), 0u);
  EXPECT_FALSE(fs::exists(target_));
  EXPECT_EQ(remover.RemoveFolder(source_.c_str()), 0u);
  EXPECT_EQ(ReadFileBytes(outside + "/SECRET.TXT"), "secret");
}

TEST_F(PackageTest, RemoveFolderDeletesTheWholeTree) {
  WriteFileBytes(target_ + "/A.TXT", "a");
  WriteFileBytes(target_ + "/lower.txt", "b");
  WriteFileBytes(target_ + "/Sub/Deeper/C.TXT", "c");
  fs::create_directories(target_ + "/Sub/EmptyFolder");
  CCampPackageManager manager;
  EXPECT_EQ(manager.RemoveFolder(target_.c_str()), 0u);
  EXPECT_FALSE(fs::exists(target_));
  // A folder that is already gone is an error, not a success, so a second call can be told from
  // the first.
  EXPECT_EQ(manager.RemoveFolder(target_.c_str()), PACKAGE_NOT_DELETED);
}

// Starts each test with a fresh user folder, because CreateCampaignFolder refuses a name that is
// already taken.
class CampaignFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { user_ = datatest::FreshUserFolder(); }
  std::string user_;
};

TEST_F(CampaignFolderTest, NewCampaignFolderGetsItsFiles) {
  CCampPackageManager manager;
  // The third argument decides whether CAMPAIGN.TXT holds CARRYOVER or is empty, and the fifth
  // puts the folder under MULTIPLAYER instead of CAMPAIGNS. The quotes in the title must survive
  // being written to the string table and read back.
  ASSERT_EQ(manager.CreateCampaignFolder("First Steps", u"First \"Steps\"", true, nullptr, false, false), 0);
  std::string folder = user_ + "/CAMPAIGNS/FIRST STEPS";
  EXPECT_TRUE(fs::is_directory(folder + "/SCENARIOS"));
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "CARRYOVER\n");
  CStringStore strings(folder.c_str());
  EXPECT_EQ(std::u16string(strings.GetString("IDS_CAMPAIGN_NAME")), u"First \"Steps\"");
  EXPECT_EQ(std::u16string(strings.GetString("IDS_CAMPAIGN_TEXT")), u"First \"Steps\"");

  // Folder names are turned to upper case, so "first steps" meets the existing FIRST STEPS and is
  // refused with 1.
  EXPECT_EQ(manager.CreateCampaignFolder("first steps", u"Again", false, nullptr, false, false), 1);
  ASSERT_EQ(manager.CreateCampaignFolder("Duel", u"Duel", false, nullptr, true, false), 0);
  EXPECT_EQ(ReadFileBytes(user_ + "/MULTIPLAYER/DUEL/CAMPAIGN.TXT"), "");
  for (const char* bad : {"", ".", "..", "../Up", "a/b", "a\\b", "C:x", "tab\there"}) {
    EXPECT_EQ(manager.CreateCampaignFolder(bad, u"x", false, nullptr, false, false), 1) << bad;
  }
  EXPECT_EQ(manager.CreateCampaignFolder(nullptr, u"x", false, nullptr, false, false), 1);
}

TEST_F(CampaignFolderTest, CopyingWithTheSkipFlagLeavesScenarioFilesOut) {
  std::string source = testsupport::MakeTempDir("campaign-source") + "/OLD";
  WriteFileBytes(source + "/CAMPAIGN.TXT", "");
  WriteFileBytes(source + "/TEXT1.TXT", ReadFileBytes(testsupport::SourceDir() + "/data/DATA/TEXT/TEXT0.TXT"));
  WriteFileBytes(source + "/SCENARIOS/A.RKM", "map");
  WriteFileBytes(source + "/SCENARIOS/AFTER.TXT", "text of A");
  // Of the four scenario files just this one is expected in the copy. A.RKM, AFTER.TXT and
  // SCENUI_B.TXT are left out, and the source has no B.RKM.
  WriteFileBytes(source + "/SCENARIOS/B_DATA.TXT", "data of B");
  WriteFileBytes(source + "/SCENARIOS/SCENUI_B.TXT", "ui");
  WriteFileBytes(source + "/UNITS/SQUADS.CSV", "squads");
  CCampPackageManager manager;
  ASSERT_EQ(manager.CreateCampaignFolder("Copy", u"Copy", true, source.c_str(), false, true), 0);
  std::string folder = user_ + "/CAMPAIGNS/COPY";
  EXPECT_EQ(Tree(folder), (std::vector<std::string>{"CAMPAIGN.TXT", "SCENARIOS/", "SCENARIOS/B_DATA.TXT", "TEXT1.TXT",
                                                    "UNITS/", "UNITS/SQUADS.CSV"}));
  // The copied string table is kept, and the skip flag rewrites CAMPAIGN.TXT.
  EXPECT_EQ(ReadFileBytes(folder + "/TEXT1.TXT"), ReadFileBytes(source + "/TEXT1.TXT"));
  // The source's CAMPAIGN.TXT was empty, so this text can't have come from the copy; it follows
  // the third argument.
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "CARRYOVER\n");
}

}  // namespace
