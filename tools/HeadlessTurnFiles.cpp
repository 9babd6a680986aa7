#include "tools/HeadlessTurnFiles.h"

#include "battle/BattleDisplay.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/KernelReport.h"
#include "tools/HeadlessBattle.h"
#include "world/state/BattleState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The hash of a store's data, as the digest prints it.
std::string StoreHash(BattleState& store) {
  BattleState copy;
  store.CopyTo(copy);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(HashBytes(copy.GetData(), copy.GetDataSize())));
  return text;
}

// The out-of-step lines of the battle's log while a replay runs.
std::string* gOutOfStepLines = nullptr;
void CatchOutOfStep(const char* text) {
  if (gOutOfStepLines && std::strncmp(text, "OOS", 3) == 0) {
    *gOutOfStepLines += text;
    *gOutOfStepLines += '\n';
  }
}

// The turn file's sections into the battle: its orders, trace, chat and force choices, and the
// state its turn began in into the battle's store. False with the reason when it is refused.
bool ReadTurnFile(CBattleDisplay& battle, CParserFile& file, std::string& why) {
  if (file.HasError()) {
    why = file.GetError();
    return false;
  }
  if (battle.ReadReplay(file, &why) == ETurnSection::Damaged || battle.ReadMPChat(file, &why) == ETurnSection::Damaged ||
      battle.ReadMPForce(file, &why) == ETurnSection::Damaged) {
    return false;
  }
  CParserChunk* initial = file.FindChunk("INITIAL");
  if (!initial || battle.GetStore().ReadChunk(*initial) == EBattleChunkRead::Corrupt) {
    why = "no start state";
    return false;
  }
  battle.mHasInitialState = 1;
  return true;
}

// The start state a turn file carries, as a hash; "-" when it has none.
std::string InitialHash(const std::string& path) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path.c_str(), bytes)) return "-";
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* initial = file.FindChunk("INITIAL");
  BattleState store;
  if (!initial || store.ReadChunk(*initial) == EBattleChunkRead::Corrupt) return "-";
  return StoreHash(store);
}

}  // namespace

std::string TurnFileName(std::int32_t halfTurn) {
  char name[32];
  std::snprintf(name, sizeof name, "TURN%04d.TXT", halfTurn);
  return name;
}

bool CTurnFolderLobby::SendTurn(const std::vector<std::uint8_t>& turnFile, bool, bool) {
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
  std::sort(files.begin(), files.end());
  // This machine only replays: nobody plays a side here.
  THeadlessOptions options = given;
  options.aiSides = 0;
  options.controllers[0].clear();
  options.controllers[1].clear();

  bool corrupted = !options.corruptFirstSeed;
  int result = HEADLESS_EXIT_OK;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string name = fs::path(files[f]).filename().string();
    std::vector<char> bytes;
    if (!ReadWholeFile(files[f].c_str(), bytes)) {
      digest += "turn " + name + " unreadable\n";
      continue;
    }
    CHeadlessBattle session;
    if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
    session.Begin();
    CBattleDisplay& battle = session.Battle();
    CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    std::string why;
    if (!ReadTurnFile(battle, file, why)) {
      digest += "turn " + name + " refused: " + why + "\n";
      continue;
    }
    const std::size_t orders = battle.mReplayOrders.size();
    if (!corrupted && orders > 0) {
      battle.mReplayOrders[0].seedBefore ^= 0x5A5A5A5Au;
      corrupted = true;
    }
    std::string lines;
    gOutOfStepLines = &lines;
    KernelSetLogHook(CatchOutOfStep);
    battle.mReplayPosition = -2;
    std::int32_t frames = 0;
    // The replay starts at the first update and is over when its position is idle again.
    do {
      battle.Update(true, true);
      ++frames;
    } while (battle.mReplayPosition != -1 && frames < options.maxTicksPerTurn);
    KernelSetLogHook(nullptr);
    gOutOfStepLines = nullptr;
    if (frames >= options.maxTicksPerTurn) {
      digest += "watchdog: the replay of " + name + " did not end\n";
      result = HEADLESS_EXIT_WATCHDOG;
    }
    const std::string state = StoreHash(battle.GetStore());
    const std::string next = f + 1 < files.size() ? InitialHash(files[f + 1]) : state;
    digest += lines;
    digest += "turn " + name + " orders " + std::to_string(orders) + " state " + state + " next " + next +
              (state == next ? " same\n" : " differs\n");
  }
  return result;
}
