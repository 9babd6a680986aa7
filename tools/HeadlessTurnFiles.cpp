/*
 * Carries battle turns between headless runs as files in a folder. The sending side writes one
 * file for each half turn through CTurnFolderLobby. The receiving side loads each file into a new
 * battle, replays its orders and adds any out-of-step lines and a hash of the end state to the
 * digest. The log hook is a plain function, so it reaches the current replay's text through
 * gOutOfStepLines.
 */
#include "tools/HeadlessTurnFiles.h"

#include "battle/BattleDisplay.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/KernelReport.h"
#include "tools/HeadlessBattle.h"
#include "world/combat/Combat.h"
#include "world/state/BattleState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The out-of-step lines of the battle's log while a replay runs.
std::string* gOutOfStepLines = nullptr;
void CatchOutOfStep(const char* text) {
  if (gOutOfStepLines && std::strncmp(text, "OOS", 3) == 0) {
    *gOutOfStepLines += text;
    *gOutOfStepLines += '\n';
  }
}

}  // namespace

// Joins a line for each unit, side by side in index order, with the combat seed and hashes the
// whole, so a difference in either changes the result. Without a combat the seed counts as 0.
std::string TurnEndHash(CBattleDisplay& battle) {
  std::string lines;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) lines += UnitLine(side.mUnits[i], "at");
  }
  char seed[16];
  std::snprintf(seed, sizeof seed, "%08x", battle.GetCombat() ? battle.GetCombat()->mSeed : 0u);
  lines += seed;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(
                    HashBytes(reinterpret_cast<const std::uint8_t*>(lines.data()), static_cast<std::uint32_t>(lines.size()))));
  return text;
}

// The zero padding makes order by name equal order by turn up to 9999: 7 gives TURN0007.TXT, which
// sorts before TURN0012.TXT.
std::string TurnFileName(std::int32_t halfTurn) {
  char name[32];
  std::snprintf(name, sizeof name, "TURN%04d.TXT", halfTurn);
  return name;
}

bool CTurnFolderLobby::SendTurn(const std::vector<std::uint8_t>& turnFile, bool, bool) {
  // Truncating means that a half turn sent again replaces its earlier file.
  std::ofstream out(fs::path(mFolder) / TurnFileName(mHalfTurn), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(turnFile.data()), static_cast<std::streamsize>(turnFile.size()));
  if (!out) return false;
  ++mSent;
  return true;
}

void SendHeadlessTurn(CBattleDisplay& battle, CTurnFolderLobby& lobby, std::int32_t halfTurn, std::string& digest) {
  char path[KERNEL_MAX_PATH];
  std::error_code failed;
  if (UserFilePath("SAVES/TEMP.TMP", path)) fs::create_directories(fs::path(path).parent_path(), failed);
  // Must come before the turn is sent, because SendTurn builds the file name from it.
  lobby.SetHalfTurn(halfTurn);
  if (battle.SaveTurnForSending(false) != 1) digest += "turn " + TurnFileName(halfTurn) + " not sent\n";
}

int RunHeadlessReceiver(const THeadlessOptions& given, std::string& digest, std::string& error) {
  std::vector<std::string> files;
  std::error_code failed;
  for (const fs::directory_entry& entry : fs::directory_iterator(given.receiveTurns, failed)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("TURN", 0) == 0) files.push_back(entry.path().string());
  }
  if (failed) {
    error = "cannot read the turn folder " + given.receiveTurns;
    return HEADLESS_EXIT_USAGE;
  }
  // A directory is listed in no particular order, so the sort is what puts the turns in sequence.
  std::sort(files.begin(), files.end());
  // This machine only replays: nobody plays a side here.
  THeadlessOptions options = given;
  options.aiSides = 0;
  options.controllers[0].clear();
  options.controllers[1].clear();

  // Starts out true when no corruption is asked for. Otherwise it turns true at the first file
  // that has orders, so one seed at most is changed in the whole run.
  bool corrupted = !options.corruptFirstSeed;
  int result = HEADLESS_EXIT_OK;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string name = fs::path(files[f]).filename().string();
    std::vector<char> bytes;
    if (!ReadWholeFile(files[f].c_str(), bytes)) {
      digest += "turn " + name + " unreadable\n";
      continue;
    }
    // A new session for each file, so no state passes from one replay to the next.
    CHeadlessBattle session;
    if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
    session.Begin();
    CBattleDisplay& battle = session.Battle();
    CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    // A turn without an initial state is refused as well, since a replay needs a point to start
    // from. The remaining files are still tried.
    if (file.HasError() || !battle.LoadBattle(file) || !battle.mHasInitialState) {
      digest += "turn " + name + " refused\n";
      continue;
    }
    const std::size_t orders = battle.mReplayOrders.size();
    if (!corrupted && orders > 0) {
      battle.mReplayOrders[0].seedBefore ^= 0x5A5A5A5Au;
      corrupted = true;
    }
    std::string lines;
    std::string endHash = "-";
    // If the observer is never called, the digest shows "-" in place of a hash.
    battle.mTurnOrdersObserver = [&](const std::vector<TOrderRecord>&) { endHash = TurnEndHash(battle); };
    gOutOfStepLines = &lines;
    KernelSetLogHook(CatchOutOfStep);
    // -2 asks for a replay; the loop then runs until the position is -1. The body comes first so
    // that at least one update happens.
    battle.mReplayPosition = -2;
    std::int32_t frames = 0;
    // The replay starts at the first update and is over when its position is idle again.
    do {
      battle.Update(true, true);
      ++frames;
    } while (battle.mReplayPosition != -1 && frames < options.maxTicksPerTurn);
    // Unhooked before `lines` goes out of scope, as the hook writes through a pointer to it.
    KernelSetLogHook(nullptr);
    gOutOfStepLines = nullptr;
    if (frames >= options.maxTicksPerTurn) {
      digest += "watchdog: the replay of " + name + " did not end\n";
      // Later files are still replayed, but the exit code stays that of the watchdog.
      result = HEADLESS_EXIT_WATCHDOG;
    }
    // The lambda refers to `endHash`, which is destroyed before the session, so the battle must
    // not keep it.
    battle.mTurnOrdersObserver = nullptr;
    digest += lines;
    digest += "turn " + name + " orders " + std::to_string(orders) + " end " + endHash + "\n";
  }
  return result;
}
