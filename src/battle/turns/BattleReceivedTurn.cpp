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
#include "data/MemoryFileWriter.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The chunk of the note with the end of the sent turn; a note without it (a message only, a
// force step) leaves the state of the answer unchecked.
constexpr const char* kEndChunk = "TURNEND";

// The furthest an answer's start lies after the half-turn of the turn it answers: one half-turn
// in a game for two, up to a round (a partner's phase, then the computer's) in co-operative play.
constexpr std::int32_t kAnswerHalfTurns = 2;

bool SameText(const CKString& a, const CKString& b) { return a.Compare(b) == 0; }

}  // namespace

// The note of a turn: where it ended (`withEnd`, a turn that passes the move from a battle under
// way) and the chat as this machine has it; the lobby keeps it with the game. The units' digest:
// each unit's tile, men standing and whether it is dead, gone or carried. The checks of an answer,
// given the note read back: its chat is the kept chat with lines of its sender after it, and the
// battle, holding the state the answer started from (`hasStart`), stands where the sent turn ended,
// up to a round later. A refusal is logged and shown in a box.
std::string CBattleTurnFiles::UnitsDigest() {
  // What decides a battle's outcome and nothing that a turn's idle end or its hand-over moves:
  // each unit's place, its men still standing and whether it is dead, gone or carried.
  std::string lines;
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = Sides()[s];
    lines += KernelFormat("side %u units %u\n", s, side.mUnitCount);
    for (std::uint32_t i = 0; i < side.mUnitCount && i < MAX_UNITS_PER_SIDE; ++i) {
      const CUnit& unit = side.mUnits[i];
      std::uint32_t alive = 0;
      for (std::uint32_t m = 0; m < unit.mManCount && m < MAX_UNIT_MEN; ++m) alive += unit.mMen[m].IsNormal() ? 1u : 0u;
      lines += KernelFormat("%d %d %d %u %d %d %d\n", unit.GetId(), unit.mTileX, unit.mTileY, alive, unit.mDead ? 1 : 0,
                            unit.mRemoved ? 1 : 0, unit.IsCarried() ? 1 : 0);
    }
  }
  const std::uint64_t hash =
      HashBytes(reinterpret_cast<const std::uint8_t*>(lines.data()), static_cast<std::uint32_t>(lines.size()));
  return KernelFormat("%016" PRIx64, hash);
}

std::string CBattleTurnFiles::SentTurnNote(bool withEnd) {
  CMemoryFileWriter memory;
  std::FILE* file = memory.File();
  if (!file) return {};
  if (withEnd) {
    std::fprintf(file, "[%s]\nHALFTURN %d\nUNITS %s\n", kEndChunk, mState.mHalfTurn, UnitsDigest().c_str());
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
    const char* units = nullptr;
    out.hasEnd = end->GetValue("HALFTURN", out.halfTurn) && end->GetString("UNITS", units);
    if (units) out.units = units;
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
  if (UnitsDigest() != note.units) {
    why = "its units do not stand as the turn sent left them";
    return false;
  }
  return true;
}

void CBattleTurnFiles::RefuseReceivedTurn(const std::string& why) {
  KernelWarning("The received turn is refused: %s", why.c_str());
  mBattle.UI().ShowError(gStringStore ? gStringStore->GetString("IDS_MP_TURN_REFUSED") : u"");
  mState.mTurnRefusalShown = 1;
}
