// The play-by-mail lobby's hot paths: a games list of 500 entries read from its reply (the
// status line, the JSON, each entry's checks and its MiscData), and the packing of a turn
// before its upload (the turn compressed at level 9 behind its entry, then inflated once as a
// test) for the save of a 64 against 64 battle on the largest map.
//
// Before timing, the list must give its 500 records and the packed turn must unpack to the
// bytes it was made of. Beside the packing, zlib alone doing the same work (deflate at level
// 9, one whole inflate), and the ratio.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/state/BattleStateAccess.h"
#include "lobby/LobbyBodies.h"
#include "lobby/LobbyReplies.h"

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string GamesReply(int count) {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    Json::Value entry;
    entry["ChallengeID"] = std::to_string(i);
    entry["InstanceID"] = std::to_string(1000 + i);
    entry["TurnPlayer"] = i % 2 ? "ann" : "bob";
    entry["TurnSide"] = i % 2 ? "1" : "0";
    entry["TurnNum"] = std::to_string(i % 40);
    entry["StartDate"] = "2026-01-01 10:00:00";
    entry["LastChangeDate"] = "2026-01-02 11:30:00";
    TMiscData misc;
    misc.mapName = "MP*SCENARIO" + std::to_string(i % 17);
    misc.hasMapCRC = true;
    misc.mapCRC = 0x1000u * static_cast<uint32_t>(i);
    misc.comment = "good luck^21 ";
    entry["MiscData"] = WriteMiscData(misc);
    entry["CreatedBy"] = "CLIENT";
    entry["MiscDataCRC32"] = std::to_string(3000000000u + static_cast<uint32_t>(i));
    entry["CRC32"] = std::to_string(4000000000u - static_cast<uint32_t>(i));
    entry["GameOver"] = "false";
    for (const char* name : {"ann", "bob"}) {
      Json::Value player;
      player["Name"] = name;
      player["Side"] = name[0] == 'a' ? "2" : "1";
      player["Awards"] = "5";
      player["Viewed"] = "true";
      entry["Players"].append(player);
    }
    list.append(entry);
  }
  return "0\r\n" + WriteCompactJson(list);
}

void BM_LobbyGamesList500(benchmark::State& state) {
  const std::string reply = GamesReply(500);
  const LobbyMissingScenario none = [](const std::string&, bool) { return false; };
  std::vector<TLobbyGame> games;
  if (!BenchCheck(state, ParseGamesList(reply, "ann", none, games) == 0 && games.size() == 500 &&
                              games[499].instanceId == 1499 && games[499].mapName == "MP*SCENARIO6",
                  "the list did not give its 500 games")) {
    return;
  }
  for (auto _ : state) {
    ParseGamesList(reply, "ann", none, games);
    benchmark::DoNotOptimize(games.data());
  }
  state.counters["bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_LobbyGamesList500)->Unit(benchmark::kMillisecond);

std::string TurnText() {
  benchfield::CBattleField field(std::make_unique<CNoBuiltins>());
  ScreenState(field.battle).mLogStateSizes = false;
  benchfield::LayDataTiles(*field.battle);
  std::FILE* file = std::tmpfile();
  field.battle->SaveGame().SaveBattle(file, false);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) text.clear();
  std::fclose(file);
  return text;
}

void BM_LobbyPackTurn64v64(benchmark::State& state) {
  const std::string turn = TurnText();
  std::string body;
  std::string entry;
  std::vector<uint8_t> back;
  const bool packed = !turn.empty() &&
                      PackTurnBody("MP*FIELD", turn.data(), static_cast<uint32_t>(turn.size()), body) &&
                      UnpackTurnBody(body.data(), body.size(), entry, back) == ETurnUnpack::Ok &&
                      std::string(back.begin(), back.end()) == turn;
  if (!BenchCheck(state, packed, "the packed turn does not unpack to the turn")) return;
  for (auto _ : state) {
    PackTurnBody("MP*FIELD", turn.data(), static_cast<uint32_t>(turn.size()), body);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(turn.size()));
  state.counters["turn_bytes"] = static_cast<double>(turn.size());
  state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_LobbyPackTurn64v64)->Unit(benchmark::kMillisecond);

// The same work with zlib alone: the turn deflated at level 9 into room enough, then inflated
// whole once.
void BM_ZlibPackTurn64v64(benchmark::State& state) {
  const std::string turn = TurnText();
  std::vector<Bytef> packed(compressBound(static_cast<uLong>(turn.size())));
  std::vector<Bytef> back(turn.size());
  uLongf packedLength = static_cast<uLongf>(packed.size());
  uLongf backLength = static_cast<uLongf>(back.size());
  const bool ok =
      compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(turn.data()), turn.size(), 9) == Z_OK &&
      uncompress(back.data(), &backLength, packed.data(), packedLength) == Z_OK &&
      std::string(back.begin(), back.end()) == turn;
  if (!BenchCheck(state, ok, "zlib does not give the turn back")) return;
  for (auto _ : state) {
    packedLength = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(turn.data()), turn.size(), 9);
    backLength = static_cast<uLongf>(back.size());
    uncompress(back.data(), &backLength, packed.data(), packedLength);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(turn.size()));
}
BENCHMARK(BM_ZlibPackTurn64v64)->Unit(benchmark::kMillisecond);
BENCH_RATIO("turn packed for upload / zlib alone", "BM_LobbyPackTurn64v64", "BM_ZlibPackTurn64v64");

}  // namespace
