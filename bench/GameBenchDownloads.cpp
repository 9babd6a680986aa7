// The downloads: a content list of 2,000 entries read and the downloads list made from it
// (100 of them installed already, found on disk as the game finds them), and a 16 MiB package
// installed through the staging folder over its earlier copy.
#include "data/ParserFile.h"
#include "game/downloads/ContentCatalogue.h"
#include "game/downloads/DownloadInstall.h"
#include "game/downloads/DownloadList.h"
#include "support/PackageImage.h"

#include "BenchMain.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 2000;
// The check on the row count holds only while every installed number is in the list: the last one
// is entry 1 + 3 * 99 = 298, well below kEntries.
constexpr int kInstalled = 100;

std::string BenchRoot(const char* name) {
  const std::string root = BenchTempFolder(std::string("downloads-") + name).string();
  return root;
}

// Numbers run from 1000 to 2999, so each has four digits. Every third entry from the first gets
// TYPE 1 (667 of them), the others TYPE 0.
std::string ContentList() {
  std::string text;
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(1000 + i);
    text += "[E" + n + "]\nNAME Pack " + n + ".cpf\nSHOWNAME The pack " + n + "\nMAKER Maker " + n +
            "\nDESC Battles in the hills, number " + n + "\nTYPE " + std::to_string(i % 3 == 0 ? 1 : 0) +
            "\nSIZE 2.5\nCRC32 1c291ca3\n#URL https://mirror.example/packs/" + n + ".cpf\n\n";
  }
  return text;
}

void BM_DownloadListOf2000Entries(benchmark::State& state) {
  const std::string root = BenchRoot("list");
  // Folders PACK 1001, PACK 1004 and so on to PACK 1298 match entries 1, 4 ... 298, which all have
  // TYPE 0 because i % 3 is 1 there.
  for (int i = 0; i < kInstalled; ++i) fs::create_directories(root + "/CAMPAIGNS/PACK " + std::to_string(1001 + 3 * i));
  const std::string text = ContentList();
  auto exists = [&root](const std::string& folder) { return fs::is_directory(root + "/" + folder); };
  // One pass covers parsing, reading and making the rows, with a new catalogue each time so that
  // no entries carry over between iterations.
  auto rebuild = [&] {
    std::unique_ptr<CParserFile> list = CContentCatalogue::ParseList(text.data(), text.size(), "bench");
    CContentCatalogue catalogue;
    if (list) catalogue.Read(*list, false, false, false, nullptr);
    return DownloadRows(catalogue.Entries(), false, false, exists, "MB");
  };
  const std::vector<TDownloadRow> rows = rebuild();
  // The last entry, i = 1999, is not installed, so its title must close the list.
  if (!BenchCheck(state, rows.size() == kEntries - kInstalled && rows.back().title == "The pack 2999",
                  "1,900 rows, the installed left out")) {
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(rebuild());
  fs::remove_all(root);
}
BENCHMARK(BM_DownloadListOf2000Entries)->Unit(benchmark::kMillisecond);

// Sixteen files of 1 MiB that do not compress: the package is as large as what it installs.
std::string Package16MiB() {
  std::vector<std::pair<std::string, std::string>> entries;
  uint32_t seed = 12345;
  for (int f = 0; f < 16; ++f) {
    std::string bytes(1u << 20, '\0');
    for (char& c : bytes) {
      // The seed runs on from file to file, so the parts differ, yet its fixed start gives the
      // same package each run. The top byte is taken because the low bits of such a generator
      // repeat after short periods.
      seed = seed * 1664525u + 1013904223u;
      c = static_cast<char>(seed >> 24);
    }
    entries.emplace_back("DATA/PART" + std::to_string(f) + ".DAT", testsupport::PackageBlob(bytes));
  }
  return testsupport::PackageImage(entries);
}

void BM_InstallPackageOf16MiB(benchmark::State& state) {
  const std::string root = BenchRoot("install");
  // Built once, as the library may call this function several times; package.image points into it,
  // so it must outlive every install.
  static const std::string image = Package16MiB();
  TDownloadPackage package;
  package.image = image.data();
  package.length = image.size();
  package.fileName = "Bench.cpf";
  package.maker = "Bench";
  // This untimed install puts the earlier copy in place, so the first timed one already replaces
  // files.
  const TDownloadOutcome first = InstallDownloadedPackageAt(root, package, nullptr);
  if (!BenchCheck(state,
                  first.kind == TDownloadOutcome::Installed &&
                      fs::file_size(root + "/CAMPAIGNS/BENCH/DATA/PART15.DAT") == (1u << 20),
                  "the package installed whole")) {
    return;
  }
  for (auto _ : state) {
    const TDownloadOutcome outcome = InstallDownloadedPackageAt(root, package, nullptr);
    if (outcome.kind != TDownloadOutcome::Installed) state.SkipWithError("an install failed");
  }
  // Counts the package's bytes, not those written to disk.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
  fs::remove_all(root);
}
// Wall time, since CPU time would leave out waiting for the disk.
BENCHMARK(BM_InstallPackageOf16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
