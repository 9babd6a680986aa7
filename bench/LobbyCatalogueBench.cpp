// The lobby's new-game catalogue read again, as each visit to the new-game screen does, with 20
// campaigns installed: 10 multiplayer campaigns of the program, 5 of the player's, and 5
// co-operative campaigns of the player's, each with 6 scenarios and their maps, a string table
// and an army list.
//
// Before timing, the catalogue must hold its 20 campaign records, 120 scenario records and the
// two skirmishes, with the names of the campaigns' string tables. Beside it, the same files
// read and parsed alone (listing, CAMPAIGN.TXT, maps, army lists, string tables), and the ratio.
#include "BenchMain.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/files/KernelFileSystem.h"
#include "lobby/LobbyCatalogue.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

void WriteCampaign(const fs::path& folder, const std::string& name, bool coop) {
  std::string campaign;
  std::string strings = "IDS_CAMPAIGN_NAME,\"Campaign " + name + "\",\r\n";
  for (int s = 0; s < 6; ++s) {
    const std::string scenario = "SCEN" + std::to_string(s);
    campaign += "[" + scenario + "]\nMAP " + scenario + "\n" + (coop ? "COOP TRUE\n" : "");
    strings += "IDS_SCENARIO_" + scenario + ",\"Battle " + std::to_string(s) + "\",\r\n";
    strings += "IDS_SCENARIO_DESC_" + scenario + ",\"Hold the line until the relief comes.\",\r\n";
    std::string map = "VERSION 2\nSIDEID0 " + std::to_string(s) + "\nSIDEID1 " + std::to_string(s + 1) + "\nRAIN 0\n";
    for (int i = 0; i < 400; ++i) {
      map += 'T';
      map += std::to_string(i) + " 0 1 2 3\n";
    }
    WriteFile(folder / "SCENARIOS" / (scenario + ".RKM"), map);
    strings += "IDS_SIDENAME" + std::to_string(s) + ",\"Side " + std::to_string(s) + "\",\r\n";
  }
  WriteFile(folder / "CAMPAIGN.TXT", campaign);
  WriteFile(folder / "TEXT1.TXT", Utf16(strings));
  WriteFile(folder / "ARMYLIST.TXT", "[GUARDS]\nYEARS 1900 1950\n[RIFLES]\n[HUSSARS]\n");
}

// The installed campaigns, in a data folder (the working folder while it lives) and a user folder.
class CInstalled {
 public:
  CInstalled() : mOld(fs::current_path()) {
    mRoot = BenchTempFolder("catalogue");
    const fs::path user = mRoot / "Documents" / "My Games" / "Salient";
    // Folder "VERSUS3" and name "V3", and so on.
    auto numbered = [](const char* prefix, int i) {
      std::string name = prefix;
      name += std::to_string(i);
      return name;
    };
    for (int i = 0; i < 10; ++i) WriteCampaign(mRoot / "data" / "MULTIPLAYER" / numbered("VERSUS", i), numbered("V", i), false);
    for (int i = 0; i < 5; ++i) WriteCampaign(user / "MULTIPLAYER" / numbered("MINE", i), numbered("M", i), false);
    for (int i = 0; i < 5; ++i) WriteCampaign(user / "CAMPAIGNS" / numbered("OURS", i), numbered("O", i), true);
    fs::create_directories(mRoot / "data" / "CORE");
    setenv("SALIENT_DOCUMENTS", (mRoot / "Documents").c_str(), 1);
    fs::current_path(mRoot / "data");
    mStrings = std::make_unique<CStringStore>("CORE");
    gStringStore = mStrings.get();
  }
  ~CInstalled() {
    gStringStore = nullptr;
    mStrings.reset();
    fs::current_path(mOld);
    std::error_code error;
    fs::remove_all(mRoot, error);
  }
  const fs::path& Root() const { return mRoot; }

 private:
  fs::path mOld;
  fs::path mRoot;
  std::unique_ptr<CStringStore> mStrings;
};

void BM_LobbyCatalogueRefresh20(benchmark::State& state) {
  CInstalled installed;
  CLobbyCatalogue catalogue;
  catalogue.Refresh();
  size_t campaigns = 0;
  for (const TLobbyRecord& record : catalogue.Records()) campaigns += record.IsCampaign() ? 1 : 0;
  const TLobbyRecord* last = catalogue.Find(">OURS4*SCEN5", false);
  if (!BenchCheck(state, catalogue.Size() == 142 && campaigns == 22 && last && last->displayName == u"Battle 5" &&
                             last->sideNames[0] == u"Side 5" && catalogue[0].campaign.armies.size() == 3,
                  "the catalogue does not hold the 20 campaigns' records")) {
    return;
  }
  for (auto _ : state) {
    catalogue.Refresh();
    benchmark::DoNotOptimize(catalogue.Records().data());
  }
}
BENCHMARK(BM_LobbyCatalogueRefresh20)->Unit(benchmark::kMillisecond);

// The same files read and parsed, and nothing made of them.
void BM_CatalogueFilesOnly20(benchmark::State& state) {
  CInstalled installed;
  const std::string user = (installed.Root() / "Documents" / "My Games" / "Salient").string();
  const std::string roots[] = {"MULTIPLAYER", user + "/MULTIPLAYER", user + "/CAMPAIGNS"};
  auto readAll = [&] {
    uint32_t chunks = 0;
    for (const std::string& root : roots) {
      const auto folders = FindFilesInDir((root + "/*").c_str(), false);
      for (uint32_t i = 0; folders && i < folders->mArrayCount; ++i) {
        const std::string folder = root + "/" + (*folders)[i].fileName;
        CParserFile campaign((folder + "/CAMPAIGN.TXT").c_str(), false);
        chunks += campaign.GetChunkCount();
        for (uint32_t s = 0; s < campaign.GetChunkCount(); ++s) {
          const std::string map = folder + "/SCENARIOS/" + campaign.GetChunk(static_cast<int32_t>(s))->GetName() + ".RKM";
          CParserFile scenario(map.c_str(), "RAIN", false, true);
          chunks += scenario.GetCRC() != 0 ? 0 : 1;
        }
        CParserFile armies((folder + "/ARMYLIST.TXT").c_str(), false, true);
        chunks += armies.GetChunkCount();
        gStringStore->LoadLanguage(folder.c_str(), LOBBY_CATALOGUE_STRINGS);
        gStringStore->UnloadGroup(LOBBY_CATALOGUE_STRINGS);
      }
    }
    return chunks;
  };
  if (!BenchCheck(state, readAll() == 180, "the files do not hold 120 scenarios and 60 armies")) return;
  for (auto _ : state) benchmark::DoNotOptimize(readAll());
}
BENCHMARK(BM_CatalogueFilesOnly20)->Unit(benchmark::kMillisecond);
BENCH_RATIO("catalogue refresh / its files read alone", "BM_LobbyCatalogueRefresh20", "BM_CatalogueFilesOnly20");

}  // namespace
