// Parsing a large text data file and fetching every value of it, the way a loader walks a
// definitions file chunk by chunk.
#include "data/ParserFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kChunks = 10000;

// About 1 MiB: 10,000 chunks of seven tag lines, with comments, a repeated tag and an
// override, as real definition files have them.
const std::string& SampleFile() {
  static const std::string text = [] {
    std::string s;
    s.reserve(1 << 20);
    s += "// generated sample definitions\n";
    char line[160];
    for (int i = 0; i < kChunks; ++i) {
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

void BM_ParseAndLookUpEveryTag(benchmark::State& state) {
  const std::string& text = SampleFile();
  int64_t sum = 0;
  for (auto _ : state) {
    CParserFile file(text.data(), text.size(), false, nullptr);
    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
      const char* name = nullptr;
      int32_t cost = 0, speed = 0;
      uint32_t flags = 0;
      float pos[3];
      chunk->GetString("NAME", name);
      chunk->GetValue("COST", cost);
      chunk->GetValue("SPEED", speed);
      chunk->GetVector("POS", pos);
      const char* weapon = nullptr;
      while (chunk->GetString("WEAPON", weapon)) ++sum;
      chunk->GetHex("FLAGS", flags);
      sum += cost + speed + static_cast<int64_t>(flags) + name[0];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["file_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseAndLookUpEveryTag)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string& text = SampleFile();
  for (auto _ : state) {
    CParserFile file(text.data(), text.size(), false, nullptr);
    benchmark::DoNotOptimize(file.GetChunkCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
