// What this machine keeps of the turn it sends, and the check of the other player's answer
// against it. A turn file is written by the other player, who could otherwise hand over any
// battle (the other side's units dead, an old turn again, a turn of another game) and any chat
// (lines in this player's name, this player's own lines gone). So the turn that answers ours
// must start where ours ended, a half-turn or a round later, and its chat must be the history
// this machine keeps, line for line, with only the sender's lines after it.
#include "battle/turns/BattleTurnFiles.h"

#include "battle/BattleDisplay.h"

#include "battle/BattleDigest.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/MemoryFileWriter.h"
#include "data/ParserWrite.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <algorithm>

#include <cinttypes>
#include <cstdio>

namespace {

// The chunk of the note with the end of the sent turn; a note without it (a message only, a
// force step) leaves the state of the answer unchecked.
constexpr const char* kEndChunk = "TURNEND";
// The chunk of the note with this machine's own force choice, in a force step.
constexpr const char* kForceChunk = "OWNFORCE";

// The furthest an answer's start lies after the half-turn of the turn it answers: one half-turn
// in a game for two, up to a round (a partner's phase, then the computer's) in co-operative play.
constexpr std::int32_t kAnswerHalfTurns = 2;

// The ids the battle counts up for the units' and the cards' scripts stay below this; the
// battle's own scripts have fixed ids above it.
constexpr std::uint32_t kCountedScriptIdLimit = 0x01000000;

bool SameText(const CKString& a, const CKString& b) { return a.Compare(b) == 0; }

}  // namespace

// The note of a turn: where it ended (`withEnd`, a turn that passes the move from a battle under
// way) and the chat as this machine has it; the lobby keeps it with the game. The units' digest:
// each unit's tile, men standing and whether it is dead, gone or carried. The checks of an answer,
// given the note read back: its chat is the kept chat with lines of its sender after it, and the
// battle, holding the state the answer started from (`hasStart`), stands where the sent turn ended,
// up to a round later. A refusal is logged and shown in a box.
namespace {

std::string HashText(const std::string& text) {
  const std::uint64_t hash =
      HashBytes(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
  return KernelFormat("%016" PRIx64, hash);
}

template <class T>
void AddValues(std::string& out, const T* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out += KernelFormat(" %d", static_cast<int>(values[i]));
}

void AddGlobals(std::string& out, const CScriptGlobals& globals) {
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    const TScriptGlobal& slot = globals.GetSlot(i);
    if (slot.name[0]) out += KernelFormat(" %s=%d", slot.name, slot.value);
  }
}

}  // namespace

// Every field the battle reads, named, with its values: the dice, the result, the phase, each
// unit (its place, men, flags, pending FUNCTION, attributes and attribute arrays), the
// universal variables and arrays and every script's store. Left out is what each machine holds
// for itself or what the hand-over of a turn moves: the half-turn, the side to move and the
// clock, the camera, the selection, what each side has seen, the marks of the units ordered
// this turn and the computer's plans (its scripts' stores, the units' destinations).
std::vector<std::pair<std::string, std::string>> CBattleTurnFiles::BattleFields() {
  std::vector<std::pair<std::string, std::string>> fields;
  fields.emplace_back("the seed", KernelFormat("%08x", CombatSeed()));
  fields.emplace_back("the winner", std::to_string(mState.mWinner));
  fields.emplace_back("the phase", std::to_string(mState.mPhase));
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = Sides()[s];
    fields.emplace_back(KernelFormat("the units of side %u", s), std::to_string(side.mUnitCount));
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      const std::int32_t id = unit.GetId();
      std::string text = KernelFormat("%u %d %d %d %u %d %d %d %d %d %d %d %d %d %u", unit.mSquadTemplate, unit.mSide,
                                      unit.mTileX, unit.mTileY, unit.mManCount, unit.mDead, unit.mRemoved,
                                      unit.mCarrier, unit.mCannotControl, unit.mHold, unit.mReactMode,
                                      unit.mReinforcement, unit.mStartState, unit.mPendingFunction, unit.mIconMask);
      AddValues(text, unit.mPendingArgs, MAX_PENDING_ARGS);
      for (std::uint32_t m = 0; m < unit.mManCount && m < MAX_UNIT_MEN; ++m) text += KernelFormat(" m%u", unit.mMen[m].state);
      fields.emplace_back(KernelFormat("unit %d", id), text);
      text.clear();
      AddValues(text, unit.mAttribs, MAX_VALUE_ATTRIBS);
      fields.emplace_back(KernelFormat("the attributes of unit %d", id), text);
      text.clear();
      for (const auto& row : unit.mArrays) AddValues(text, row, ARRAY_ATTRIB_SIZE);
      fields.emplace_back(KernelFormat("the attribute arrays of unit %d", id), text);
    }
  }
  std::string text;
  AddGlobals(text, mState.mUniversalVars);
  fields.emplace_back("the universal variables", text);
  for (std::uint32_t a = 0; a < MAX_UNIVERSAL_ARRAYS; ++a) {
    text.clear();
    AddGlobals(text, mState.mUniversalArrays[a]);
    fields.emplace_back(KernelFormat("universal array %u", a), text);
  }
  CScriptManager& scripts = mBattle.GetScriptManager();
  for (std::uint32_t i = 0; i < scripts.GetInstanceCount(); ++i) {
    const CScriptInstance* script = scripts.GetInstance(i);
    // A unit's or a card's script is asked by the order bar of the machine that plays it, for
    // what it offers, and may keep notes of it: only the battle's own scripts are compared.
    if (!script || script->GetId() < kCountedScriptIdLimit ||
        (script->GetId() >= SCRIPT_ID_AI && script->GetId() <= SCRIPT_ID_AI + 2))
      continue;
    text.clear();
    AddGlobals(text, script->GetGlobals());
    fields.emplace_back(KernelFormat("the store of script %08x", script->GetId()), text);
  }
  for (auto& field : fields) field.second = HashText(field.second);
  return fields;
}

std::string CBattleTurnFiles::SentTurnNote(bool withEnd) {
  CMemoryFileWriter memory;
  std::FILE* file = memory.File();
  if (!file) return {};
  if (withEnd) {
    std::fprintf(file, "[%s]\nHALFTURN %d\n", kEndChunk, mState.mHalfTurn);
    const auto fields = BattleFields();
    WriteTagInt(file, "FIELDS", static_cast<std::int32_t>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      WriteTagString(file, KernelFormat("N%zu", i).c_str(), fields[i].first.c_str());
      WriteTagString(file, KernelFormat("H%zu", i).c_str(), fields[i].second.c_str());
    }
  }
  // A force step: this machine's own choice, which the step that answers it must keep.
  const std::int32_t side = mBattle.Lobby().GetLocalSide();
  if (mState.mForcePhase != 0 && Map() && side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES) &&
      mBattle.Game().GetGameMode() == GAME_MODE_VERSUS) {
    std::string chosen;
    const std::uint32_t count = std::min<std::uint32_t>(Map()->mPlacementCount[side], MAX_MAP_PLACEMENTS);
    for (std::uint32_t i = 0; i < count; ++i) chosen += (Map()->mPlacements[side][i].flags & 1) ? '1' : '0';
    std::fprintf(file, "[%s]\nSIDE %d\n", kForceChunk, side);
    WriteTagString(file, "CHOSEN", chosen.c_str());
  }
  WriteChatSection(file, mState.mChatMessages);
  std::vector<std::uint8_t> bytes;
  if (!memory.Take(bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

bool CBattleTurnFiles::ReadSentTurnNote(TSentTurnNote& out) {
  out = TSentTurnNote{};
  std::string text;
  if (!mBattle.Lobby().SentTurnNote(text)) return false;
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  std::string why;
  if (file.HasError() || ReadChatSection(file, out.chat, why) != ETurnSection::Read) {
    // The note is this machine's own: one it cannot read checks nothing, and the log says so.
    KernelWarning("The note of the turn sent last cannot be read: %s", file.HasError() ? file.GetError() : why.c_str());
    return false;
  }
  if (CParserChunk* end = file.FindChunk(kEndChunk)) {
    std::int32_t count = 0;
    out.hasEnd = end->GetValue("HALFTURN", out.halfTurn) && end->GetValue("FIELDS", count) && count >= 0;
    for (std::int32_t i = 0; out.hasEnd && i < count; ++i) {
      const char* name = nullptr;
      const char* hash = nullptr;
      if (!end->GetString(KernelFormat("N%d", i).c_str(), name) || !end->GetString(KernelFormat("H%d", i).c_str(), hash)) {
        out.hasEnd = false;
        break;
      }
      out.fields.emplace_back(name, hash);
    }
  }
  if (CParserChunk* force = file.FindChunk(kForceChunk)) {
    const char* chosen = nullptr;
    out.hasForce = force->GetValue("SIDE", out.forceSide) && force->GetString("CHOSEN", chosen);
    if (chosen) out.forceChosen = chosen;
  }
  return true;
}

bool CBattleTurnFiles::CheckReceivedChat(const TSentTurnNote& note, const std::vector<TChatMessage>& chat,
                                         std::string& why) {
  const std::int32_t sender = 1 - (mBattle.Lobby().GetLocalSide() & 1);
  if (chat.size() < note.chat.size()) {
    why = "its chat has " + std::to_string(chat.size()) + " lines of the " + std::to_string(note.chat.size()) +
          " written";
    return false;
  }
  for (std::size_t i = 0; i < chat.size(); ++i) {
    if (i < note.chat.size() && (chat[i].side != note.chat[i].side || !SameText(chat[i].text, note.chat[i].text))) {
      why = "chat line " + std::to_string(i) + " is not the one written";
      return false;
    }
    if (i >= note.chat.size() && chat[i].side != sender) {
      why = "chat line " + std::to_string(i) + " is not its sender's";
      return false;
    }
  }
  return true;
}

bool CBattleTurnFiles::CheckReceivedStart(const TSentTurnNote& note, bool hasStart, std::string& why) {
  if (!note.hasEnd) return true;
  if (!hasStart) {
    why = "it does not carry the state it started from";
    return false;
  }
  if (mState.mHalfTurn < note.halfTurn || mState.mHalfTurn > note.halfTurn + kAnswerHalfTurns) {
    why = "it starts at half-turn " + std::to_string(mState.mHalfTurn) + ", the turn sent was " +
          std::to_string(note.halfTurn);
    return false;
  }
  // In co-operative play the answer comes a round later, the computer's phase played in it.
  if (mBattle.Game().GetGameMode() != GAME_MODE_VERSUS) return true;
  const auto fields = BattleFields();
  for (std::size_t i = 0; i < fields.size() || i < note.fields.size(); ++i) {
    if (i < fields.size() && i < note.fields.size() && fields[i] == note.fields[i]) continue;
    const std::string& name = i < note.fields.size() ? note.fields[i].first : fields[i].first;
    why = "its start differs from the battle the turn sent left in " + name;
    return false;
  }
  return true;
}

// The force of a step that answers this machine's force step: this machine's own choice as it
// sent it.
bool CBattleTurnFiles::CheckReceivedForce(const TSentTurnNote& note, const TForceSection& force, std::string& why) {
  if (!note.hasForce || note.forceSide < 0 || note.forceSide >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return true;
  const std::uint32_t side = static_cast<std::uint32_t>(note.forceSide);
  std::string chosen;
  for (std::uint32_t i = 0; i < force.count[side] && i < MAX_MAP_PLACEMENTS; ++i) chosen += force.chosen[side][i] ? '1' : '0';
  if (chosen == note.forceChosen) return true;
  why = "its force of side " + std::to_string(side) + " is not the one this player chose";
  return false;
}

// A received force: each side's choice within its points, of placements its army offers, and
// with every placement the scenario puts in the force kept.
bool CBattleTurnFiles::CheckForceChoice(const TForceSection& force, std::string& why) {
  if (!Map() || !gSideArena) return true;
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    const std::uint32_t count = std::min<std::uint32_t>(Map()->mPlacementCount[side], MAX_MAP_PLACEMENTS);
    std::int64_t cost = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const MapUnitPlacement& p = Map()->mPlacements[side][i];
      const bool chosen = i < force.count[side] && force.chosen[side][i] != 0;
      const bool fixed = (p.flags & 1) != 0;
      if (fixed && !chosen) {
        why = "side " + std::to_string(side) + " leaves out placement " + std::to_string(i) + ", which is always in its force";
        return false;
      }
      if (fixed || !chosen) continue;
      if (!mBattle.IsForceOffer(p)) {
        why = "side " + std::to_string(side) + " chose placement " + std::to_string(i) + ", which its army does not offer";
        return false;
      }
      cost += gSideArena->GetSquadTemplate(p.squadTemplate).mCost;
    }
    const std::int32_t points = mBattle.SideForcePoints(static_cast<std::int32_t>(side));
    if (cost > points) {
      why = "side " + std::to_string(side) + " chose a force of " + std::to_string(cost) + " points, it has " +
            std::to_string(points);
      return false;
    }
  }
  return true;
}

void CBattleTurnFiles::RefuseReceivedTurn(const std::string& why) {
  KernelWarning("The received turn is refused: %s", why.c_str());
  mBattle.UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_TURN_REFUSED") : u"");
  mState.mTurnRefusalShown = 1;
}

// The game has taken the refusal as the answer to its load: the next refusal says so again.
void CBattleTurnFiles::ForgetTurnRefusal() { mState.mTurnRefusalShown = 0; }
