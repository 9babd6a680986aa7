// The program's start-up and shutdown as a player waits for them: the built program started
// offscreen on data/, ten times (once when the tests ask for its answer only), each run asked
// to end after its first frame. The program's reports reach its standard error as they are
// logged; the time to "Main loop ended" (one frame after the first) is the start-up, the rest
// until the process is gone the shutdown. The first run, untimed, is a player's first start
// (its first-run message) and checks the answer; the timed runs start as every later start
// does (the font atlas read from the cache the first run kept), and each checks it too.
// The same with a battle named on the command line (the Duel and each larger shipped map, the
// computer on both sides, a fixed seed): the battle is set up before the main loop begins, so
// the first frame is the battle's, and the start-up is the time to the first battle frame.
#include "BenchMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TTimedRun {
  bool ok = false;
  double startupMs = 0;
  double shutdownMs = 0;
  // The processor time the program used, user and system, from start to exit: the start-up
  // with one frame more and the shutdown, but not the time it waited for a core.
  double cpuMs = 0;
  // The main thread's processor time from "TS: Ended" (the game object made) to the end of
  // the main loop: with a battle named, its load and its first frame (and one frame more).
  double afterGameCpuMs = 0;
  std::string reports;
};

// The processor time of a process's main thread so far, in milliseconds; 0 when unknown.
double MainThreadCpuMs(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return 0;
  unsigned long long ns = 0;
  const bool read = std::fscanf(file, "%llu", &ns) == 1;
  std::fclose(file);
  return read ? static_cast<double>(ns) / 1e6 : 0;
}

// The program's own options, after its name.
TTimedRun RunProgramOnce(const std::string& documents, const std::vector<const char*>& options = {}) {
  TTimedRun run;
  int reports[2];
  if (pipe(reports) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(reports[1], 2);
    close(reports[0]);
    close(reports[1]);
    if (!freopen("/dev/null", "w", stdout) || chdir(SALIENT_BENCH_SOURCE_DIR "/data") != 0) _exit(127);
    setenv("SALIENT_DOCUMENTS", documents.c_str(), 1);
    // The cache beside the player's files: the first run fills it as a player's first start
    // does, and the timed runs read it as every later start does.
    setenv("XDG_CACHE_HOME", (documents + "/../cache").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::vector<char*> argv{const_cast<char*>(SALIENT_PROGRAM)};
    for (const char* option : options) argv.push_back(const_cast<char*>(option));
    for (const char* option : {"--quit-after-frames", "1"}) argv.push_back(const_cast<char*>(option));
    argv.push_back(nullptr);
    execv(SALIENT_PROGRAM, argv.data());
    _exit(127);
  }
  close(reports[1]);
  const std::string ended = "Main loop ended after 1 frames\n";
  auto loopEnded = start;
  bool seen = false;
  double gameMadeCpu = -1;
  char chunk[4096];
  for (ssize_t got; (got = read(reports[0], chunk, sizeof chunk)) > 0;) {
    run.reports.append(chunk, static_cast<size_t>(got));
    if (gameMadeCpu < 0 && run.reports.find("TS: Ended\n") != std::string::npos) gameMadeCpu = MainThreadCpuMs(pid);
    if (!seen && run.reports.find(ended) != std::string::npos) {
      loopEnded = std::chrono::steady_clock::now();
      if (gameMadeCpu >= 0) run.afterGameCpuMs = MainThreadCpuMs(pid) - gameMadeCpu;
      seen = true;
    }
  }
  close(reports[0]);
  int status = -1;
  rusage used{};
  wait4(pid, &status, 0, &used);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
  run.cpuMs = ms(used.ru_utime) + ms(used.ru_stime);
  const auto gone = std::chrono::steady_clock::now();
  run.startupMs = std::chrono::duration<double, std::milli>(loopEnded - start).count();
  run.shutdownMs = std::chrono::duration<double, std::milli>(gone - loopEnded).count();
  // The answer: a clean exit, the device made, one frame, and shutdown to its last report.
  const size_t device = run.reports.find("MIS: Done Init 3D Device\n");
  const size_t loop = run.reports.find(ended);
  const size_t last = run.reports.find("KERNEL MEMORY CHECKING IS **OFF**\n");
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && seen && run.reports.find("VER:10100\n") == 0 &&
           device != std::string::npos && loop != std::string::npos && device < loop && last != std::string::npos &&
           loop < last;
  return run;
}

void BM_ProgramStartupAndShutdown(benchmark::State& state) {
  char folder[] = "/tmp/salient-bench-startup-XXXXXX";
  if (!BenchCheck(state, mkdtemp(folder) != nullptr, "a folder for the player's files")) return;
  const std::string documents = std::string(folder) + "/Documents";
  const TTimedRun first = RunProgramOnce(documents);
  const bool kept = std::filesystem::exists(std::string(folder) + "/cache/salient/font-atlas.bin");
  if (BenchCheck(state, first.ok && first.reports.find("Welcome to Salient.") != std::string::npos && kept,
                 "a first start that welcomes the player, draws a frame, keeps its font atlas and shuts down")) {
    double startup = 0, shutdown = 0, cpu = 0;
    for (auto _ : state) {
      const TTimedRun run = RunProgramOnce(documents);
      if (!BenchCheck(state, run.ok && run.reports.find("Welcome") == std::string::npos, "a later start")) break;
      startup += run.startupMs;
      shutdown += run.shutdownMs;
      cpu += run.cpuMs;
      state.SetIterationTime((run.startupMs + run.shutdownMs) / 1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["startup_ms"] = runs > 0 ? startup / runs : 0;
    state.counters["shutdown_ms"] = runs > 0 ? shutdown / runs : 0;
    state.counters["cpu_ms"] = runs > 0 ? cpu / runs : 0;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramStartupAndShutdown)->Iterations(BenchRuns(10))->UseManualTime()->Unit(benchmark::kMillisecond);

// A run that set the battle up, played its first frame and shut down cleanly: the battle's side
// and the state its first turn began with were reported before the frame ended.
bool BattleStarted(const TTimedRun& run) {
  const size_t playing = run.reports.find("Playing as: ");
  const size_t state = run.reports.find("\nUNITS: ");
  const size_t loop = run.reports.find("Main loop ended after 1 frames\n");
  return run.ok && playing != std::string::npos && state != std::string::npos && playing < loop && state < loop;
}

// The battles a player waits for, by the name --battle takes.
const char* const kBattles[] = {"SAMPLES/DUEL", "ASTERVALLEY/CROSSING", "ASTERVALLEY/ORCHARD", "ASTERVALLEY/RIDGE",
                                 "STONEBRIDGE/STONEBRIDGE"};

void BM_ProgramBattleToFirstFrame(benchmark::State& state) {
  const char* name = kBattles[state.range(0)];
  state.SetLabel(name);
  char folder[] = "/tmp/salient-bench-battle-XXXXXX";
  if (!BenchCheck(state, mkdtemp(folder) != nullptr, "a folder for the player's files")) return;
  const std::string documents = std::string(folder) + "/Documents";
  const std::vector<const char*> battle = {"--battle", name, "--ai-sides", "3", "--seed", "1"};
  if (BenchCheck(state, BattleStarted(RunProgramOnce(documents, battle)), "the battle set up before the first frame")) {
    double startup = 0, cpu = 0, load = 0;
    for (auto _ : state) {
      const TTimedRun run = RunProgramOnce(documents, battle);
      if (!BenchCheck(state, BattleStarted(run), "the battle set up before the first frame")) break;
      startup += run.startupMs;
      cpu += run.cpuMs;
      load += run.afterGameCpuMs;
      state.SetIterationTime(run.startupMs / 1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_battle_frame_ms"] = runs > 0 ? startup / runs : 0;
    state.counters["cpu_ms"] = runs > 0 ? cpu / runs : 0;
    // The battle's load as the player waits for it from the menu: the main thread's time
    // from the game object made to the end of the loop, the battle's first frame and one more.
    state.counters["load_cpu_ms"] = runs > 0 ? load / runs : 0;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ProgramBattleToFirstFrame)
    ->DenseRange(0, static_cast<int>(std::size(kBattles)) - 1)
    ->Iterations(BenchRuns(5))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
