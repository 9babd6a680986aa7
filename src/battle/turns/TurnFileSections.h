#pragma once
// The sections a turn file carries after the saved battle: the turn's orders ("[REPLAY]"), the
// script trace of its draws ("[TRACE]"), the players' chat ("[MPCHAT]") and the force choices
// ("[MPFORCE]"). A turn file comes from another player, so every reader here is untrusted-input
// code: it reads into plain values first and reports a damaged section as an error, never as a
// fatal report, so that the caller can refuse the file and keep the battle it has.
//
// Binary values are little-endian whatever the machine: an order record is its 140 bytes
// (OrderRecord.h), a trace entry its 104 and a stack record its 520 (ScriptTrace.h), a chat
// text its UTF-16 code units with the terminating zero unit.
#include "battle/orders/OrderRecord.h"
#include "kernel/text/KernelString.h"
#include "script/ScriptTrace.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CParserFile;
class CBattleMap;

// One chat message: the side of the player who wrote it and its text.
struct TChatMessage {
  std::int32_t side = -1;
  CKString text;
};

// A received chat text is read as at most this many bytes into a zeroed buffer of the second
// size, so it always ends in a zero unit.
inline constexpr std::uint32_t CHAT_TEXT_READ_BYTES = 2000;
inline constexpr std::uint32_t CHAT_TEXT_BUFFER_BYTES = 2048;
static_assert(CHAT_TEXT_BUFFER_BYTES % 2 == 0 && CHAT_TEXT_READ_BYTES + 2 <= CHAT_TEXT_BUFFER_BYTES);

// The chat lines a turn may add: a player writes one line in the chat panel's box each time it
// opens to send a turn, and it opens so once a turn. A received turn whose sender added more
// is refused. A file's chat is the battle's whole history, one line a turn at most: a reader
// that does not know the history takes at most CHAT_LINES_UNCHECKED lines.
inline constexpr std::uint32_t CHAT_LINES_PER_TURN = 1;
inline constexpr std::uint32_t CHAT_LINES_UNCHECKED = 4096;

// The highest multiplayer force phase (0 none, 1 to 3 the steps of choosing forces).
inline constexpr std::uint32_t MAX_FORCE_PHASE = 3;

// What a section reader found.
enum class ETurnSection : std::int32_t {
  Absent,   // the file has no such chunk; nothing was read
  Read,     // read whole
  Damaged,  // refused: the error says why; nothing was taken from it
};

// The chat text as bytes: each UTF-16 code unit little-endian, then a zero unit.
std::vector<std::uint8_t> ChatTextBytes(const CKString& text);
// A chat text from bytes as a file holds them: code units up to the first zero unit, at most
// CHAT_TEXT_READ_BYTES bytes of them (an odd last byte is dropped).
CKString ChatTextFromBytes(const std::uint8_t* bytes, std::uint32_t count);

// What this machine kept of the turn it sent last: where that turn ended (a turn that passed
// the move from a battle under way) and the chat as it stood.
struct TSentTurnNote {
  bool hasEnd = false;
  std::int32_t halfTurn = 0;
  // What the battle reads (CBattleTurnFiles::BattleFields): each field's name and the hash of
  // its values, in the order they are compared.
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<TChatMessage> chat;
  // The force this machine chose in a force step: its side and each placement's choice.
  bool hasForce = false;
  std::int32_t forceSide = -1;
  std::string forceChosen;
};

// The "[REPLAY]" section's orders and, when it had one, the "[TRACE]" section.
struct TReplaySection {
  std::vector<TOrderRecord> orders;
  // Records dropped because their tick was below the tick of the record kept before them.
  std::uint32_t dropped = 0;
  bool hasTrace = false;
  std::uint32_t traceCount = 0;
  std::vector<TScriptTraceEntry> traceEntries;
  std::vector<TScriptTraceStack> traceStacks;
};

// The "[MPFORCE]" section: the force phase and, per side, the force-selection bit of each of
// the first `count` pre-placed entries.
struct TForceSection {
  std::uint8_t phase = 0;
  std::uint32_t count[2] = {};
  std::uint8_t chosen[2][64] = {};
};

// The second partner's end of turn in co-operative play: the computer's phase that the same
// list goes on with counts its ticks from 0 again, so the order of ticks starts over after it.
// The order kinds' table says which record does.
inline bool EndsCoopPartnerPhase(const TOrderRecord& record) {
  const TOrderKind* kind = FindOrderKind(record.kind);
  return kind && kind->restartsTicks && kind->restartsTicks(record);
}

// Writers. The replay writer gives its error mask: bit 0, a record whose tick is below the tick
// of the record before it, other than a partner's end (all records are written all the same);
// the trace follows when `trace` is not null.
std::uint32_t WriteReplaySection(std::FILE* file, const std::vector<TOrderRecord>& orders, CScriptTrace* trace);
void WriteChatSection(std::FILE* file, const std::vector<TChatMessage>& messages);
void WriteForceSection(std::FILE* file, std::uint8_t phase, const CBattleMap* map);

// Readers. The parser file should have been made in the untrusted mode (PARSER_ERRORS_RETURN);
// an error the file holds after the read makes the section damaged. `readTrace` asks for the
// "[TRACE]" chunk too (a battle without a trace leaves it).
ETurnSection ReadReplaySection(CParserFile& file, bool readTrace, TReplaySection& out, std::string& error);
// A chat of more than `maxLines` lines is damaged, refused before a line of it is read.
ETurnSection ReadChatSection(CParserFile& file, std::vector<TChatMessage>& out, std::string& error,
                             std::uint32_t maxLines = CHAT_LINES_UNCHECKED);
// `entryCount` is each side's count of pre-placed entries: no bit is set at or beyond it.
ETurnSection ReadForceSection(CParserFile& file, const std::uint32_t (&entryCount)[2], TForceSection& out,
                              std::string& error);
