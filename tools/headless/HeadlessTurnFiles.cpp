#include "tools/headless/HeadlessTurnFiles.h"

#include "battle/BattleDisplay.h"
#include "battle/SyncSeedGuard.h"
#include "battle/VizQueue.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/orders/ControllerLine.h"
#include "data/FileBytes.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsText.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "tools/headless/HeadlessBattle.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/state/BattleState.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>
#include <utility>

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

namespace {

// The id the floating texts take while they are set aside.
constexpr std::int32_t kSetAsideText = INT32_MIN;

}  // namespace

std::string TurnStateHash(CBattleDisplay& battle) {
  // Each of these is set aside for the write and put back after it. Besides the selection and
  // the computer's globals: the units' destinations and the map's team records are the
  // computer's plan, which its team passes change within its turn; a unit's ordered flag is
  // the player's own mark of the units given an order, set where the order is given and not
  // by its replay; the terrain a tile shows and the texts that float up are what the viewing
  // side has seen, and the two machines view from different sides; a tile's engine marks are
  // drawn for the player (the selected unit's move range, the scripts' tile display), and a
  // card chosen in the turn as played deselects the unit its replay leaves selected. The
  // tiles' threat maps are the computer's scratch: its planning fills them on the machine that
  // plays it, and a machine that only replays its orders holds what those orders wrote. What
  // a turn did with them shows in its units' moves, which the hash keeps.
  const std::int32_t selected = battle.State().mSelectedUnit;
  battle.SetSelectionIndex(-1);
  // A co-operative partner's number is each machine's own.
  const std::int32_t partner = battle.State().mLocalCoopSlot;
  battle.SetLocalCoopSlot(-1);
  std::vector<std::pair<std::int32_t, std::int32_t>> destinations;
  std::vector<std::uint8_t> ordered;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i) {
      destinations.emplace_back(side.mUnits[i].mDestX, side.mUnits[i].mDestY);
      ordered.push_back(side.mUnits[i].mActed);
      side.mUnits[i].mDestX = side.mUnits[i].mDestY = -1;
      side.mUnits[i].mActed = 0;
    }
  }
  // The floating texts and the map pins' markers go (each player sees and pins for himself);
  // the scenario's permanent markers stay, in their order.
  std::unique_ptr<CBattleTextManager> texts;
  if (CBattleTextManager* shownTexts = battle.GetTextManager()) {
    texts = std::make_unique<CBattleTextManager>(*shownTexts);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < shownTexts->GetCount(); ++i) {
      const TBattleText& entry = shownTexts->GetEntry(i);
      if (entry.life == -1 && !IsMapPinMarkerId(entry.id)) shownTexts->GetEntry(kept++) = entry;
    }
    for (std::uint32_t i = kept; i < shownTexts->GetCount(); ++i) shownTexts->GetEntry(i).id = kSetAsideText;
    shownTexts->HideTextMarker(kSetAsideText);
  }
  std::vector<std::pair<std::uint32_t, TBattleAnimSlot>> pinModels;
  for (std::uint32_t i = 0; i < BATTLE_ANIM_SLOTS; ++i) {
    const TBattleAnimSlot& slot = battle.State().mAnimSlots[i];
    if (!slot.IsUsed() || !IsMapPinMarkerId(slot.loop)) continue;
    pinModels.emplace_back(i, slot);
    battle.Effects().SetAnimSlot(i, TBattleAnimSlot{});
  }
  std::vector<std::uint8_t> shown;
  CBattleMap* map = battle.GetMap();
  std::vector<MapAITeam> teams;
  if (map)
    for (auto& side : map->mAITeams)
      for (MapAITeam& team : side) {
        teams.push_back(team);
        team = MapAITeam{};
      }
  std::vector<std::uint8_t> marks;
  std::vector<std::array<std::uint8_t, 3>> threats;
  for (std::int32_t y = 0; map && y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x) {
      MapTile& tile = map->GetTile(x, y);
      shown.push_back(tile.shownTerrain);
      marks.push_back(tile.mark);
      threats.push_back(std::to_array(tile.threat));
      tile.shownTerrain = 0;
      tile.mark &= static_cast<std::uint8_t>(~TILE_MARK_BITS);
      std::fill(std::begin(tile.threat), std::end(tile.threat), std::uint8_t{0});
    }
  CScriptManager& scripts = battle.GetScriptManager();
  std::vector<std::pair<CScriptInstance*, CScriptGlobals>> computer;
  for (std::uint32_t id : {SCRIPT_ID_AI, SCRIPT_ID_AI + 1, SCRIPT_ID_AI + 2}) {
    CScriptInstance* script = scripts.FindInstanceById(id);
    if (!script) continue;
    computer.emplace_back(script, script->GetGlobals());
    script->GetGlobals().Clear();
  }
  BattleState state;
  battle.StateStore().WriteBattleStateWithoutDataChecks(state);
  for (auto& [script, globals] : computer) script->GetGlobals() = globals;
  battle.SetSelectionIndex(selected);
  battle.SetLocalCoopSlot(partner);
  std::size_t at = 0;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i, ++at) {
      std::tie(side.mUnits[i].mDestX, side.mUnits[i].mDestY) = destinations[at];
      side.mUnits[i].mActed = ordered[at];
    }
  }
  at = 0;
  if (map)
    for (auto& side : map->mAITeams)
      for (MapAITeam& team : side) team = teams[at++];
  at = 0;
  for (std::int32_t y = 0; map && y < map->GetHeight(); ++y)
    for (std::int32_t x = 0; x < map->GetWidth(); ++x, ++at) {
      MapTile& tile = map->GetTile(x, y);
      tile.shownTerrain = shown[at];
      tile.mark = marks[at];
      std::copy(threats[at].begin(), threats[at].end(), tile.threat);
    }
  if (texts) *battle.GetTextManager() = *texts;
  for (const auto& [index, slot] : pinModels) battle.Effects().SetAnimSlot(index, slot);
  BattleState copy;
  state.CopyTo(copy);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(HashBytes(copy.GetData(), copy.GetDataSize())));
  return text;
}

namespace {

// What holds a replay's wind-down (CBattleDisplay::IsInputBlocked), but for the computer's
// turn: on the replaying machine nobody plays the replayed side.
bool WindDownWaits(CBattleDisplay& battle) {
  if (battle.GetReactionCount() != 0) return true;
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) {
    const CVizQueue* queue = battle.Viz().GetVizQueue(q);
    if (queue && queue->GetCount() != 0) return true;
  }
  const CUnit* selected = battle.GetSelectedUnit();
  return selected && selected->HasRoute();
}

}  // namespace

void CReplayEndWatch::TurnBegins(CBattleDisplay& battle) {
  NoteTurn(battle);
  // The end of the turn before empties the replay list after this.
  mRecords = 0;
  HoldComputer(battle);
}

void CReplayEndWatch::BeforeInput(const CBattleDisplay& battle) { mRecords = battle.State().mReplayOrders.size(); }

void CReplayEndWatch::HoldComputer(CBattleDisplay& battle) const {
  // The computer does not end a turn before its replay would: its end waits. A turn that
  // begins within an update (in the local mode, where the replay of the turn before ends)
  // would otherwise end in that update when the computer has nothing to do.
  if (battle.State().mReplayPosition == -1 && mPosition != kOver && battle.IsAITurn() && battle.State().mAIEndDelay < 2)
    battle.Computer().HoldComputerEnd(2);
}

void CReplayEndWatch::BeforeUpdate(CBattleDisplay& battle) {
  NoteTurn(battle);
  // Only the turn as played is watched, not its replay in the local mode.
  if (battle.State().mReplayPosition != -1 || mPosition == kOver) return;
  HoldComputer(battle);
  // The local mode's replay begins within the end of the turn just played and runs the
  // records of tick 0 there, before the turn's first update: its wind-down may already rise
  // in that update.
  if (mPosition == kFirstUpdate && mLocal) mPosition = -45;
  if (mPosition == kFirstUpdate || WindDownWaits(battle)) return;
  if (mPosition < kFirstNear) {
    ++mPosition;
    return;
  }
  // This update's replay would end the turn (-3); in the local mode also where it would be
  // one update ahead of the watch (-4) or behind it (-2).
  const bool last = mPosition == (mLocal ? -2 : -3);
  if (mLocal || mPosition == -3) {
    auto& [tick, hash] = mNear[mPosition - kFirstNear];
    tick = battle.State().mTurnTick;
    hash = TurnStateHash(battle);
    if (mPosition == -3) mHash = hash;
  }
  mPosition = last ? kOver : mPosition + 1;
}

void CReplayEndWatch::AfterUpdate(CBattleDisplay& battle) {
  NoteTurn(battle);
  if (battle.State().mReplayPosition != -1) return;
  // A turn of the local mode begins within the update that ends the replay of the one
  // before, and that update runs its tick 0: its replay would already have risen once there,
  // unless the turn's start shows something (its wind-down then waits from the first update).
  // What the start showed may be over within that tick: the replay then waits one update
  // more than the watch counts, and ends the turn where the watch takes its hash at -2.
  if (mPosition == kFirstUpdate && mLocal && battle.State().mTurnTick >= 1) {
    mPosition = WindDownWaits(battle) ? -45 : -44;
    return;
  }
  // The replay runs the records of an update's tick in that update, and winds down from
  // there; without records it winds down from the turn's first update, the one that runs its
  // tick 0 (the update that began the turn, when the turn began before that update's tick).
  const bool tickZero = battle.State().mTurnTick <= 1;
  if ((mPosition == kFirstUpdate && battle.State().mTurnTick >= 1) ||
      (battle.State().mReplayOrders.size() != mRecords && !(mLocal && tickZero))) {
    mPosition = -45;
    ForgetHashes();
  }
}

const std::string& CReplayEndWatch::HashAt(std::int32_t turnTick) const {
  static const std::string none = "-";
  for (const auto& [tick, hash] : mNear)
    if (tick == turnTick) return hash;
  return none;
}

void CReplayEndWatch::NoteTurn(const CBattleDisplay& battle) {
  if (battle.State().mHalfTurn == mHalfTurn) return;
  mHalfTurn = battle.State().mHalfTurn;
  mPosition = kFirstUpdate;
  ForgetHashes();
  mRecords = battle.State().mReplayOrders.size();
}

void CReplayEndWatch::ForgetHashes() {
  mHash.assign(1, '-');
  for (auto& near : mNear) near = {-1, "-"};
}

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

void AddHeadlessChat(CBattleDisplay& battle, const std::vector<TControllerChat> (&chat)[2], std::int32_t halfTurn) {
  for (std::int32_t side = 0; side < 2; ++side) {
    for (const TControllerChat& line : chat[side]) {
      if (line.halfTurn != halfTurn) continue;
      TChatMessage message;
      message.side = side;
      message.text = OsUtf8ToUtf16(line.text.c_str()).c_str();
      battle.Chat().AddChatMessage(std::move(message));
    }
  }
}

bool SaveHeadlessTurn(CBattleDisplay& battle) {
  // The turn file is written in the user folder first.
  char path[KERNEL_MAX_PATH];
  std::error_code failed;
  if (UserFilePath("SAVES/TEMP.TMP", path)) fs::create_directories(fs::path(path).parent_path(), failed);
  return battle.TurnFiles().SaveTurnForSending(false) == 1;
}

bool SendHeadlessTurn(CBattleDisplay& battle, CTurnFolderLobby& lobby, std::int32_t halfTurn, std::string& digest) {
  lobby.SetHalfTurn(halfTurn);
  if (SaveHeadlessTurn(battle)) return true;
  digest += "turn " + TurnFileName(halfTurn) + " not sent\n";
  return false;
}

TReceivedReplay ReplayReceivedTurn(CBattleDisplay& battle, std::int32_t maxFrames) {
  TReceivedReplay replay;
  TTurnOrdersObserver observer = battle.TurnFiles().TakeTurnOrdersObserver();
  battle.TurnFiles().SetTurnOrdersObserver(
      [&](const std::vector<TOrderRecord>&) {
        replay.endHash = TurnEndHash(battle);
        // A turn by mail ends at its end record, where its sender's ended: the state there.
        if (replay.stateHash == "-") replay.stateHash = TurnStateHash(battle);
      });
  gOutOfStepLines = &replay.outOfStep;
  KernelSetLogHook(CatchOutOfStep);
  battle.TurnFiles().StartReplay();
  const std::uint32_t notRunBefore = battle.State().mReplayRecordsNotRun;
  std::int32_t frames = 0;
  // The replay starts at the first update and is over when its position is idle again.
  do {
    battle.Update(true, true);
    ++frames;
    // The next update ends the turn unless something is still shown: the state until then.
    if (battle.State().mReplayPosition == -3) replay.stateHash = TurnStateHash(battle);
  } while (battle.State().mReplayPosition != -1 && frames < maxFrames);
  KernelSetLogHook(nullptr);
  gOutOfStepLines = nullptr;
  replay.ended = frames < maxFrames;
  if (const std::uint32_t notRun = battle.State().mReplayRecordsNotRun - notRunBefore; notRun != 0)
    replay.notRun = "received orders that did not run: " + std::to_string(notRun) + " (error.log names them)\n";
  battle.TurnFiles().SetTurnOrdersObserver(std::move(observer));
  return replay;
}

std::string ChatListLines(CBattleDisplay& battle) {
  std::string lines;
  for (const std::u16string& row : battle.Chat().ChatRows()) lines += "chat " + OsUtf16ToUtf8(row.c_str()) + "\n";
  return lines;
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
  // A folder with nothing to replay is a wrong folder, not a game replayed in step.
  if (files.empty()) {
    error = "the turn folder " + given.receiveTurns + " holds no turn file (TURN*)";
    return HEADLESS_EXIT_USAGE;
  }
  std::sort(files.begin(), files.end());
  // This machine only replays: nobody plays a side here. Sides the computer played for the
  // sender are the computer's here too, so that its turns replay as the local mode replays
  // them: the turn's start runs the computer's planning (its threat maps steer its moves).
  THeadlessOptions options = given;
  options.controllers[0].clear();
  options.controllers[1].clear();

  bool corrupted = !options.corruptFirstSeed;
  int result = HEADLESS_EXIT_OK;
  const std::uint32_t guardWarnings = SyncSeedGuardWarnings();
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string name = fs::path(files[f]).filename().string();
    std::vector<char> bytes;
    if (!ReadWholeFile(files[f].c_str(), bytes)) {
      digest += "turn " + name + " unreadable\n";
      result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
      continue;
    }
    CHeadlessBattle session;
    if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
    CBattleDisplay& battle = session.Battle();
    CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    // A skirmish's file carries the map its builder made (and the cards it gave): the battle
    // is set up on it, as the game sets up a received skirmish.
    const bool skirmish = !file.HasError() && IsSkirmishFile(file);
    if (!skirmish) session.Begin();
    const bool loaded = !file.HasError() && (skirmish ? session.Load(file) : battle.SaveGame().LoadBattle(file));
    if (!loaded || !battle.State().mHasInitialState) {
      digest += "turn " + name + " refused\n";
      // The digest keeps to the refusal; the reason goes to standard error with the run's code.
      error = name + (file.HasError() ? std::string(" is damaged: ") + file.GetError()
                      : !loaded       ? std::string(" was refused by the battle (error.log says why)")
                                      : std::string(" holds no [INITIAL] state to replay its turn from"));
      result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
      continue;
    }
    const std::size_t orders = battle.State().mReplayOrders.size();
    if (!corrupted && orders > 0) {
      battle.TurnFiles().FlipReplaySeed(0, 0x5A5A5A5Au);
      corrupted = true;
    }
    const TReceivedReplay replay = ReplayReceivedTurn(battle, options.maxTicksPerTurn);
    if (!replay.ended) {
      digest += "watchdog: the replay of " + name + " did not end\n";
      result = WorseHeadlessExit(result, HEADLESS_EXIT_WATCHDOG);
    }
    if (!replay.InStep()) result = WorseHeadlessExit(result, HEADLESS_EXIT_OUT_OF_STEP);
    digest += replay.outOfStep + replay.notRun;
    digest += ChatListLines(battle);
    digest += "turn " + name + " orders " + std::to_string(orders) + " end " + replay.endHash + " state " +
              replay.stateHash + "\n";
    // A replay that gives the battle its winner ends the battle within it, not the turn: the
    // sender ended the turn and the battle's end came after.
    if (battle.State().mBattleEnded)
      digest += "turn " + name + " ended the battle, winner " + std::to_string(battle.State().mWinner) + "\n";
  }
  // A hook that drew from the synchronised generator in the replay would part the machines.
  if (SyncSeedGuardWarnings() != guardWarnings) {
    digest += "seed guard warned " + std::to_string(SyncSeedGuardWarnings() - guardWarnings) + " times\n";
    result = WorseHeadlessExit(result, HEADLESS_EXIT_OUT_OF_STEP);
  }
  return result;
}
