// Look-ups in one chunk of a hundred thousand lines and more, the shapes a hostile turn file,
// save or package can take: every line a key of its own looked up once (chat and replay
// sections), keys that are missing among junk lines (a map's tiles), binary records read one
// key at a time, and a run of one repeated tag walked to its end. Each must cost about the
// same per line as in a small chunk.
#include "data/ParserFile.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kKeys = 100000;
constexpr uint32_t kJunk = 200000;
constexpr uint32_t kMissing = 256 * 256 * 3;  // a largest map's tile look-ups

std::string Key(const char* format, uint32_t i) {
  char key[32];
  std::snprintf(key, sizeof key, format, i);
  return key;
}

// "[C]" then a line per key, "K<i> <i>".
const std::string& DistinctKeys() {
  static const std::string text = [] {
    std::string s = "[C]\n";
    for (uint32_t i = 0; i < kKeys; ++i) s += Key("K%u", i) + " " + std::to_string(i) + "\n";
    return s;
  }();
  return text;
}

// "[C]" then junk lines of a few tags, none of them a key looked up.
const std::string& JunkLines() {
  static const std::string text = [] {
    std::string s = "[C]\nWIDTH 256\n";
    for (uint32_t i = 0; i < kJunk; ++i) s += Key("J%u 0\n", i % 7);
    return s;
  }();
  return text;
}

// "[C]" then a binary record of 4 bytes per key, "R<i>", the record holding i.
const std::string& BinaryRecords() {
  static const std::string text = [] {
    std::string s = "[C]\n";
    for (uint32_t i = 0; i < kKeys; ++i) {
      s += Key("R%u ", i);
      for (int b = 0; b < 4; ++b) {
        const uint32_t byte = (i >> (8 * b)) & 0xFF;
        s += char('0' + (byte & 15));
        s += char('0' + (byte >> 4));
      }
      s += "\n";
    }
    return s;
  }();
  return text;
}

// "[C]" then one tag on every line.
const std::string& RepeatedTag() {
  static const std::string text = [] {
    std::string s = "[C]\n";
    for (uint32_t i = 0; i < kKeys; ++i) s += "LINE " + std::to_string(i) + "\n";
    return s;
  }();
  return text;
}

// Each returns a sum of what it read, which the check compares with the sum of what was written.
int64_t ReadDistinctKeys(CParserChunk& chunk) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < kKeys; ++i) {
    int32_t value = -1;
    if (chunk.GetValue(Key("K%u", i).c_str(), value)) sum += value;
    if (chunk.GetValue(Key("X%u", i).c_str(), value)) sum += 1000000;  // never there
  }
  return sum;
}

int64_t ReadMissingKeys(CParserChunk& chunk) {
  int64_t found = 0;
  int32_t width = 0;
  chunk.GetValue("WIDTH", width);
  for (uint32_t i = 0; i < kMissing; ++i) {
    int32_t value = 0;
    found += chunk.GetValue(Key("T%u_0", i).c_str(), value);
  }
  return found * 1000 + width;
}

int64_t ReadBinaryRecords(CParserChunk& chunk) {
  int64_t sum = 0;
  for (uint32_t i = 0; i < kKeys; ++i) {
    uint8_t bytes[4] = {};
    if (chunk.GetBinary(Key("R%u", i).c_str(), bytes, 4) != 4) return -1;
    sum += bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
  }
  return sum;
}

int64_t ReadRepeatedTag(CParserChunk& chunk) {
  int64_t sum = 0;
  int32_t value = 0;
  while (chunk.GetValue("LINE", value)) sum += value;
  return sum;
}

constexpr int64_t kSumOfKeys = int64_t{kKeys} * (kKeys - 1) / 2;

void Run(benchmark::State& state, const std::string& text, int64_t (*read)(CParserChunk&), int64_t expected) {
  {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (!BenchCheck(state, file.GetChunkCount() == 1 && read(*file.GetChunk(0)) == expected, "values read")) return;
    state.counters["lines"] = static_cast<double>(file.GetChunk(0)->GetLineCount());
  }
  for (auto _ : state) {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    benchmark::DoNotOptimize(read(*file.GetChunk(0)));
  }
}

void BM_LongChunkDistinctKeys(benchmark::State& state) { Run(state, DistinctKeys(), ReadDistinctKeys, kSumOfKeys); }
BENCHMARK(BM_LongChunkDistinctKeys)->Unit(benchmark::kMillisecond);

void BM_LongChunkMissingKeys(benchmark::State& state) { Run(state, JunkLines(), ReadMissingKeys, 256); }
BENCHMARK(BM_LongChunkMissingKeys)->Unit(benchmark::kMillisecond);

void BM_LongChunkBinaryRecords(benchmark::State& state) { Run(state, BinaryRecords(), ReadBinaryRecords, kSumOfKeys); }
BENCHMARK(BM_LongChunkBinaryRecords)->Unit(benchmark::kMillisecond);

void BM_LongChunkRepeatedTag(benchmark::State& state) { Run(state, RepeatedTag(), ReadRepeatedTag, kSumOfKeys); }
BENCHMARK(BM_LongChunkRepeatedTag)->Unit(benchmark::kMillisecond);

}  // namespace
