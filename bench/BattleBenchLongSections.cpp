// The readers of what other players send, on sections far longer than any game writes: a chat
// section of 100,000 lines and a turn of 100,000 replay records (the turn-file readers), and a
// largest map whose tile chunk is padded with junk lines (the untrusted map check that a
// skirmish map in a save and a map in a content package go through). None may take a second.
//
// Before timing, each reader must give back what was written.
#include "BenchMain.h"
#include "battle/turns/TurnFileSections.h"
#include "data/ParserFile.h"
#include "world/map/BattleMap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kChatMessages = 50000;  // two lines each
constexpr std::uint32_t kReplayRecords = 100000;

template <class Write>
std::string Written(Write write) {
  std::FILE* file = std::tmpfile();
  write(file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  if (std::fread(text.data(), 1, text.size(), file) != text.size()) text.clear();
  std::fclose(file);
  return text;
}

CKString ChatText(std::uint32_t i) { return CKString(("message " + std::to_string(i)).c_str()); }

const std::string& ChatFile() {
  static const std::string text = Written([](std::FILE* file) {
    std::vector<TChatMessage> messages(kChatMessages);
    for (std::uint32_t i = 0; i < kChatMessages; ++i) {
      messages[i].side = static_cast<std::int32_t>(i % 2);
      messages[i].text = ChatText(i);
    }
    WriteChatSection(file, messages);
  });
  return text;
}

const std::string& ReplayFile() {
  static const std::string text = Written([](std::FILE* file) {
    std::vector<TOrderRecord> orders(kReplayRecords);
    for (std::uint32_t i = 0; i < kReplayRecords; ++i) {
      orders[i].tick = static_cast<std::int32_t>(i);
      orders[i].args[0] = static_cast<std::int32_t>(i * 3);
    }
    WriteReplaySection(file, orders, nullptr);
  });
  return text;
}

// A 256 x 256 map that names no tile, its tile chunk padded with `junk` lines of other tags.
std::string JunkMap(std::uint32_t junk) {
  std::string text = "VERSION 2\n[TILES]\nWIDTH 256\nHEIGHT 256\n";
  for (std::uint32_t i = 0; i < junk; ++i) {
    text += 'J';
    text += std::to_string(i % 10) + " 0\n";
  }
  return text + "[OBJECTS]\nOBJECTCOUNT 0\n";
}

bool ChatReadBack(const std::string& text, std::size_t& read) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  std::vector<TChatMessage> messages;
  std::string error;
  // The reader itself, past the bound a received turn sets.
  if (ReadChatSection(file, messages, error, kChatMessages) != ETurnSection::Read) return false;
  read = messages.size();
  for (std::uint32_t i = 0; i < messages.size(); ++i) {
    if (messages[i].side != static_cast<std::int32_t>(i % 2) || messages[i].text.Compare(ChatText(i)) != 0) return false;
  }
  return messages.size() == kChatMessages;
}

bool ReplayReadBack(const std::string& text, std::size_t& read) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  TReplaySection replay;
  std::string error;
  if (ReadReplaySection(file, false, replay, error) != ETurnSection::Read) return false;
  read = replay.orders.size();
  for (std::uint32_t i = 0; i < replay.orders.size(); ++i) {
    if (replay.orders[i].tick != static_cast<std::int32_t>(i) || replay.orders[i].args[0] != static_cast<std::int32_t>(i * 3))
      return false;
  }
  return replay.orders.size() == kReplayRecords && replay.dropped == 0;
}

void RunReadBack(benchmark::State& state, const std::string& text, bool (*readBack)(const std::string&, std::size_t&),
                 const char* what) {
  std::size_t read = 0;
  if (!BenchCheck(state, readBack(text, read), what)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(readBack(text, read));
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
}

void BM_ReadChatSectionOf100kLines(benchmark::State& state) {
  RunReadBack(state, ChatFile(), ChatReadBack, "chat messages read back");
}
BENCHMARK(BM_ReadChatSectionOf100kLines)->Unit(benchmark::kMillisecond);

void BM_ReadReplayOf100kRecords(benchmark::State& state) {
  RunReadBack(state, ReplayFile(), ReplayReadBack, "replay records read back");
}
BENCHMARK(BM_ReadReplayOf100kRecords)->Unit(benchmark::kMillisecond);

// The argument is the count of junk lines: 8,000 make about 31 KB, as a map in a package;
// 200,000 as the skirmish map of a save.
void BM_CheckMapWithJunkLines(benchmark::State& state) {
  const std::string text = JunkMap(static_cast<std::uint32_t>(state.range(0)));
  std::string reason;
  if (!BenchCheck(state, CBattleMap::CheckUntrustedMap(text.data(), text.size(), reason), "map accepted")) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CBattleMap::CheckUntrustedMap(text.data(), text.size(), reason));
  }
  state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckMapWithJunkLines)->Arg(8000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
