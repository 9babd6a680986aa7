// Parsing a large text data file and fetching every value of it, the way a loader walks a
// definitions file chunk by chunk.
#include "data/ParserFile.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Generates one large definitions text, checks that the parser gives back every value written into
// it, then times two runs over it: parsing with all look-ups, and parsing alone. Both runs share
// the text from SampleFile, which is built once. LookUp serves the check and the timed loop alike,
// so what is measured is the same reading that was proved right. The gap between the two figures
// is the cost of the look-ups.
constexpr int kChunks = 10000;

// About 1 MiB: 10,000 chunks of seven tag lines, with comments, a repeated tag and an
// override, as real definition files have them.
const std::string& SampleFile() {
  // The static is filled on the first call and kept, so building the text is never part of a timed
  // loop.
  static const std::string text = [] {
    std::string s;
    s.reserve(1 << 20);
    s += "// generated sample definitions\n";
    char line[160];
    for (int i = 0; i < kChunks; ++i) {
      // For i = 123 this gives COST 223, SPEED 6 with the override 7, POS 59.5 , 2 , -27 and FLAGS
      // edcd5. ParsedExactly repeats these formulas, so a change here must be made there too.
      std::snprintf(line, sizeof line,
                    "[UNIT%05d]\n"
                    "NAME Sq%d //\n"
                    "COST %d\n"
                    "SPEED %d\n"
                    "[[WIN]] SPEED %d\n"
                    "POS %d.5 , 2 , -%d\n"
                    "WEAPON AT\n"
                    "WEAPON MG\n"
                    "FLAGS %x\n",
                    i, i, 100 + i % 400, 3 + i % 5, 4 + i % 5, i % 64, i % 32, i * 7919);
      s += line;
    }
    return s;
  }();
  return text;
}

// What a loader takes from one chunk.
struct TUnit {
  // Not owned by the unit; both callers read it while the CParserFile it came from is still alive.
  const char* name = nullptr;
  int32_t cost = 0, speed = 0;
  uint32_t flags = 0;
  float pos[3] = {};
  int weapons = 0;
};

TUnit LookUp(CParserChunk& chunk) {
  TUnit unit;
  chunk.GetString("NAME", unit.name);
  chunk.GetValue("COST", unit.cost);
  chunk.GetValue("SPEED", unit.speed);
  chunk.GetVector("POS", unit.pos);
  // Asking again for the same tag moves on to its next line, so the loop counts the lines and
  // stops when none is left.
  const char* weapon = nullptr;
  while (chunk.GetString("WEAPON", weapon)) ++unit.weapons;
  chunk.GetHex("FLAGS", unit.flags);
  return unit;
}

// Every value as the generator wrote it, the override applied.
bool ParsedExactly(const std::string& text) {
  CParserFile file(text.data(), text.size(), false, nullptr);
  if (file.GetChunkCount() != kChunks) return false;
  char expected[32];
  for (int i = 0; i < kChunks; ++i) {
    CParserChunk& chunk = *file.GetChunk(i);
    std::snprintf(expected, sizeof expected, "UNIT%05d", i);
    // Eight tag lines are written per chunk but seven are expected: the [[WIN]] line replaces the
    // plain SPEED line instead of counting as its own.
    if (std::string(chunk.GetName()) != expected || chunk.GetLineCount() != 7) return false;
    TUnit unit = LookUp(chunk);
    std::snprintf(expected, sizeof expected, "Sq%d", i);
    if (!unit.name || std::string(unit.name) != expected) return false;
    if (unit.cost != 100 + i % 400 || unit.speed != 4 + i % 5 || unit.weapons != 2) return false;
    if (unit.flags != static_cast<uint32_t>(i * 7919)) return false;
    // Exact float comparison works here, since halves and small whole numbers have exact float
    // forms, and the "-0" of every 32nd chunk compares equal to 0.
    if (unit.pos[0] != static_cast<float>(i % 64) + 0.5f || unit.pos[1] != 2.0f || unit.pos[2] != -static_cast<float>(i % 32)) {
      return false;
    }
  }
  return true;
}

void BM_ParseAndLookUpEveryTag(benchmark::State& state) {
  const std::string& text = SampleFile();
  if (!BenchCheck(state, ParsedExactly(text), "parsed values")) return;
  int64_t sum = 0;
  for (auto _ : state) {
    CParserFile file(text.data(), text.size(), false, nullptr);
    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      TUnit unit = LookUp(*file.GetChunk(static_cast<int32_t>(i)));
      // Using the fetched values keeps the look-ups from being optimised away. Reading name[0]
      // relies on the check above having found a name in every chunk.
      sum += unit.cost + unit.speed + unit.weapons + static_cast<int64_t>(unit.flags) + unit.name[0] +
             static_cast<int64_t>(unit.pos[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseAndLookUpEveryTag)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string& text = SampleFile();
  if (!BenchCheck(state, ParsedExactly(text), "parsed values")) return;
  for (auto _ : state) {
    CParserFile file(text.data(), text.size(), false, nullptr);
    benchmark::DoNotOptimize(file.GetChunkCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
