// Two players on one machine whose copies of the Crossroads differ: Ann issues a challenge for
// it from data/, with the checksum her copy of the map has, and Bob's lobby screen, run in a
// data folder of his own, lists it only while his copy of CROSSROADS.RKM has the same bytes.
// One byte anywhere in the file, a line end among them, is enough to hide it: the lobby compares
// the raw bytes, which is why no checkout may convert the shipped data.
#include "game/campaign/CampaignEntry.h"
#include "game/UIHandlerTable.h"
#include "lobby/screens/LobbyChallengeHooks.h"
#include "lobby/screens/LobbyScreen.h"
#include "headless/DataRoot.h"
#include "lobby/LobbyScenario.h"
#include "support/LobbyServerSession.h"
#include "support/LoopbackPbem.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedStringStore.h"
#include "support/TestPaths.h"
#include "support/UIDriver.h"
#include "support/WorkingFolder.h"
#include "tools/maps/MultiplayerMaps.h"
#include "ui/widgets/UIListBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kCrossroadsEntry = "CROSSROADS*CROSSROADS";

// A player's own data folder: data/ linked entry by entry, but for the Crossroads' map, which
// is a copy with `edit` applied.
std::string OwnDataFolder(const std::string& name, const std::function<void(std::string&)>& edit) {
  const fs::path root = testsupport::MakeTempDir(name);
  const fs::path data = headlesstest::DataRoot();
  const fs::path map = CROSSROADS_MAP_PATH;
  fs::create_directories(root / map.parent_path());
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename() != "MULTIPLAYER") fs::create_symlink(entry.path(), root / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(data / "MULTIPLAYER"))
    if (entry.path().filename() != "CROSSROADS") fs::create_symlink(entry.path(), root / "MULTIPLAYER" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(data / map.parent_path().parent_path()))
    if (entry.path().filename() != "SCENARIOS")
      fs::create_symlink(entry.path(), root / map.parent_path().parent_path() / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(data / map.parent_path()))
    if (entry.path().filename() != map.filename()) fs::create_symlink(entry.path(), root / map.parent_path() / entry.path().filename());
  std::string bytes = testsupport::ReadFileBytes((data / map).string());
  edit(bytes);
  std::ofstream((root / map).string(), std::ios::binary) << bytes;
  return root.string();
}

class LobbyMapChecksumTest : public ::testing::Test {
 protected:
  LobbyMapChecksumTest() : strings("DATA/TEXT") {
    ui.Manager().SetTypeFactory(UI_TYPE_LOBBY, &CLobbyScreen::Make);
    ui.Manager().SetHandlerLookup(LookupUIHandler);
    for (const char* file : {"MPLOGIN", "MPHELP", "LOBBYTALKING", "CONFIRM", "ERROR", "GETSTRING"})
      EXPECT_TRUE(ui.LoadFile((std::string("CORE/UI/") + file + ".TXT").c_str())) << file;
  }

  void SetUp() override { ASSERT_TRUE(loopback.Start()); }
  void TearDown() override {
    // The screen goes before the transport it was given.
    ui.Manager().RemoveScreen("Lobby");
    SetLobbyScreenServices({});
  }

  // Waits for what the server's replies bring, at most ten seconds.
  template <class Done>
  bool Until(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      ui.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  // The open challenges Bob's lobby screen lists when it runs in `folder`, by challenger.
  std::vector<std::string> ListedFor(const std::string& folder) {
    testsupport::ScopedWorkingFolder bobs(folder);
    TLobbyScreenServices services;
    services.gameHost = &game;
    services.transport = &http;
    services.server = TLobbyServer{server.Address(), "SALIENT_pc"};
    services.makeChallenges = [] { return std::make_unique<CLobbyChallengeHooks>(); };
    SetLobbyScreenServices(services);
    // A screen of its own for each folder: it knows the scenarios of the folder it runs in.
    ui.Manager().RemoveScreen("Lobby");
    EXPECT_TRUE(ui.LoadFile("CORE/UI/LOBBY.TXT"));
    ui.Show("Lobby");
    ui.Tick(8);
    CLobbyScreen* screen = CLobbyScreen::Get();
    std::vector<std::string> listed;
    if (!screen || !Until([&] { return ui.Shown("MPLogin"); })) return {"<no login>"};
    ui.Find("MPLoginLoginBox")->SetText(u"bob");
    ui.Find("MPLoginPWBox")->SetText(u"pw");
    ui.Press("MPLoginOK");
    if (!Until([&] { return screen->Lobby().IsLoggedIn() && screen->Lobby().PendingLists() == 0; })) return {"<no login>"};
    if (ui.Shown("MPHelp")) ui.Hide("MPHelp");
    ui.Press("LobbyAcceptButton");
    if (!Until([&] { return screen->Lobby().PendingLists() == 0 && !screen->Lobby().Challenges().empty(); }))
      return {"<no challenges>"};
    ui.Tick(2);
    auto* list = dynamic_cast<CUIListBox*>(ui.Find("LobbyAcceptList"));
    for (int32_t i = 0; list && i < list->GetItemCount(); ++i)
      listed.push_back(screen->Lobby().Challenges()[list->GetItem(i).data].playerName[0]);
    ui.Press("LobbyExitButton");
    ui.Hide("Lobby");
    ui.Tick(8);
    return listed;
  }

  testsupport::ScopedWorkingFolder data{headlesstest::DataRoot()};
  CScopedStringStore strings;
  CUIDriver ui;
  testsupport::CLoopbackPbem loopback;
  pbem::CPbemServer& server = loopback.server;
  testsupport::CRecordingLobbyHost game;
  CLobbyHttpTransport http;
};

TEST_F(LobbyMapChecksumTest, AChallengeIsListedOnlyWhereTheMapHasTheSameBytes) {
  // Ann's challenge carries the checksum of her copy, as the new-game screen gives it.
  testsupport::LogInLobby(game, http, "bob", true, [] { return false; })->LogOut();
  auto ann = testsupport::LogInLobby(game, http, "ann", true, [] { return false; });
  TCampaignEntry entry;
  ASSERT_TRUE(ParseCampaignEntry(kCrossroadsEntry, entry));
  TLobbyChallenge challenge;
  challenge.entryText = kCrossroadsEntry;
  challenge.gameName = "Crossroads";
  challenge.hasMapCRC = true;
  challenge.mapCRC = static_cast<std::uint32_t>(std::strtoul(GetScenarioMapCRC(entry).c_str(), nullptr, 16));
  ASSERT_NE(challenge.mapCRC, 0u);
  ASSERT_TRUE(ann->IssueChallenge(challenge));
  ASSERT_TRUE(testsupport::PumpLobby(*ann, [&] { return server.Challenges().size() == 1; }));
  ann->LogOut();

  const std::string map = testsupport::ReadFileBytes(headlesstest::DataRoot() + "/" + CROSSROADS_MAP_PATH);
  const std::size_t tiles = map.find("[TILES]");
  ASSERT_NE(tiles, std::string::npos);
  struct TCopy {
    const char* name;
    std::function<void(std::string&)> edit;
    bool listed;
  };
  const TCopy copies[] = {
      {"the same bytes", [](std::string&) {}, true},
      {"a digit of the points", [](std::string& b) { b[b.find("POINTS0 900") + 8] = '8'; }, false},
      {"a byte deep in the tiles", [tiles](std::string& b) { b[b.find('\n', tiles + 1000) - 1] ^= 1; }, false},
      {"the first line ending in CR LF", [](std::string& b) { b.insert(b.find('\n'), 1, '\r'); }, false},
      {"the last byte", [](std::string& b) { b.back() ^= 1; }, false},
  };
  int n = 0;
  for (const TCopy& copy : copies) {
    SCOPED_TRACE(copy.name);
    const std::string folder = OwnDataFolder("bob_data_" + std::to_string(n++), copy.edit);
    EXPECT_EQ(testsupport::ReadFileBytes(folder + "/" + CROSSROADS_MAP_PATH) == map, copy.listed);
    const std::vector<std::string> listed = ListedFor(folder);
    EXPECT_EQ(listed, copy.listed ? std::vector<std::string>{"ann"} : std::vector<std::string>{});
  }
}

}  // namespace
