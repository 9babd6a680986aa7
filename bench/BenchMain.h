#pragma once
// What every benchmark program shares: its answer is checked once, outside the timed loop, and
// a wrong answer fails the run (the program exits with 1 and the figure is not printed); pairs
// of benchmarks, ours and a reference doing the same work, get their ratio printed at the end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// Fails the benchmark when `ok` is false; returns `ok`, so a caller can stop before timing.
bool BenchCheck(benchmark::State& state, bool ok, const char* what);

// After the run, prints our time over the reference's for each pair of benchmark names (function
// names; runs with the same arguments are paired). Below 1.0 ours is faster.
int BenchRatio(const char* label, const char* ours, const char* reference);

// How many runs a benchmark of a fixed count makes: `runs` for figures, one when the tests run
// the program for its answers only (SALIENT_BENCH_ANSWERS set, as bench/CMakeLists.txt does).
// Every run checks the answer, so one run shows a wrong one as well as ten.
int BenchRuns(int runs);

// A folder of the benchmark's own, empty, inside the run's temporary folder: unique to the run
// and removed when the program ends.
std::filesystem::path BenchTempFolder(const std::string& name);

#define BENCH_RATIO_JOIN2(a, b) a##b
#define BENCH_RATIO_JOIN(a, b) BENCH_RATIO_JOIN2(a, b)
#define BENCH_RATIO(label, ours, reference) \
  [[maybe_unused]] static const int BENCH_RATIO_JOIN(gBenchRatio, __LINE__) = BenchRatio(label, ours, reference)
