// The battle's sections of a saved game or turn file: [SIDEDATA], [BATTLE] with the binary
// state and the keys after it, [SKIRMISH] for a generated map, and [PLUGIN]. Every key name,
// value form and width here is part of the file format (docs/formats.md): saves live for
// years and travel between players.
#include "battle/save/BattleSaveGame.h"

#include "battle/BattleDisplay.h"

#include "battle/save/GlobalPairKeys.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/seams/GameContext.h"
#include "data/ParserWrite.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/KernelVersion.h"
#include "script/ScriptInstance.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/state/RecordBytes.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kSkirmishOpenTries = 5;

// A global as the file keeps it: its 64 name bytes as they stand, then its value.
void GlobalRecord(const TScriptGlobal& global, std::uint8_t (&record)[sizeof(TScriptGlobal)]) {
  CRecordWriter w(record);
  w.Bytes(global.name, sizeof global.name);
  w.I32(global.value);
}

// The used slots of a table as numbered name and value keys, numbered without gaps.
void WriteGlobalPairs(std::FILE* file, const CScriptGlobals& globals, std::int32_t array) {
  std::int32_t n = 0;
  for (int slot = 0; slot < SCRIPT_GLOBAL_SLOTS; ++slot) {
    const TScriptGlobal& global = globals.GetSlot(slot);
    if (!global.name[0]) continue;
    const TGlobalPairKeys keys = GlobalPairKeys(array, n++);
    char text[sizeof global.name];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof global.name - 1), global.name);
    WriteTagString(file, keys.name, text);
    WriteTagInt(file, keys.value, global.value);
  }
}

// What the battle holds for its next tick and the binary state does not: the sight pass
// asked for, the unit whose step the other side may react to in it (with its reaction mode;
// only while one is waiting), and, while the computer moves, its way through its turn (the length of its unit
// list, where it stands in it, the passes made and allowed, the ticks before its turn may
// end, whether its current unit is done, then the list). A battle read back goes on from them
// as if it had never stopped.
void WritePendingKeys(std::FILE* file, CBattleDisplay& battle) {
  const CCombat& combat = *battle.GetCombat();
  WriteTagBool(file, "LOSPASS", combat.mLosRequest != 0);
  if (combat.mActingUnit) std::fprintf(file, "REACTTO %d %d\n", combat.mActingUnit->GetId(), combat.mReactionMode);
  if (!battle.IsAITurn()) return;
  const std::int32_t count =
      std::clamp<std::int32_t>(battle.State().mAIUnitCount, 0, static_cast<std::int32_t>(MAX_AI_UNIT_LIST));
  const CUnit* current = battle.GetSelectedUnit();
  std::fprintf(file, "AITURN %d %d %d %d %d %d\n", count, battle.State().mAICursor, battle.State().mAIPass, battle.State().mAIPassLimit,
               battle.State().mAIEndDelay, current && current->mAIDone ? 1 : 0);
  std::fprintf(file, "AIUNITS");
  for (std::int32_t entry : battle.State().mAIUnitList) std::fprintf(file, " %d", entry);
  std::fprintf(file, "\n");
}

}  // namespace

// SaveBattle writes the battle's sections onto an open file: 1, or with `skirmish` whether the
// generated map went in whole. Nothing is written (and 1 given) without a battle.
std::uint8_t CBattleSaveGame::SaveBattle(std::FILE* file, bool skirmish) {
  if (!mBattle.GetCombat()) return 1;
  if (gSideArena) gSideArena->SaveSideData(file);
  std::fprintf(file, "[BATTLE]\n");
  std::fprintf(file, "SCE %s\n", mState.mSetup.scenarioName.c_str());
  // During a multiplayer force selection a scenario battle has no state worth sending yet.
  if (mState.mForcePhase == 0 || skirmish) {
    mBattle.StateStore().GetStore().Free();
    mBattle.StateStore().WriteBattleState();
    mBattle.StateStore().GetStore().WriteChunk(file);
  }
  WriteTagUnsigned(file, "SIDE", static_cast<std::uint32_t>(mState.mSideToMove));
  WriteTagInt(file, "SHOW", mState.mViewingSide);
  WriteTagFloat(file, "SX", mState.mCameraTarget[0]);
  WriteTagFloat(file, "SY", mState.mCameraTarget[1]);
  WriteTagHex(file, "VERSION", GetGameVersion());
  WriteTagHex(file, "FLAGS",
              skirmish ? (mState.mBattleFlags | BATTLE_FLAG_SKIRMISH) : (mState.mBattleFlags & ~BATTLE_FLAG_SKIRMISH));
  const std::int32_t briefings = std::clamp<std::int32_t>(mState.mBriefingCount, 0, MAX_BRIEFING_ARGS);
  WriteTagInt(file, "BRC", briefings);
  for (std::int32_t i = 0; i < briefings; ++i) {
    char text[BRIEFING_ARG_SIZE];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(BRIEFING_ARG_SIZE - 1), mState.mBriefingArgs[i]);
    WriteTagString(file, "BRS", text);
  }
  std::uint8_t sides[MP_SIDE_INFO_SIZE] = {};
  std::memcpy(sides, mState.mSetup.sourceText.data(),
              std::min<std::size_t>(mState.mSetup.sourceText.size(), MP_SIDE_INFO_SIZE - 1));
  WriteTagBinary(file, "MPSIDEINFO", sides, sizeof sides);
  WriteGlobalPairs(file, mState.mUniversalVars, -1);
  for (std::int32_t a = 0; a < static_cast<std::int32_t>(MAX_UNIVERSAL_ARRAYS); ++a)
    WriteGlobalPairs(file, mState.mUniversalArrays[a], a);
  WritePendingKeys(file, mBattle);
  WriteMapPins(file);
  std::uint8_t result = 1;
  if (skirmish) result = PackSkirmishMap(file) ? 1 : 0;
  WritePluginChunk(file);
  return result;
}

void CBattleSaveGame::WriteMapPins(std::FILE* file) {
  for (std::int32_t side = 0; side < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++side) {
    for (std::int32_t n = 0; n < static_cast<std::int32_t>(MAX_MAP_PINS); ++n) {
      const TMapPin& pin = mState.mMapPins[side][n];
      if (pin.IsFree()) continue;
      char tag[32];
      std::snprintf(tag, sizeof tag, "PIN_%d_%d", side, n);
      std::fprintf(file, "%s %d %d\n", tag, pin.mTileX, pin.mTileY);
      const std::int32_t length = pin.mText.GetLength();
      if (length <= 0) continue;
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length) * 2);
      const char16_t* text = pin.mText.GetText();
      for (std::int32_t i = 0; i < length; ++i) KernelWriteLE16(bytes.data() + 2 * i, static_cast<std::uint16_t>(text[i]));
      std::snprintf(tag, sizeof tag, "PINT_%d_%d", side, n);
      WriteTagBinary(file, tag, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
  }
}

bool CBattleSaveGame::PackSkirmishMap(std::FILE* file) {
  std::string path;
  if (!Map() || !WriteSkirmishMapFile(*Map(), path)) {
    KernelWarning("Failed to open skirmish map for saving");
    return false;
  }

  std::FILE* in = std::fopen(path.c_str(), "rb");
  for (int attempt = 0; !in && attempt < kSkirmishOpenTries; ++attempt) {
    KernelWarning("Failed to open skirmish map for compression (%d)", attempt);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    in = std::fopen(path.c_str(), "rb");
  }
  std::uint32_t size = 0;
  if (!in) {
    KernelWarning("Failed to open skirmish map for compression (final)");
  } else {
    std::fseek(in, 0, SEEK_END);
    const long end = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    size = end > 0 ? static_cast<std::uint32_t>(end) : 0;
    if (size == 0) KernelWarning("Opened empty skirmish map for compression");
  }
  const bool whole = WriteSkirmishBlocks(file, in, size);
  if (in) std::fclose(in);
  std::remove(path.c_str());
  return whole;
}

void CBattleSaveGame::WritePluginChunk(std::FILE* file) {
  std::fprintf(file, "\n[PLUGIN]\n");
  for (const TBattlePlugin& plugin : mState.mPlugins) {
    if (!plugin.script) {
      KernelWarning("Missing script for a plugin?  %s", plugin.folder.c_str());
    } else {
      std::int32_t n = 0;
      for (int slot = 0; slot < SCRIPT_GLOBAL_SLOTS; ++slot) {
        const TScriptGlobal& global = plugin.script->GetGlobals().GetSlot(slot);
        if (!global.name[0]) continue;
        char tag[64];
        std::snprintf(tag, sizeof tag, "%s_%d", plugin.folder.c_str(), n++);
        std::uint8_t record[sizeof(TScriptGlobal)];
        GlobalRecord(global, record);
        WriteTagBinary(file, tag, record, sizeof record);
      }
    }
    if (mState.mEditorMode) {
      char tag[64];
      std::snprintf(tag, sizeof tag, "%s_SHOW", plugin.folder.c_str());
      WriteTagBool(file, tag, plugin.active);
    }
  }
}
