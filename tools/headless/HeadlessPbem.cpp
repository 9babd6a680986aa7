#include "tools/headless/HeadlessPbem.h"

#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "battle/force/ForceLines.h"
#include "battle/orders/ControllerPacer.h"
#include "battle/seams/GameContext.h"
#include "battle/turns/TurnFileSections.h"
#include "data/ParserFile.h"
#include "game/campaign/CampaignEntry.h"
#include "kernel/net/HTTPQueue.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelPath.h"
#include "kernel/text/KernelText.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyHost.h"
#include "lobby/LobbyReplies.h"
#include "lobby/LobbyScenario.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyTransport.h"
#include "platform/os/OsText.h"
#include "tools/headless/HeadlessBattle.h"
#include "tools/headless/HeadlessPbemCoop.h"
#include "tools/headless/HeadlessPbemPlay.h"
#include "tools/headless/HeadlessTurnFiles.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The product tag of the server's scripts, as the program's configuration gives it.
constexpr const char* kProductTag = "SALIENT_pc";
// How long a reply of the server is waited for.
constexpr int kReplyWaitMs = 15000;

// What the lobby asks of the game, for a player without a window: boxes become digest lines
// (texts as their tags, so that a test reads which one came), and a downloaded game is kept
// for the runner to play.
class CHeadlessPbemHost final : public CLobbyHost {
 public:
  explicit CHeadlessPbemHost(std::string& digest) : mDigest(digest) {}

  std::u16string GetString(const char* tag) override { return OsUtf8ToUtf16(tag); }
  void ShowError(const std::u16string& text) override {
    mDigest += "box " + OsUtf16ToUtf8(text.c_str()) + "\n";
    ++boxes;
  }
  void HideScreen(const char*) override {}
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool) override {
    started = true;
    entry = entryText;
    this->turn.assign(static_cast<const char*>(turn), turn ? size : 0);
    this->side = side;
    return true;
  }
  // Skirmishes by mail are not played here.
  int32_t StartSkirmishGame(const char*, size_t) override { return -1; }
  // An entry is held when its campaign folder in the data folder has the scenario's map.
  bool HasCampaignRecord(const std::string& entryText, bool skirmish) override {
    TCampaignEntry parsed;
    if (skirmish || !ParseCampaignEntry(entryText.c_str(), parsed) || parsed.kind > 3 ||
        !KernelIsPlainFileName(parsed.campaign.c_str()) || !KernelIsPlainFileName(parsed.scenario.c_str()))
      return false;
    return FileExists((CampaignEntryFolder(parsed) + "/SCENARIOS/" + parsed.scenario + ".RKM").c_str());
  }
  // The side that sends a turn is always this player's.
  int32_t BattleSide() override { return localSide; }

  void Forget() {
    started = false;
    turn.clear();
  }

  bool started = false;
  std::string entry;
  std::string turn;
  int32_t side = -1;
  int32_t localSide = 0;
  std::uint32_t boxes = 0;

 private:
  std::string& mDigest;
};

// Takes the lobby's replies until `done`, or gives up: false then.
// The wait is counted on the clock: a busy machine stretches each pass well past its sleep.
bool Pump(CLanLobby& lobby, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
  do {
    lobby.ProcessReplies();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Both lists, fresh.
bool Lists(CLanLobby& lobby) {
  Pump(lobby, [&] { return lobby.PendingLists() == 0; });
  lobby.RequestLists();
  return Pump(lobby, [&] { return lobby.PendingLists() == 0; });
}

bool SameName(const std::string& a, const std::string& b) { return KernelStricmp(a.c_str(), b.c_str()) == 0; }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The account file's login and password; false when either is missing.
bool ReadAccount(const std::string& path, std::string& login, std::string& password) {
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("LOGIN ", 0) == 0) login = line.substr(6);
    if (line.rfind("PASSWORD ", 0) == 0) password = line.substr(9);
    WipeText(line);
  }
  return !login.empty() && !password.empty();
}

// The HTTP queue runs while the client does.
struct THttpQueueRun {
  THttpQueueRun() { HTTPQueueStart(); }
  ~THttpQueueRun() { HTTPQueueShutdown(5000); }
  THttpQueueRun(const THttpQueueRun&) = delete;
  THttpQueueRun& operator=(const THttpQueueRun&) = delete;
};

// The step of the force purchase a received file names (a sender hands on 2 or 3), 0 for a turn
// of the battle.
std::uint32_t ReceivedForceStep(CParserFile& file) {
  const std::uint32_t entries[2] = {MAX_MAP_PLACEMENTS, MAX_MAP_PLACEMENTS};
  TForceSection section;
  std::string why;
  // A damaged section is the load's to refuse, with its reason.
  const ETurnSection read = ReadForceSection(file, entries, section, why);
  if (CParserChunk* chunk = file.FindChunk("MPFORCE")) chunk->ClearReadFlags();
  return read == ETurnSection::Read ? section.phase : 0u;
}

// The lines of --force that buy this player's side: the other side's are the other player's.
bool ReadOwnForce(const THeadlessOptions& options, std::int32_t side, std::vector<TForceLine>& own,
                  std::string& error) {
  if (options.forceFile.empty()) return true;
  std::vector<TForceLine> lines;
  if (!ReadForceLines(options.forceFile, lines, error)) return false;
  for (TForceLine& line : lines)
    if (line.side == side) own.push_back(std::move(line));
  return true;
}

// The battle of a downloaded game: the received turn replayed, then this player's half-turn
// played until it is handed to the lobby (`sent`). A finished game (`over`) is only watched: its
// last turn replayed to the result. A battle that ends on this machine, in the replay or in the
// half-turn, goes up at once as the game's last turn, with the game over. Gives the runner's exit
// code.
int PlayDownloadedGame(const THeadlessOptions& given, CHeadlessPbemHost& host, CLanLobby& lobby, std::string& digest,
                       std::string& error, bool& sent, bool over) {
  TCampaignEntry entry;
  const std::string entryText = host.entry.substr(0, host.entry.find('?'));
  // The entry came from the server: only a game for two players of a folder this player holds.
  if (!ParseCampaignEntry(entryText.c_str(), entry) || entry.kind > 3 || !host.HasCampaignRecord(entryText, false)) {
    digest += "game refused: not a game for two players\n";
    return HEADLESS_EXIT_REFUSED;
  }
  // A co-operative game: the lobby's side of this player is its partner's number.
  host.localSide = host.side == 1 ? 1 : 0;
  if (entry.kind >= 2) return PlayCoopDownloadedGame(given, entry, host.turn, host.localSide, lobby, digest, error, sent, over);
  THeadlessOptions options = given;
  options.campaign = CampaignEntryFolder(entry);
  options.scenario = entry.scenario;
  options.gameMode = GAME_MODE_VERSUS;
  options.lobby = &lobby;
  const std::int32_t local = host.side == 1 ? 1 : 0;
  host.localSide = local;
  // The other side's controller is the other player's: only this side's orders are given.
  CControllerPacer pacer(options.inputFrames);
  std::vector<TControllerChat> chat[2];
  if (!options.controllers[local].empty()) {
    std::vector<TControllerLine> lines;
    if (!ReadControllerLines(options.controllers[local], lines, error, &chat[local])) return HEADLESS_EXIT_USAGE;
    pacer.SetLines(local, std::move(lines));
  } else {
    options.aiSides |= 1u << local;
  }
  CHeadlessBattle session;
  if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
  CBattleDisplay& battle = session.Battle();

  int result = HEADLESS_EXIT_OK;
  // A game whose sides buy their forces by mail starts with the steps of the purchase: this
  // side's step is bought, confirmed and sent on its own; the last step received begins the
  // battle, and this side's half-turn follows.
  std::unique_ptr<CParserFile> received;
  if (!host.turn.empty())
    received = std::make_unique<CParserFile>(host.turn.data(), host.turn.size(), false, nullptr, PARSER_ERRORS_RETURN);
  const std::uint32_t receivedStep = received && !received->HasError() ? ReceivedForceStep(*received) : 0;
  if (!received || receivedStep != 0) {
    std::vector<TForceLine> force;
    if (!ReadOwnForce(options, local, force, error)) return HEADLESS_EXIT_USAGE;
    const std::int32_t step = session.BeginForceStep(received.get(), force, error);
    if (step < 0) {
      digest += "force step refused: " + error + "\n";
      error.clear();
      return HEADLESS_EXIT_REFUSED;
    }
    if (received) digest += KernelFormat("received force step %u\n", receivedStep);
    if (step == 1) {
      sent = SaveHeadlessTurn(battle);
      digest += KernelFormat("%s force step %d\n", sent ? "sent" : "not sent", battle.State().mForcePhase);
      return sent ? result : HEADLESS_EXIT_REFUSED;
    }
  } else {
    session.Begin();
  }
  if (received && receivedStep == 0) {
    CParserFile& file = *received;
    if (file.HasError() || !battle.SaveGame().LoadBattle(file) || !battle.State().mHasInitialState) {
      digest += "received turn refused\n";
      return HEADLESS_EXIT_REFUSED;
    }
    // The battle took the file only with the sides the lobby records: the file hands the move
    // to this player's side, so its orders are the other side's.
    const std::size_t orders = battle.State().mReplayOrders.size();
    const TReceivedReplay replay = ReplayReceivedTurn(battle, options.maxTicksPerTurn);
    digest += replay.outOfStep + replay.notRun + ChatListLines(battle);
    digest += KernelFormat("received turn %d orders %zu end %s state %s\n", battle.State().mHalfTurn - 1, orders,
                           replay.endHash.c_str(), replay.stateHash.c_str());
    if (!replay.ended) {
      digest += "watchdog: the replay did not end\n";
      return HEADLESS_EXIT_WATCHDOG;
    }
    if (!replay.InStep()) result = HEADLESS_EXIT_OUT_OF_STEP;
  }
  if (const int end = EndPbemBattle(battle, over, digest, sent, result); end >= 0) return end;
  if (battle.State().mSideToMove != local) {
    digest += KernelFormat("no turn to play: side %d to move, winner %d\n", battle.State().mSideToMove, battle.State().mWinner);
    return result;
  }

  // This player's half-turn, held until its replay would end it (CReplayEndWatch), as the
  // other machine ends it; its end hands it to the lobby.
  CReplayEndWatch watch(false);
  watch.TurnBegins(battle);
  CComputerSides sides(battle, options.aiSides, [&session] { return session.AnswerYes(); });
  const auto sendTurn = [&] {
    // A battle that ended in the half-turn sends it before its end of turn.
    const bool last = battle.State().mWinner != NO_WINNER;
    const std::int32_t halfTurn = battle.State().mHalfTurn - (last ? 0 : 1);
    AddHeadlessChat(battle, chat, halfTurn);
    if (last) return sent = SendLastPbemTurn(battle, digest);
    sent = SaveHeadlessTurn(battle);
    digest += KernelFormat("%s turn %d end %s state %s\n", sent ? "sent" : "not sent", halfTurn,
                           TurnEndHash(battle).c_str(), TurnStateHash(battle).c_str());
    return sent;
  };
  const auto pressEndTurn = [&] { PressHeadlessEndTurn(sides, battle, options.gameMode); };
  return PlayPbemHalfTurn(session, sides, pacer, watch, options.maxTicksPerTurn, sendTurn, pressEndTurn, digest,
                          result);
}

}  // namespace

int RunHeadlessPbem(const THeadlessOptions& options, std::string& digest, std::string& error) {
  std::error_code failed;
  fs::current_path(options.dataFolder, failed);
  if (failed) {
    error = "cannot enter data folder " + options.dataFolder;
    return HEADLESS_EXIT_USAGE;
  }
  std::string login;
  std::string password;
  if (!ReadAccount(options.pbem.account, login, password)) {
    WipeText(password);
    error = "the account file " + options.pbem.account + " needs a LOGIN and a PASSWORD line";
    return HEADLESS_EXIT_USAGE;
  }
  THttpQueueRun queue;
  CHeadlessPbemHost host(digest);
  CLobbyHttpTransport transport;
  CLanLobby lobby(host, transport, LobbyServerFromConfig(options.pbem.server.c_str(), kProductTag));
  const bool connected =
      Pump(lobby, [&] { return lobby.Connect(); }) && Pump(lobby, [&] { return lobby.VersionAccepted(); });
  // The password goes with the first request that needs it and is kept no longer.
  const bool asked = connected && (options.pbem.registerFirst
                                       ? lobby.SendRegister(login, password, password, login + "@example.org")
                                       : lobby.SendLogin(login, password));
  WipeText(password);
  if (!connected) {
    error = "no play-by-mail server answers at " + options.pbem.server;
    return HEADLESS_EXIT_USAGE;
  }
  if (!asked || !Pump(lobby, [&] { return lobby.IsLoggedIn() || host.boxes != 0; }) || !lobby.IsLoggedIn()) {
    error = "the login of " + login + " was refused";
    return HEADLESS_EXIT_REFUSED;
  }
  digest += "logged in as " + login + "\n";
  if (!Lists(lobby)) {
    error = "the server sent no lists";
    return HEADLESS_EXIT_REFUSED;
  }

  int result = HEADLESS_EXIT_OK;
  // What the server refuses shows in a box, as in the lobby screen.
  const auto agreed = [&](bool sentRequest, const char* what) {
    const std::uint32_t boxes = host.boxes;
    if (sentRequest && Lists(lobby) && host.boxes == boxes) return true;
    digest += std::string(what) + " refused\n";
    result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
    return false;
  };
  if (!options.pbem.issue.empty()) {
    TCampaignEntry entry;
    TLobbyChallenge challenge;
    challenge.entryText = options.pbem.issue;
    challenge.sideIndex = options.pbem.side;
    challenge.gameName = options.pbem.issue.substr(0, 63);
    const bool known =
        ParseCampaignEntry(challenge.entryText.c_str(), entry) && host.HasCampaignRecord(challenge.entryText, false);
    challenge.kind = entry.kind;
    challenge.hasMapCRC = true;
    // The scenario's checksum goes with the challenge, as the new-game screen sends it.
    if (known) challenge.mapCRC = static_cast<std::uint32_t>(std::stoul(GetScenarioMapCRC(entry), nullptr, 16));
    if (agreed(known && lobby.IssueChallenge(challenge), "challenge"))
      digest += KernelFormat("issued %s side %d\n", challenge.entryText.c_str(), challenge.sideIndex);
  }
  if (options.pbem.accept) {
    const TLobbyGame* open = nullptr;
    for (const TLobbyGame& challenge : lobby.Challenges())
      if (!open && !SameName(challenge.playerName[0], login) && !challenge.missingScenario) open = &challenge;
    const TLobbyGame chosen = open ? *open : TLobbyGame{};
    if (agreed(open && lobby.AcceptChallenge(chosen, ""), "accept"))
      digest += "accepted " + chosen.mapName + " of " + chosen.playerName[0] + "\n";
  }
  if (options.pbem.claim) {
    const TLobbyGame* stopped = nullptr;
    for (const TLobbyGame& game : lobby.MyGames())
      if (!stopped && !game.gameOver && !SameName(game.turnPlayer, login)) stopped = &game;
    const TLobbyGame chosen = stopped ? *stopped : TLobbyGame{};
    if (agreed(stopped && lobby.KickPlayer(chosen), "claim"))
      digest += KernelFormat("claimed game %d from %s\n", chosen.instanceId, chosen.turnPlayer.c_str());
  }

  // Each game where this player is to move, and each finished one for what its download says.
  const std::vector<TLobbyGame> games = lobby.MyGames();
  for (const TLobbyGame& game : games) {
    if (!game.gameOver && !SameName(game.turnPlayer, login)) continue;
    host.Forget();
    const std::uint32_t boxes = host.boxes;
    const auto downloadStart = std::chrono::steady_clock::now();
    const bool asked = lobby.DownloadInstance(game);
    digest += KernelFormat("game %d turn %d side %d%s\n", game.instanceId, game.turnNum, lobby.GetLocalSide(),
                           game.gameOver ? " over" : "");
    if (!asked || !Pump(lobby, [&] { return host.started || host.boxes != boxes; })) {
      digest += KernelFormat("game %d not downloaded\n", game.instanceId);
      result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
      continue;
    }
    std::fprintf(stderr, "battle_headless: game %d downloaded in %.1f ms\n", game.instanceId,
                 MillisecondsSince(downloadStart));
    if (!host.started) {
      // A finished game's download shows why it ended; any other box is a refusal.
      if (!game.gameOver) result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
      continue;
    }
    bool sent = false;
    result = WorseHeadlessExit(result, PlayDownloadedGame(options, host, lobby, digest, error, sent, game.gameOver));
    if (!sent) continue;
    const auto uploadStart = std::chrono::steady_clock::now();
    Pump(lobby, [&] { return lobby.UploadResult() != LOBBY_UPLOAD_WAITING; });
    const std::int32_t upload = lobby.UploadResult();
    std::fprintf(stderr, "battle_headless: game %d uploaded in %.1f ms\n", game.instanceId,
                 MillisecondsSince(uploadStart));
    if (upload == 0) {
      digest += KernelFormat("game %d uploaded\n", game.instanceId);
    } else {
      digest += KernelFormat("game %d upload refused %d\n", game.instanceId, upload);
      result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
    }
  }
  lobby.LogOut();
  return result;
}
