// Name lookups through CKHashIndex over a table of 10,000 names, the size of the largest
// string tables: every name found once per iteration, then names that are absent.
#include "kernel/containers/KernelHashIndex.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Times the index on three paths: a hit, a miss and a rebuild. Each run makes its own TNameTable,
// whose fixed-width records are what Build reads and what Find is given again with the same
// stride. The two lookup runs check every answer before the clock starts; the build run checks
// afterwards, so that the index checked is the rebuilt one.
constexpr std::uint32_t kNames = 10000;
// Room for the longest name: IDS_ABSENT_9999 takes 15 characters and its terminator. Record i
// starts at byte i * 32, so record 3 is at 96.
constexpr std::uint32_t kStride = 32;

struct TNameTable {
  std::vector<char> records = std::vector<char>(kNames * kStride, '\0');
  std::vector<char> missing = std::vector<char>(kNames * kStride, '\0');
  CKHashIndex index;

  // Build comes last because it reads the finished names; the absent ones are never given to it.
  TNameTable() {
    for (std::uint32_t i = 0; i < kNames; ++i) {
      std::snprintf(&records[i * kStride], kStride, "IDS_NAME_%u", i);
      std::snprintf(&missing[i * kStride], kStride, "IDS_ABSENT_%u", i);
    }
    index.Build(records.data(), kStride, kNames);
  }

  // Every name found at its own index, and no absent name found.
  bool Correct() const {
    for (std::uint32_t i = 0; i < kNames; ++i) {
      if (index.Find(&records[i * kStride], records.data(), kStride) != static_cast<std::int32_t>(i)) return false;
      if (index.Find(&missing[i * kStride], records.data(), kStride) != -1) return false;
    }
    return true;
  }
};

void BM_HashIndexFind(benchmark::State& state) {
  TNameTable table;
  if (!BenchCheck(state, table.Correct(), "name lookups")) return;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kNames; ++i) {
      benchmark::DoNotOptimize(table.index.Find(&table.records[i * kStride], table.records.data(), kStride));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_HashIndexFind);

void BM_HashIndexFindMissing(benchmark::State& state) {
  TNameTable table;
  if (!BenchCheck(state, table.Correct(), "name lookups")) return;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kNames; ++i) {
      benchmark::DoNotOptimize(table.index.Find(&table.missing[i * kStride], table.records.data(), kStride));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_HashIndexFindMissing);

void BM_HashIndexBuild(benchmark::State& state) {
  TNameTable table;
  for (auto _ : state) table.index.Build(table.records.data(), kStride, kNames);
  // The result can be ignored here: no timed loop follows that a failure would have to stop.
  BenchCheck(state, table.Correct(), "rebuilt index");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_HashIndexBuild);

}  // namespace
