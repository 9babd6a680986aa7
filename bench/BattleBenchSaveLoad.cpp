// A 64 against 64 battle on the largest map saved and read back: SaveBattle onto a file (the
// whole binary state compressed into its store, then the keys), and the read of that file (the
// text parsed, the store's chunk checked and the state read back into the battle, without
// models). The counters give the save's size in bytes. The field is laid with the data's
// default tile, so that the state names real tile definitions as a scenario's does.
//
// Before timing, the state read back must write the same bytes as the state saved.
//
// Beside them, the whole campaign save around that battle: the game's keys, the header and a
// [CAMPAIGN] chunk with variables, an array and 64 carried units a side for two scenarios,
// then the battle's sections; and its read: the header and the campaign's chunk, then the
// battle's state as above. Before timing, the campaign read back must write the same chunk.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/state/BattleStateAccess.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "platform/os/OsFolders.h"
#include "game/campaign/Campaign.h"
#include "game/saves/SavedGame.h"
#include "world/state/BattleState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace benchfield;

// What `write` puts onto a file, as text.
std::string WrittenText(const std::function<void(std::FILE*)>& write) {
  std::FILE* file = std::tmpfile();
  write(file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) text.clear();
  std::fclose(file);
  return text;
}

std::string SaveText(CBattleDisplay& battle) {
  return WrittenText([&](std::FILE* file) { battle.SaveGame().SaveBattle(file, false); });
}

bool ReadBack(CBattleDisplay& battle, const std::string& text) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = file.FindChunk("BATTLE");
  BattleState store;
  if (!chunk || store.ReadChunk(*chunk) == EBattleChunkRead::Corrupt) return false;
  store.SetRefusing(true);
  return battle.StateStore().ReadBattleState(&store, false);
}

std::vector<std::uint8_t> StateBytes(CBattleDisplay& battle) {
  BattleState store, copy;
  battle.StateStore().WriteBattleState(&store);
  store.CopyTo(copy);
  return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
}

// Times a save; the counter gives its size.
void TimeSaves(benchmark::State& state, const std::function<std::string()>& save) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = save().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_SaveBattle64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  ScreenState(field.battle).mLogStateSizes = false;
  LayDataTiles(*field.battle);
  TimeSaves(state, [&] { return SaveText(*field.battle); });
}
BENCHMARK(BM_SaveBattle64v64)->Unit(benchmark::kMillisecond);

void BM_LoadBattle64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  CBattleDisplay& battle = *field.battle;
  ScreenState(battle).mLogStateSizes = false;
  LayDataTiles(battle);
  const std::string text = SaveText(battle);
  const std::vector<std::uint8_t> before = StateBytes(battle);
  if (!ReadBack(battle, text) || StateBytes(battle) != before) {
    state.SkipWithError("the state read back is not the state saved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadBack(battle, text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadBattle64v64)->Unit(benchmark::kMillisecond);

// A campaign of two scenarios that carries units over, with a few variables and an array, and
// 64 units a side carried into each scenario.
// It lives in the player's folder, as a save's campaign must: a scratch one unless one is set.
std::unique_ptr<CCampaign> BenchCampaign() {
  const std::string scratch =
      BenchTempFolder("docs").string();
  const bool ownScratch = std::getenv("SALIENT_DOCUMENTS") == nullptr;
  if (ownScratch) setenv("SALIENT_DOCUMENTS", scratch.c_str(), 1);
  const std::filesystem::path folder =
      std::filesystem::path(OsDocumentsFolder()) / UserFilesFolder() / "CAMPAIGNS" / "BENCH";
  std::filesystem::create_directories(folder);
  if (std::FILE* file = std::fopen((folder / "CAMPAIGN.TXT").c_str(), "wb")) {
    std::fputs("CARRYOVER TRUE\nVAR GOLD\nVAR FAME\nVAR $VISITED\n[FIRST]\n[SECOND]\n", file);
    std::fclose(file);
  }
  std::unique_ptr<CCampaign> campaign = CCampaign::Create(folder.c_str(), TCampaignHost{});
  std::filesystem::remove_all(ownScratch ? std::filesystem::path(scratch) : folder);
  if (!campaign) return nullptr;
  for (std::int32_t i = 0; i < 8; ++i) campaign->FindVar("GOLD")[i] = 1000 + i;
  for (std::int32_t i = 0; i < 256; ++i) campaign->FindArray("$VISITED")[i] = i * 7;
  for (std::int32_t scenario = 0; scenario < 2; ++scenario)
    for (std::int32_t side = 0; side < 2; ++side)
      for (std::int32_t slot = 0; slot < CARRYOVER_SLOTS; ++slot) {
        std::int32_t* record = campaign->GetCarriedSlot(scenario, side, slot);
        record[0] = 1;
        record[1] = slot + 1;
        record[2] = 8;
        record[3 + slot % 7] = slot;
      }
  return campaign;
}

std::string CampaignSaveText(CBattleDisplay& battle, const CCampaign& campaign) {
  // A save names its scenario; the field was set up from none.
  ScreenState(battle).mSetup.scenarioName = "FIELD";
  TSaveHeader header;
  header.SetCampaign(campaign.GetFolder());
  header.SetSaveName(u"Bench save");
  header.autoNumber = 3;
  return WrittenText([&](std::FILE* file) { CSavedGame::Write(file, 0, &campaign, 1, header, &battle, false); });
}

std::string CampaignChunk(const CCampaign& campaign) {
  return WrittenText([&](std::FILE* file) { campaign.WriteSave(file); });
}

// The header and the campaign's chunk, then the battle's state.
bool ReadCampaignSave(CBattleDisplay& battle, CCampaign& campaign, const std::string& text) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CSavedGame saved;
  if (!saved.Read(file)) return false;
  campaign.ReadSave(file);
  CParserChunk* chunk = file.FindChunk("BATTLE");
  BattleState store;
  if (file.HasError() || !chunk || store.ReadChunk(*chunk) == EBattleChunkRead::Corrupt) return false;
  store.SetRefusing(true);
  return battle.StateStore().ReadBattleState(&store, false);
}

void BM_SaveCampaignGame64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  ScreenState(field.battle).mLogStateSizes = false;
  LayDataTiles(*field.battle);
  std::unique_ptr<CCampaign> campaign = BenchCampaign();
  if (!campaign) {
    state.SkipWithError("the campaign was not made");
    return;
  }
  TimeSaves(state, [&] { return CampaignSaveText(*field.battle, *campaign); });
}
BENCHMARK(BM_SaveCampaignGame64v64)->Unit(benchmark::kMillisecond);

void BM_LoadCampaignGame64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  CBattleDisplay& battle = *field.battle;
  ScreenState(battle).mLogStateSizes = false;
  LayDataTiles(battle);
  std::unique_ptr<CCampaign> campaign = BenchCampaign();
  if (!campaign) {
    state.SkipWithError("the campaign was not made");
    return;
  }
  const std::string text = CampaignSaveText(battle, *campaign);
  const std::string chunk = CampaignChunk(*campaign);
  const std::vector<std::uint8_t> before = StateBytes(battle);
  std::unique_ptr<CCampaign> other = BenchCampaign();
  for (std::int32_t i = 0; other && i < 8; ++i) other->FindVar("GOLD")[i] = 0;
  if (!other || !ReadCampaignSave(battle, *other, text) || CampaignChunk(*other) != chunk ||
      StateBytes(battle) != before) {
    state.SkipWithError("the game read back is not the game saved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadCampaignSave(battle, *other, text));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadCampaignGame64v64)->Unit(benchmark::kMillisecond);

}  // namespace
