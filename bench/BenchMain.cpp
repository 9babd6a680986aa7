// The main of every benchmark program: Google Benchmark's console output, then the ratios of
// the registered pairs, and an exit code of 1 when any benchmark's answer was wrong.
#include "BenchMain.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct TPair {
  std::string label;
  std::string ours;
  std::string reference;
};

std::vector<TPair>& Pairs() {
  static std::vector<TPair> pairs;
  return pairs;
}

double Seconds(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value * 1e-9;
    case benchmark::kMicrosecond: return value * 1e-6;
    case benchmark::kMillisecond: return value * 1e-3;
    default: return value;
  }
}

// Keeps each run's CPU time per iteration (the median when runs are repeated) and its errors.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, counters inline: the output is often kept in a file.
  CRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        mFailures.push_back(run.benchmark_name() + ": " + run.error_message);
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      mTimes[run.run_name.function_name][run.run_name.args] = Seconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const TPair& pair : Pairs()) {
      auto ours = mTimes.find(pair.ours);
      auto reference = mTimes.find(pair.reference);
      if (ours == mTimes.end() || reference == mTimes.end()) continue;
      for (const auto& [args, time] : ours->second) {
        auto other = reference->second.find(args);
        if (other == reference->second.end() || other->second <= 0) continue;
        if (!header) {
          std::printf("\n%-44s %12s %12s %8s\n", "ratio (our CPU time / the reference's)", "ours", "reference", "ratio");
          header = true;
        }
        std::string label = args.empty() ? pair.label : pair.label + "/" + args;
        std::printf("%-44s %10.3f ms %10.3f ms %8.2f\n", label.c_str(), time * 1e3, other->second * 1e3,
                    time / other->second);
      }
    }
    for (const std::string& failure : mFailures) std::printf("FAILED %s\n", failure.c_str());
    std::fflush(stdout);
  }

  bool Failed() const { return !mFailures.empty(); }

 private:
  std::map<std::string, std::map<std::string, double>> mTimes;
  std::vector<std::string> mFailures;
};

}  // namespace

bool BenchCheck(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError((std::string("wrong answer: ") + what).c_str());
  return ok;
}

int BenchRatio(const char* label, const char* ours, const char* reference) {
  Pairs().push_back({label, ours, reference});
  return static_cast<int>(Pairs().size());
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}
