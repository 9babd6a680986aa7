/*
 * Turns the orders, script trace, chat and force choices of a turn into tagged text sections and
 * back. Values are written one per tag, with the record number built into the tag, so a reader
 * walks R0, R1 and so on by asking for each name in turn. Writers append to an open stdio file;
 * readers look their chunk up by name, reset their output first, then check counts against limits
 * before looping on them. Readers report absent, read or damaged, and the parser's own error state
 * is consulted once at the end of each.
 */
#include "battle/turns/TurnFileSections.h"

#include "battle/state/BattleStateLayout.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "world/map/BattleMap.h"

#include <cstring>

// The header spells the row length as a literal, while ReadForceSection clamps its index to
// MAX_MAP_PLACEMENTS. If the constant grew alone, that clamp would let writes run past the row.
static_assert(sizeof(TForceSection::chosen[0]) == MAX_MAP_PLACEMENTS);

namespace {

// A key with one or two numbers.
struct TKey {
  // The longest key is "U%u_%u" with two ten-digit numbers: 22 characters and the terminator, so
  // 32 bytes hold every format used here. A temporary TKey passed as an argument lives until the
  // call returns, which keeps its text valid for that call.
  char text[32];
  TKey(const char* format, std::uint32_t a) { std::snprintf(text, sizeof text, format, a); }
  TKey(const char* format, std::uint32_t a, std::uint32_t b) { std::snprintf(text, sizeof text, format, a, b); }
};

ETurnSection Damaged(std::string& error, const std::string& why) {
  error = why;
  return ETurnSection::Damaged;
}

// The file's own error (a value that did not parse) makes the section damaged too.
ETurnSection Finish(CParserFile& file, const char* section, std::string& error) {
  // Readers ignore what the individual getters report, so this check has to come after the last
  // value is read.
  if (file.HasError()) return Damaged(error, std::string(section) + ": " + file.GetError());
  return ETurnSection::Read;
}

// The records of one list of the trace, numbered from 0, until one is missing; a short record
// is damage.
template <std::uint32_t Size, class Record>
bool ReadTraceList(CParserChunk& chunk, const char* format, void (*read)(const std::uint8_t*, Record*),
                   std::vector<Record>& out, std::string& error) {
  std::uint8_t bytes[Size];
  // No stored count bounds the loop: with T0, T1 and T3 in the chunk, it stops at T2 and keeps two
  // records.
  for (std::uint32_t i = 0;; ++i) {
    const TKey key(format, i);
    const std::uint32_t got = chunk.GetBinary(key.text, bytes, Size);
    if (got == 0) return true;
    if (got != Size) {
      error = std::string("[TRACE]: short entry ") + key.text;
      return false;
    }
    // The element is added only once the size is known to be right, then decoded in place.
    out.emplace_back();
    read(bytes, &out.back());
  }
}

}  // namespace

std::vector<std::uint8_t> ChatTextBytes(const CKString& text) {
  const std::int32_t length = text.GetLength();
  // Zero filling supplies the terminating unit, since the loop writes only the text itself. "Hi"
  // gives 6 bytes: 48 00 69 00 00 00.
  std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(length) + 2, 0);
  const char16_t* units = text.GetText();
  for (std::int32_t i = 0; i < length; ++i) KernelWriteLE16(bytes.data() + 2 * i, static_cast<std::uint16_t>(units[i]));
  return bytes;
}

CKString ChatTextFromBytes(const std::uint8_t* bytes, std::uint32_t count) {
  char16_t units[CHAT_TEXT_BUFFER_BYTES / 2] = {};
  if (count > CHAT_TEXT_READ_BYTES) count = CHAT_TEXT_READ_BYTES;
  // Testing i + 1 keeps both bytes of a unit inside count: with 5 bytes, units are read at 0 and 2
  // and byte 4 is ignored. A count of 0 leaves the text empty.
  for (std::uint32_t i = 0; i + 1 < count; i += 2) units[i / 2] = static_cast<char16_t>(KernelReadLE16(bytes + i));
  return CKString(units);
}

std::uint32_t WriteReplaySection(std::FILE* file, const std::vector<TOrderRecord>& orders, CScriptTrace* trace) {
  std::uint32_t mask = 0;
  std::fprintf(file, "[REPLAY]\n");
  WriteTagInt(file, "COUNT", static_cast<std::int32_t>(orders.size()));
  std::uint8_t bytes[ORDER_RECORD_SIZE];
  for (std::size_t i = 0; i < orders.size(); ++i) {
    // The comparison is with the record just before, whereas ReadReplaySection compares with the
    // last one it kept. For ticks 10, 50, 20, 30 with no partner's end, only 20 sets the bit here,
    // but the reader drops both 20 and 30.
    if (i > 0 && !EndsCoopPartnerPhase(orders[i - 1]) && orders[i].tick < orders[i - 1].tick) mask |= 1u;
    WriteOrderRecord(orders[i], bytes);
    WriteTagBinary(file, TKey("R%u", static_cast<std::uint32_t>(i)).text, bytes, ORDER_RECORD_SIZE);
  }
  // Without a trace not even the header is written, so the reader finds no chunk and leaves
  // hasTrace false.
  if (!trace) return mask;
  std::fprintf(file, "[TRACE]\n");
  WriteTagInt(file, "COUNT", static_cast<std::int32_t>(trace->GetCount()));
  std::uint8_t entry[SCRIPT_TRACE_ENTRY_SIZE];
  CKArray<TScriptTraceEntry>& entries = trace->GetEntries(0);
  for (std::uint32_t i = 0; i < entries.mArrayCount; ++i) {
    WriteScriptTraceEntry(entries[i], entry);
    WriteTagBinary(file, TKey("T%u", i).text, entry, SCRIPT_TRACE_ENTRY_SIZE);
  }
  std::uint8_t stack[SCRIPT_TRACE_STACK_SIZE];
  CKArray<TScriptTraceStack>& stacks = trace->GetStacks(0);
  for (std::uint32_t i = 0; i < stacks.mArrayCount; ++i) {
    WriteScriptTraceStack(stacks[i], stack);
    WriteTagBinary(file, TKey("K%u", i).text, stack, SCRIPT_TRACE_STACK_SIZE);
  }
  return mask;
}

// Each message is split over two tags sharing its number, CP for the side and CS for the text
// bytes; the reader pairs them by that number.
void WriteChatSection(std::FILE* file, const std::vector<TChatMessage>& messages) {
  std::fprintf(file, "\n[MPCHAT]\n");
  WriteTagUnsigned(file, "MPCT", static_cast<std::uint32_t>(messages.size()));
  for (std::uint32_t i = 0; i < messages.size(); ++i) {
    WriteTagInt(file, TKey("CP%u", i).text, messages[i].side);
    const std::vector<std::uint8_t> bytes = ChatTextBytes(messages[i].text);
    WriteTagBinary(file, TKey("CS%u", i).text, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
}

void WriteForceSection(std::FILE* file, std::uint8_t phase, const CBattleMap* map) {
  std::fprintf(file, "\n[MPFORCE]\n");
  WriteTagUnsigned(file, "PHASE", phase);
  for (std::uint32_t side = 0; side < 2; ++side) {
    // With no map both sides get a count of zero, so the phase is still stored.
    std::uint32_t count = map ? map->mPlacementCount[side] : 0;
    if (count > MAX_MAP_PLACEMENTS) count = MAX_MAP_PLACEMENTS;
    WriteTagUnsigned(file, TKey("MPFC%u", side).text, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Only bit 0 is the choice; the higher bits number the reinforcement group. Flags of 5 are
      // written as true, and their group number, 5 >> 1 = 2, is left out.
      WriteTagBool(file, TKey("U%u_%u", side, i).text, (map->mPlacements[side][i].flags & 1) != 0);
    }
  }
}

ETurnSection ReadReplaySection(CParserFile& file, bool readTrace, TReplaySection& out, std::string& error) {
  out = TReplaySection{};
  CParserChunk* chunk = file.FindChunk("REPLAY");
  if (!chunk) return ETurnSection::Absent;
  std::int32_t count = 0;
  chunk->GetValue("COUNT", count);
  if (count < 0) return Damaged(error, "[REPLAY]: COUNT " + std::to_string(count));
  std::uint8_t bytes[ORDER_RECORD_SIZE];
  // A COUNT far above the records present costs little, because the first missing record ends the
  // read: with three records it stops at R3.
  for (std::int32_t i = 0; i < count; ++i) {
    std::memset(bytes, 0, sizeof bytes);
    const TKey key("R%u", static_cast<std::uint32_t>(i));
    // Every record is whole or the file is: a short one is refused like a missing one.
    if (chunk->GetBinary(key.text, bytes, ORDER_RECORD_SIZE) != ORDER_RECORD_SIZE) {
      return Damaged(error, std::string("Missing a replay turn chunk: ") + key.text);
    }
    TOrderRecord record = ReadOrderRecord(bytes);
    // A tick no turn reaches would hold the replay (and the player's input) for as long as
    // the fast-forward takes to get there, then run the tick past its end.
    if (record.tick < 0 || record.tick > MAX_TURN_TICK) {
      return Damaged(error, std::string("[REPLAY]: ") + key.text + " at tick " + std::to_string(record.tick) +
                                ", a turn reaches " + std::to_string(MAX_TURN_TICK));
    }
    // A dropped record never becomes the reference, so one late tick cannot lower the bar for
    // those after it.
    if (!out.orders.empty() && !EndsCoopPartnerPhase(out.orders.back()) && record.tick < out.orders.back().tick) {
      KernelDebugPrint("TO: %d (out of order...)", record.tick);
      ++out.dropped;
      continue;
    }
    // After a drop, positions in the list no longer match the R numbers in the file.
    out.orders.push_back(record);
  }
  if (readTrace) {
    if (CParserChunk* trace = file.FindChunk("TRACE")) {
      // Set as soon as the chunk exists, so an empty trace differs from none at all.
      out.hasTrace = true;
      trace->ClearReadFlags();
      if (!ReadTraceList<SCRIPT_TRACE_ENTRY_SIZE>(*trace, "T%u", ReadScriptTraceEntry, out.traceEntries, error) ||
          !ReadTraceList<SCRIPT_TRACE_STACK_SIZE>(*trace, "K%u", ReadScriptTraceStack, out.traceStacks, error)) {
        return ETurnSection::Damaged;
      }
      // The file's COUNT is not trusted: the count is what was read.
      out.traceCount = static_cast<std::uint32_t>(out.traceEntries.size() + out.traceStacks.size());
    }
  }
  return Finish(file, "[REPLAY]", error);
}

ETurnSection ReadChatSection(CParserFile& file, std::vector<TChatMessage>& out, std::string& error,
                             std::uint32_t maxLines) {
  out.clear();
  CParserChunk* chunk = file.FindChunk("MPCHAT");
  if (!chunk) return ETurnSection::Absent;
  std::uint32_t count = 0;
  chunk->GetUnsigned("MPCT", count);
  // This comes before any message is built, so a forged count cannot make the list grow.
  if (count > maxLines) {
    return Damaged(error, "[MPCHAT]: MPCT " + std::to_string(count) + ", more lines than the " +
                              std::to_string(maxLines) + " a turn of this game can hold");
  }
  // A message missing from the file is still a message (no side, no text), but a count that
  // the lines could not hold is no chat at all.
  if (count > chunk->GetLineCount()) return Damaged(error, "[MPCHAT]: MPCT " + std::to_string(count));
  std::uint8_t buffer[CHAT_TEXT_BUFFER_BYTES];
  for (std::uint32_t i = 0; i < count; ++i) {
    TChatMessage message;
    // A side that is not filled in stays at the message's default of -1.
    chunk->GetValue(TKey("CP%u", i).text, message.side);
    std::memset(buffer, 0, sizeof buffer);
    const std::uint32_t got = chunk->GetBinary(TKey("CS%u", i).text, buffer, CHAT_TEXT_READ_BYTES);
    message.text = ChatTextFromBytes(buffer, got);
    out.push_back(std::move(message));
  }
  return Finish(file, "[MPCHAT]", error);
}

ETurnSection ReadForceSection(CParserFile& file, const std::uint32_t (&entryCount)[2], TForceSection& out,
                              std::string& error) {
  out = TForceSection{};
  CParserChunk* chunk = file.FindChunk("MPFORCE");
  if (!chunk) return ETurnSection::Absent;
  std::uint32_t phase = 0;
  chunk->GetUnsigned("PHASE", phase);
  if (phase > MAX_FORCE_PHASE) return Damaged(error, "[MPFORCE]: PHASE " + std::to_string(phase));
  out.phase = static_cast<std::uint8_t>(phase);
  for (std::uint32_t side = 0; side < 2; ++side) {
    std::uint32_t count = 0;
    chunk->GetUnsigned(TKey("MPFC%u", side).text, count);
    // The limit is the smallest of the side's entries, the array size and the stored count. With
    // 10 entries and a stored 12, bits 0 to 9 are read and the rest ignored, not treated as
    // damage.
    std::uint32_t limit = entryCount[side] < MAX_MAP_PLACEMENTS ? entryCount[side] : MAX_MAP_PLACEMENTS;
    if (count < limit) limit = count;
    out.count[side] = limit;
    for (std::uint32_t i = 0; i < limit; ++i) {
      bool chosen = false;
      chunk->GetBool(TKey("U%u_%u", side, i).text, chosen);
      out.chosen[side][i] = chosen ? 1 : 0;
    }
  }
  return Finish(file, "[MPFORCE]", error);
}
