// The lobby screen's lists: 500 own games and 500 open challenges, as the server's replies
// gave them, filled into the three list boxes of the game's own LOBBY screen (sorted, counted,
// filtered, each row's texts made), as after every list reply and every filter or header
// click. Beside it the sorting alone, the part that grows faster than the rows.
//
// Before timing, the lists must hold the rows the records give: the own-turn games, and every
// challenge but the player's own in the accept list.
#include "BenchMain.h"
#include "lobby/screens/LobbyScreen.h"
#include "lobby/LobbyBodies.h"
#include "tools/support/NullUISeams.h"
#include "tools/support/RecordingLobby.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Runs the real lobby screen on a recording host and transport, and times refilling its lists and
// sorting alone. The reply builders derive each entry's fields from its index, so the row counts
// are known beforehand. CLobbyBenchScreen sets up the UI manager and services, logs in as ann and
// hands those replies to the lobby; both benchmarks then work on the records parsed from them.
// CBenchChallenges answers the scenario lookups.
constexpr int kCount = 500;

// The leading star and the number vary apart, which gives 46 different maps over the 500 entries:
// i = 25 is MP*SCEN2, i = 27 is *MP*SCEN4.
std::string Misc(int i) {
  TMiscData misc;
  misc.mapName = (i % 3 == 0 ? "*MP" : "MP") + std::string("*SCEN") + std::to_string(i % 23);
  misc.coop = i % 4 == 0;
  misc.comment = "good luck^21 ";
  return WriteMiscData(misc);
}

// Days stop at 28, so every month has them: i = 499 gives month 8, day 24, 19:19.
std::string Date(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
  return text;
}

Json::Value Player(const std::string& name, const char* side) {
  Json::Value player;
  player["Name"] = name;
  player["Side"] = side;
  player["Awards"] = "5";
  return player;
}

std::string GamesReply() {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < kCount; ++i) {
    Json::Value e;
    e["ChallengeID"] = std::to_string(i);
    e["InstanceID"] = std::to_string(1000 + i);
    // Odd entries are ann's turn, 250 of the 500. The finished games below are multiples of ten
    // and so even: none of them is among those 250.
    e["TurnPlayer"] = i % 2 ? "ann" : "bob" + std::to_string(i);
    e["TurnSide"] = "0";
    e["TurnNum"] = "4";
    e["StartDate"] = Date(i);
    e["LastChangeDate"] = Date(i * 7);
    e["MiscData"] = Misc(i);
    e["CreatedBy"] = "CLIENT";
    e["MiscDataCRC32"] = "1";
    e["CRC32"] = "2";
    e["GameOver"] = i % 10 == 0;
    e["Players"].append(Player("ann", "0"));
    e["Players"].append(Player("bob" + std::to_string(i), "1"));
    list.append(e);
  }
  return "0\n" + WriteCompactJson(list);
}

std::string ChallengesReply() {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < kCount; ++i) {
    Json::Value e;
    // Ten entries, i = 0, 50 and so on up to 450, are ann's own. 37 shares no factor with 500, so
    // the other names all differ yet come out of order: i = 13 is cy481, i = 14 is cy18.
    const std::string name = i % 50 == 0 ? "ann" : "cy" + std::to_string(i * 37 % kCount);
    e["ChallengeID"] = std::to_string(5000 + i);
    e["ChallengerName"] = name;
    e["Players"].append(Player(name, i % 2 ? "1" : "2"));
    e["IssueDate"] = Date(i * 13);
    e["MiscData"] = Misc(i);
    e["MiscDataCRC32"] = "3";
    e["Private"] = i % 5 == 0;
    list.append(e);
  }
  return "0\n" + WriteCompactJson(list);
}

// Every scenario is installed: the lists show names, not the missing-scenario row.
class CBenchChallenges final : public CLobbyChallengeHooks {
 public:
  // Fills the entry on the first lookup of a map name and finds it again after that. Pointers into
  // a std::map stay valid as it grows, so earlier results hold while this object lives. The name
  // is what follows the last star, SCEN4 for MP*SCEN4; without a star it is the whole text, as
  // npos + 1 is 0.
  const TLobbyScenarioInfo* FindScenario(const TLobbyGame& game) override {
    TLobbyScenarioInfo& info = mInfos[game.mapName];
    if (info.name.empty()) info = {LobbyShownText(game.mapName.substr(game.mapName.rfind('*') + 1)), u"A scenario.", 0, {u"A", u"B"}};
    return &info;
  }
  std::map<std::string, TLobbyScenarioInfo> mInfos;
};

class CLobbyBenchScreen {
 public:
  CLobbyBenchScreen() {
    // The script paths below are relative to this folder.
    std::filesystem::current_path(std::filesystem::path(SALIENT_BENCH_SOURCE_DIR) / "data");
    mUI = std::make_unique<CUIManager>(mSeams.Context());
    SetUIManager(mUI.get());
    TLobbyScreenServices services;
    services.gameHost = &mHost;
    services.transport = &mTransport;
    services.server = TLobbyServer{"https://pbem.example", "SALIENT_pc"};
    services.makeChallenges = [] { return std::make_unique<CBenchChallenges>(); };
    SetLobbyScreenServices(services);
    mUI->SetTypeFactory(UI_TYPE_LOBBY, &CLobbyScreen::Make);
    CUIScript loader(*mUI);
    for (const char* file : {"LOBBY", "MPLOGIN", "MPHELP", "LOBBYTALKING", "CONFIRM", "ERROR"})
      loader.LoadFile((std::string("CORE/UI/") + file + ".TXT").c_str());
    mUI->ShowScreen("Lobby");
    for (int i = 0; i < 8; ++i) {
      mUI->Tick();
      mUI->UpdateScreens(true);
    }
    CLobbyScreen* screen = CLobbyScreen::Get();
    // Without a screen no replies are queued; the benchmarks test Screen() for null and stop at
    // their check.
    if (!screen) return;
    mTransport.Reply(LOBBY_INFO, "0\n{}");
    screen->Lobby().ProcessReplies();
    screen->Lobby().SendLogin("ann", "pw");
    mTransport.Reply(LOBBY_LOGIN, "0\n{\"ErrorCode\":\"0\"}");
    mTransport.Reply(LOBBY_GAMES, GamesReply());
    mTransport.Reply(LOBBY_CHALLENGES, ChallengesReply());
    for (int i = 0; i < 3; ++i) screen->Lobby().ProcessReplies();
  }
  // The manager is destroyed while the global pointer and the services are still set. The services
  // are cleared before the members go, because they hold the addresses of mHost and mTransport.
  ~CLobbyBenchScreen() {
    mUI.reset();
    SetUIManager(nullptr);
    SetLobbyScreenServices({});
  }
  CLobbyScreen* Screen() { return CLobbyScreen::Get(); }
  int32_t Rows(const char* list) { return dynamic_cast<CUIListBox*>(mUI->FindObject(list))->GetItemCount(); }

 private:
  CNullUISetup mSeams;
  testsupport::CRecordingLobbyHost mHost;
  testsupport::CRecordingLobbyTransport mTransport;
  std::unique_ptr<CUIManager> mUI;
};

void BM_LobbyFillLists500(benchmark::State& state) {
  CLobbyBenchScreen bench;
  CLobbyScreen* screen = bench.Screen();
  // It is ann's turn in 250 games; of the 500 challenges 10 are her own and 490 are left to
  // accept. The null test comes first, so the lists are not touched when there is no screen.
  const bool filled = screen && screen->Lobby().MyGames().size() == kCount &&
                      screen->Lobby().Challenges().size() == kCount &&
                      bench.Rows("LobbyMyGamesList") == 250 && bench.Rows("LobbyAcceptList") == 490 &&
                      bench.Rows("LobbyIssueList") == 10;
  if (!BenchCheck(state, filled, "the lists did not show their rows")) return;
  for (auto _ : state) {
    screen->FillMyGamesList(true);
    benchmark::DoNotOptimize(screen->FillAcceptList());
  }
}
BENCHMARK(BM_LobbyFillLists500)->Unit(benchmark::kMillisecond);

void BM_LobbySortOnly500(benchmark::State& state) {
  CLobbyBenchScreen bench;
  CLobbyScreen* screen = bench.Screen();
  if (!BenchCheck(state, screen && screen->Lobby().Challenges().size() == kCount, "no challenges")) return;
  // Asks the hooks the screen itself holds, so once a map name has been seen a call costs only a
  // map search.
  const LobbyScenarioLookup lookup = [&](const TLobbyGame& g) { return screen->Challenges().FindScenario(g); };
  for (auto _ : state) {
    benchmark::DoNotOptimize(SortLobbyGames(screen->Lobby().MyGames(), LOBBY_SORT_DATE + LOBBY_SORT_DESCENDING, lookup));
    benchmark::DoNotOptimize(SortLobbyGames(screen->Lobby().Challenges(), LOBBY_SORT_PRIVACY, lookup));
  }
}
BENCHMARK(BM_LobbySortOnly500)->Unit(benchmark::kMillisecond);

}  // namespace
