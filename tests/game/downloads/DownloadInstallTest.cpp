// A downloaded package is installed whole or not at all: a hostile one writes nothing outside
// its folder and leaves an installed campaign of the same name as it was.
#include "support/PackageImage.h"
#include "support/TestPaths.h"

#include "game/downloads/DownloadInstall.h"
#include "game/downloads/DownloadInstallJob.h"
#include "kernel/hash/KernelHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::PackageBlob;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Builds a package image from names and plain bytes, packing each file with PackageBlob. The type
// is then written over bytes 20 to 23, lowest byte first, so type 2 is stored as 02 00 00 00. Type
// 0 installs under CAMPAIGNS and type 2 under MULTIPLAYER.
std::string Package(const std::vector<std::pair<std::string, std::string>>& files, uint32_t type = 0) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [name, bytes] : files) entries.emplace_back(name, PackageBlob(bytes));
  std::string image = testsupport::PackageImage(entries);
  for (int i = 0; i < 4; ++i) image[20 + i] = static_cast<char>(type >> (8 * i));
  return image;
}

class DownloadInstallTest : public ::testing::Test {
 protected:
  // The installed copy stands under the folder name that "Winter War.cpf" leads to, so a default
  // install meets an older copy. KEEP.TXT lies beside the user folder and must come through every
  // test unchanged.
  DownloadInstallTest() {
    fs::create_directories(root + "/CAMPAIGNS/WINTER WAR");
    WriteFileBytes(root + "/CAMPAIGNS/WINTER WAR/CAMPAIGN.TXT", "OLD\n");
    WriteFileBytes(outside + "/KEEP.TXT", "mine");
  }

  // The package only points at the image's bytes, so `image` must outlive the call, which it does
  // here.
  TDownloadOutcome Install(const std::string& image, const std::string& name = "Winter War.cpf") {
    TDownloadPackage package;
    package.image = image.data();
    package.length = image.size();
    package.fileName = name;
    package.maker = "Someone";
    return InstallDownloadedPackageAt(root, package, nullptr);
  }

  // Every path under the folder (the test's), with each file's bytes.
  std::vector<std::string> Tree(const std::string& under = std::string()) const {
    // The default top is base, not root, so a file written beside the user folder shows up too.
    const std::string top = under.empty() ? base : under;
    std::vector<std::string> files;
    // Links to folders are listed but not entered, which is how this iterator works unless told
    // otherwise.
    for (auto& e : fs::recursive_directory_iterator(top)) {
      // Paths are relative to the top, so the trees of two different folders can be compared with
      // each other.
      std::string line = fs::relative(e.path(), top).string();
      if (e.is_regular_file()) line += "=" + ReadFileBytes(e.path().string());
      files.push_back(line);
    }
    // Folders are listed in no fixed order; without sorting, two equal trees could compare as
    // different.
    std::sort(files.begin(), files.end());
    return files;
  }

  // The order of these members matters: root and outside are built from base.
  std::string base = testsupport::MakeTempDir("download-install");
  std::string root = base + "/user";
  std::string outside = base + "/outside";
  const std::vector<std::pair<std::string, std::string>> good{{"CAMPAIGN.TXT", "CARRYOVER\n"},
                                                              {"SCENARIOS/README.DOC", "new"}};
};

TEST(DownloadFolderNameTest, OnlyAPlainNameWithAThreeCharacterExtensionNamesAFolder) {
  struct TCase {
    const char* name;
    const char* folder;
  };
  // Only the last extension is cut, so "_x-1.v2.zip" keeps its inner dot and gives "_X-1.V2". A
  // name with a path, a leading dot or space, or a wrong extension is refused outright, not
  // trimmed into a usable one. The last extension looks three characters long but takes four
  // bytes.
  for (const TCase c : {TCase{"Winter War.cpf", "WINTER WAR"}, TCase{"a.CPF", "A"}, TCase{"_x-1.v2.zip", "_X-1.V2"},
                        TCase{"Winter", ""}, TCase{"Winter.cp", ""}, TCase{"Winter.c/f", ""}, TCase{".cpf", ""},
                        TCase{" Winter.cpf", ""}, TCase{".hidden.cpf", ""}, TCase{"../Winter.cpf", ""},
                        TCase{"CAMPAIGNS/Winter.cpf", ""}, TCase{"/tmp/Winter.cpf", ""}, TCase{"a\\b.cpf", ""},
                        TCase{"a:b.cpf", ""}, TCase{"Winter.cp\xC3\xA9", ""}}) {
    EXPECT_EQ(DownloadFolderName(c.name), c.folder) << c.name;
  }
  // The limit covers the whole name: 59 + 4 = 63 characters pass, 64 do not.
  EXPECT_EQ(DownloadFolderName(std::string(59, 'a') + ".cpf"), std::string(59, 'A'));
  EXPECT_EQ(DownloadFolderName(std::string(60, 'a') + ".cpf"), "");
}

TEST_F(DownloadInstallTest, APackageReplacesTheInstalledCopyAndNamesItsMaker) {
  const TDownloadOutcome outcome = Install(Package(good));
  ASSERT_EQ(outcome.kind, TDownloadOutcome::Installed) << outcome.refusal;
  EXPECT_EQ(outcome.folder, "CAMPAIGNS/WINTER WAR");
  const std::string folder = root + "/CAMPAIGNS/WINTER WAR";
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "CARRYOVER\n");
  EXPECT_EQ(ReadFileBytes(folder + "/SCENARIOS/README.DOC"), "new");
  // The maker's name is padded with zero bytes to 64: 7 letters and 57 zeros.
  EXPECT_EQ(ReadFileBytes(folder + "/MAKER.TXT"), std::string("Someone") + std::string(57, '\0'));
  EXPECT_FALSE(fs::exists(root + "/" + DOWNLOAD_INSTALL_FOLDER)) << "the staging folder is cleared";

  // A package that names its own maker keeps it; multiplayer content goes to MULTIPLAYER.
  std::vector<std::pair<std::string, std::string>> own = good;
  own.emplace_back("MAKER.TXT", "The maker");
  ASSERT_EQ(Install(Package(own, 2), "Duel.cpf").kind, TDownloadOutcome::Installed);
  EXPECT_EQ(ReadFileBytes(root + "/MULTIPLAYER/DUEL/MAKER.TXT"), "The maker");
}

TEST_F(DownloadInstallTest, ALinkInTheFolderPlaceIsRemovedNeverFollowed) {
  // The fixture's folder has to go first, as a link cannot be made where something already stands.
  fs::remove_all(root + "/CAMPAIGNS/WINTER WAR");
  fs::create_directory_symlink(outside, root + "/CAMPAIGNS/WINTER WAR");
  ASSERT_EQ(Install(Package(good)).kind, TDownloadOutcome::Installed);
  EXPECT_FALSE(fs::is_symlink(root + "/CAMPAIGNS/WINTER WAR"));
  EXPECT_EQ(ReadFileBytes(outside + "/KEEP.TXT"), "mine");
  // KEEP.TXT is still the one entry there, so nothing was written through the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// The editor saves into the campaign's own folder: an update brings the package's files and
// keeps the ones the player made, whatever case the package gives its names.
TEST_F(DownloadInstallTest, AnUpdateKeepsThePlayersOwnFiles) {
  const std::string folder = root + "/CAMPAIGNS/WINTER WAR";
  WriteFileBytes(folder + "/TEXT9.TXT", "player strings");
  fs::create_directories(folder + "/SCENARIOS");
  WriteFileBytes(folder + "/SCENARIOS/MINE.RKM", "player map");
  // Where file names are case-sensitive this is a second folder beside SCENARIOS. Its file still
  // counts as the package's README.DOC and must not be carried over as one of the player's.
  WriteFileBytes(folder + "/scenarios/readme.doc", "old readme");
  fs::create_directory_symlink(outside, folder + "/LINKED");
  ASSERT_EQ(Install(Package(good)).kind, TDownloadOutcome::Installed);
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "CARRYOVER\n");
  EXPECT_EQ(ReadFileBytes(folder + "/SCENARIOS/README.DOC"), "new");
  EXPECT_FALSE(fs::exists(folder + "/scenarios/readme.doc")) << "the package's file replaces the old one";
  EXPECT_EQ(ReadFileBytes(folder + "/TEXT9.TXT"), "player strings");
  EXPECT_EQ(ReadFileBytes(folder + "/SCENARIOS/MINE.RKM"), "player map");
  EXPECT_FALSE(fs::exists(folder + "/LINKED")) << "a link is neither followed nor carried over";
  EXPECT_EQ(ReadFileBytes(outside + "/KEEP.TXT"), "mine");
}

// A kill between moving the installed copy aside and moving the new one in: the next start
// puts the old copy back; a kill after the new one stands leaves the new one.
TEST_F(DownloadInstallTest, AnInstallKilledHalfwayIsUndoneAtTheNextStart) {
  const std::string staging = root + "/" + DOWNLOAD_INSTALL_FOLDER;
  const std::string folder = root + "/CAMPAIGNS/WINTER WAR";
  fs::create_directories(staging + "/NEW");
  WriteFileBytes(staging + "/NEW/CAMPAIGN.TXT", "HALF\n");
  // TARGET.TXT is the journal: it names, relative to the user folder, the place that the copy in
  // OLD came from.
  WriteFileBytes(staging + "/TARGET.TXT", "CAMPAIGNS/WINTER WAR\n");
  // After this move nothing stands at the target, the state in which recovery must put OLD back
  // and drop the unfinished NEW.
  fs::rename(folder, staging + "/OLD");
  RecoverDownloadInstall(root);
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "OLD\n");
  EXPECT_FALSE(fs::exists(staging));

  // Swapped already: what stands is the new copy, and the leftovers go.
  fs::create_directories(staging + "/OLD");
  WriteFileBytes(staging + "/OLD/CAMPAIGN.TXT", "OLDER\n");
  WriteFileBytes(staging + "/TARGET.TXT", "CAMPAIGNS/WINTER WAR\n");
  RecoverDownloadInstall(root);
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "OLD\n");
  EXPECT_FALSE(fs::exists(staging));

  // A journal naming a place outside the content folders moves nothing there.
  for (const char* target : {"../outside/STOLEN", "CAMPAIGNS/../../outside/STOLEN", "SAVES/X", ""}) {
    fs::create_directories(staging + "/OLD");
    WriteFileBytes(staging + "/TARGET.TXT", target);
    RecoverDownloadInstall(root);
    EXPECT_FALSE(fs::exists(staging)) << target;
    EXPECT_FALSE(fs::exists(outside + "/STOLEN")) << target;
    EXPECT_FALSE(fs::exists(root + "/SAVES/X")) << target;
  }
  // The next install does the same before its own.
  fs::create_directories(staging);
  WriteFileBytes(staging + "/TARGET.TXT", "CAMPAIGNS/WINTER WAR\n");
  fs::rename(folder, staging + "/OLD");
  // Installed under another name, so WINTER WAR can only be back because recovery ran first, not
  // because this package wrote it.
  ASSERT_EQ(Install(Package(good), "Other.cpf").kind, TDownloadOutcome::Installed);
  EXPECT_EQ(ReadFileBytes(folder + "/CAMPAIGN.TXT"), "OLD\n");
}

TEST_F(DownloadInstallTest, HostilePackagesAreRefusedAndChangeNothing) {
  const std::string image = Package(good);
  const std::string climbing = Package({{"../../outside/EVIL.TXT", "x"}, {"CAMPAIGN.TXT", "CARRYOVER\n"}});
  // This one unpacks, but its campaign text does not parse, so the failure comes from reading the
  // unpacked file.
  const std::string broken = Package({{"CAMPAIGN.TXT", "[UNCLOSED\nKEY \"\n"}});
  struct TCase {
    const char* what;
    std::string image;
    std::string name;
    bool wrongCrc;
    TDownloadOutcome::EKind kind;
    int32_t code;
  };
  // Names, header, length and checksum are checked first and give Refused with a code. Faults
  // found in the files themselves come later, while unpacking, and give UnpackFailed with code 0.
  const std::vector<TCase> cases{
      {"a name without an extension", image, "Winter War", false, TDownloadOutcome::Refused, DOWNLOAD_ERROR_NAME},
      {"a name holding a path", image, "../Winter War.cpf", false, TDownloadOutcome::Refused, DOWNLOAD_ERROR_NAME},
      {"an absolute name", image, "/tmp/Winter War.cpf", false, TDownloadOutcome::Refused, DOWNLOAD_ERROR_NAME},
      {"an entry that climbs out", climbing, "Winter War.cpf", false, TDownloadOutcome::UnpackFailed, 0},
      {"a cut image", image.substr(0, image.size() - 5), "Winter War.cpf", false, TDownloadOutcome::Refused, 4},
      {"a cut header", image.substr(0, 20), "Winter War.cpf", false, TDownloadOutcome::Refused, 1},
      {"a CRC32 that differs", image, "Winter War.cpf", true, TDownloadOutcome::Refused, DOWNLOAD_ERROR_CRC},
      {"a file that does not read", broken, "Winter War.cpf", false, TDownloadOutcome::UnpackFailed, 0},
  };
  // Taken once for all cases: as none may change anything, each starts from the same tree, and a
  // change made by one would show in those after it too.
  const std::vector<std::string> before = Tree();
  for (const TCase& c : cases) {
    // The checksum is worked out from the case's own image, cut or not, so the cut ones are not
    // refused for a wrong CRC. For the one that should be, ^ 1 flips the lowest bit.
    TDownloadPackage package;
    package.image = c.image.data();
    package.length = c.image.size();
    package.fileName = c.name;
    package.hasCrc = true;
    package.crc = CRC32(c.image.data(), static_cast<uint32_t>(c.image.size())) ^ (c.wrongCrc ? 1u : 0u);
    const TDownloadOutcome outcome = InstallDownloadedPackageAt(root, package, nullptr);
    EXPECT_EQ(outcome.kind, c.kind) << c.what;
    EXPECT_EQ(outcome.code, c.code) << c.what;
    // The tree takes in the staging folder and the folder outside, so leftovers of a failed
    // install count as a change.
    EXPECT_EQ(Tree(), before) << c.what;
  }
}

// A package of many MiB installs beside the frame: the frame polls it, sees its progress go
// up to the end, and finds the same files a whole install in one go leaves; stopped or let go
// before it ends, it leaves everything as it was.
TEST_F(DownloadInstallTest, AJobInstallsBesideTheFrameAsAWholeInstallDoes) {
  // 24 MiB of a changing pattern, with 16 MiB of zeros further on, give the job enough work to be
  // seen under way. The first bytes are 0, 7919 >> 12 = 1 and 15838 >> 12 = 3.
  std::string big(24u << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 12);
  std::vector<std::pair<std::string, std::string>> files = good;
  files.emplace_back("SCENARIOS/BIG.DAT", big);
  files.emplace_back("MUSIC/ZEROS.DAT", std::string(16u << 20, '\0'));
  const std::string image = Package(files);
  WriteFileBytes(root + "/CAMPAIGNS/WINTER WAR/TEXT9.TXT", "player strings");
  const std::string whole = base + "/whole";
  // Copied after the player's file is written, so the whole install and the job start from the
  // same files.
  fs::copy(root, whole, fs::copy_options::recursive);
  TDownloadPackage package;
  package.fileName = "Winter War.cpf";
  package.maker = "Someone";
  package.image = image.data();
  package.length = image.size();
  // The install in one go gives the tree that the job's result is compared with at the end.
  ASSERT_EQ(InstallDownloadedPackageAt(whole, package, nullptr).kind, TDownloadOutcome::Installed);
  package.image = nullptr;
  package.length = 0;

  // Taken after the whole install, since that copy also lies under base and is part of the tree.
  const std::vector<std::string> before = Tree();
  {
    // The job gets the bytes as its second argument; the package's own pointer and length are
    // cleared by now.
    CDownloadInstallJob stopped(root, image, package, nullptr);
    // Stop only asks: the loop below still polls until the job has ended, and only then is there
    // an outcome to read.
    stopped.Stop();
    while (!stopped.Poll()) std::this_thread::yield();
    EXPECT_EQ(stopped.Outcome().kind, TDownloadOutcome::UnpackFailed);
    EXPECT_EQ(Tree(), before);
  }
  { CDownloadInstallJob dropped(root, image, package, nullptr); }
  // The job above was destroyed without a single poll. The tree is compared at once, so its
  // destructor must not return while a worker can still write.
  EXPECT_EQ(Tree(), before);

  CDownloadInstallJob job(root, image, package, nullptr);
  // Begins with the value before the first poll, so a drop right at the start would be caught as
  // well.
  std::vector<int32_t> seen{job.Percent()};
  int polls = 0;
  for (; !job.Poll(); ++polls) {
    seen.push_back(job.Percent());
    std::this_thread::yield();
  }
  // The checks run in a poll of their own, and the swap after them on the worker again.
  EXPECT_GE(polls, 1);
  // Equal neighbours are allowed: progress may stand still between two polls but must not go back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(job.Percent(), 100);
  ASSERT_EQ(job.Outcome().kind, TDownloadOutcome::Installed) << job.Outcome().refusal;
  EXPECT_EQ(job.Outcome().folder, "CAMPAIGNS/WINTER WAR");
  // Compared inside EXPECT_TRUE, a mismatch prints the short message and not two trees with tens
  // of MiB of file bytes.
  EXPECT_TRUE(Tree(root) == Tree(whole)) << "the same files as a whole install";
  EXPECT_EQ(ReadFileBytes(root + "/CAMPAIGNS/WINTER WAR/TEXT9.TXT"), "player strings");
}

}  // namespace
