// The main of every benchmark program: Google Benchmark's console output, then the ratios of
// the registered pairs, and an exit code of 1 when any benchmark's answer was wrong.
#include "BenchMain.h"

#include "kernel/diagnostics/KernelReport.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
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

// Keeps each run's CPU time per iteration (the median when runs are repeated) and its errors,
// and passes every report on to the reporter of the format asked for.
class CRatioReporter : public benchmark::BenchmarkReporter {
 public:
  explicit CRatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console)
      : mInner(std::move(inner)), mOut(console ? stdout : stderr) {}

  bool ReportContext(const Context& context) override { return mInner->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        mFailures.push_back(run.benchmark_name() + ": " + run.error_message);
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      mTimes[run.run_name.function_name][run.run_name.args] = Seconds(run.GetAdjustedCPUTime(), run.time_unit);
    }
    mInner->ReportRuns(runs);
    // The next benchmark finds none of the free memory this one left.
    malloc_trim(0);
  }

  void Finalize() override {
    mInner->Finalize();
    std::fflush(stdout);
    bool header = false;
    for (const TPair& pair : Pairs()) {
      auto ours = mTimes.find(pair.ours);
      auto reference = mTimes.find(pair.reference);
      if (ours == mTimes.end() || reference == mTimes.end()) continue;
      for (const auto& [args, time] : ours->second) {
        auto other = reference->second.find(args);
        if (other == reference->second.end() || other->second <= 0) continue;
        if (!header) {
          std::fprintf(mOut, "\n%-44s %12s %12s %8s\n", "ratio (our CPU time / the reference's)", "ours", "reference", "ratio");
          header = true;
        }
        std::string label = args.empty() ? pair.label : pair.label + "/" + args;
        std::fprintf(mOut, "%-44s %10.3f ms %10.3f ms %8.2f\n", label.c_str(), time * 1e3, other->second * 1e3,
                     time / other->second);
      }
    }
    for (const std::string& failure : mFailures) std::fprintf(mOut, "FAILED %s\n", failure.c_str());
    std::fflush(mOut);
  }

  bool Failed() const { return !mFailures.empty(); }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> mInner;
  std::FILE* mOut;
  std::map<std::string, std::map<std::string, double>> mTimes;
  std::vector<std::string> mFailures;
};

// The reporter of --benchmark_format (console by default: colours only on a terminal, counters
// inline, since the output is often kept in a file).
std::unique_ptr<benchmark::BenchmarkReporter> FormatReporter(int argc, char** argv, bool& console) {
  std::string format = "console";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--benchmark_format=", 0) == 0) format = arg.substr(19);
  }
  console = format != "json";
  if (!console) return std::make_unique<benchmark::JSONReporter>();
  return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                                            : benchmark::ConsoleReporter::OO_None);
}

// A user folder of the run's own, with the log in it: benchmarks work inside data/ and the
// source tree, where nothing of a run may be left behind. The benchmarks' own folders are made
// in it too, so that runs side by side never share one and none stays behind.
class CBenchUserFolder {
 public:
  static CBenchUserFolder& Get() {
    // Made before any benchmark's folder, so removed after every one that is kept in a static.
    static CBenchUserFolder folder;
    return folder;
  }
  const std::string& Root() const { return mRoot; }

 private:
  CBenchUserFolder() {
    char pattern[] = "/tmp/salient-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    mRoot = pattern;
    const std::string docs = mRoot + "/Documents";
    std::filesystem::create_directories(docs);
    setenv("SALIENT_DOCUMENTS", docs.c_str(), 1);
    KernelSetLogPath((mRoot + "/error.log").c_str());
  }
  ~CBenchUserFolder() {
    if (mRoot.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }

  std::string mRoot;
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

int BenchRuns(int runs) {
  const char* answers = std::getenv("SALIENT_BENCH_ANSWERS");
  return answers && answers[0] ? 1 : runs;
}

std::filesystem::path BenchTempFolder(const std::string& name) {
  const std::string& root = CBenchUserFolder::Get().Root();
  const std::filesystem::path folder =
      (root.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(root)) / name;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  return folder;
}

int main(int argc, char** argv) {
  CBenchUserFolder::Get();
  // Fixed limits instead of glibc's own, which rise with every large block freed: a benchmark's
  // large blocks then come from the heap or from fresh pages whatever ran before it, and freed
  // memory stays for the benchmark's next iteration (its first pass, untimed, warms it).
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  bool console = true;
  std::unique_ptr<benchmark::BenchmarkReporter> inner = FormatReporter(argc, argv, console);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter(std::move(inner), console);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}
