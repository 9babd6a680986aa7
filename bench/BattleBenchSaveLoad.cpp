// A 64 against 64 battle on the largest map saved and read back: SaveBattle onto a file (the
// whole binary state compressed into its store, then the keys), and the read of that file (the
// text parsed, the store's chunk checked and the state read back into the battle, without
// models). The counters give the save's size in bytes. The field is laid with the data's
// default tile, so that the state names real tile definitions as a scenario's does.
//
// Before timing, the state read back must write the same bytes as the state saved.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "world/state/BattleState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace benchfield;

std::string SaveText(CBattleDisplay& battle) {
  std::FILE* file = std::tmpfile();
  battle.SaveBattle(file, false);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) text.clear();
  std::fclose(file);
  return text;
}

bool ReadBack(CBattleDisplay& battle, const std::string& text) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = file.FindChunk("BATTLE");
  BattleState store;
  if (!chunk || store.ReadChunk(*chunk) == EBattleChunkRead::Corrupt) return false;
  store.SetRefusing(true);
  return battle.ReadBattleState(&store, false);
}

std::vector<std::uint8_t> StateBytes(CBattleDisplay& battle) {
  BattleState store, copy;
  battle.WriteBattleState(&store);
  store.CopyTo(copy);
  return std::vector<std::uint8_t>(copy.GetData(), copy.GetData() + copy.GetDataSize());
}

void BM_SaveBattle64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  field.battle->mLogStateSizes = false;
  LayDataTiles(*field.battle);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = SaveText(*field.battle).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveBattle64v64)->Unit(benchmark::kMillisecond);

void BM_LoadBattle64v64(benchmark::State& state) {
  CBattleField field(std::make_unique<CNoBuiltins>());
  CBattleDisplay& battle = *field.battle;
  battle.mLogStateSizes = false;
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

}  // namespace
