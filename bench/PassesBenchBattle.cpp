// A battle frame as the software rasteriser (Mesa's llvmpipe) has it: the program on data/,
// offscreen at 1024 x 768, the battle this program is built for (SALIENT_PASSES_BATTLE: the
// Crossing, or the largest shipped map) with the computer on both sides, seen from where its
// first turn puts the camera. Run it once with LP_NUM_THREADS=0 (one rasteriser thread, the
// drawing on the main thread) and once with llvmpipe's default.
//
// BM_BattleFrame: one game frame an iteration (input, the battle's update, the drawing,
// presented), twenty frames; the time is the real time, the CPU the whole process's
// (rasteriser threads included). Counters: what the device was sent a frame.
//
// BM_BattlePresent: the frame presented alone, with nothing drawn between.
//
// BM_BattlePasses: the same frames with each pass of the battle frame fenced (glFinish before
// and after, so that the rasteriser's work lands in the pass that asked for it) and counted:
// draw calls, triangles, state changes, textures set and their size (the first level's bytes
// of each texture set), texture uploads and their bytes, render target switches, and the
// fragments that passed the depth test over the screen's pixels
// (overdraw; the shadow texture's casters count too; the rest of the frame is not fenced, so
// its overdraw is not known and shows 0), and how often a pass sends again just what it sent
// the frame before ("same": its calls, their vertex bytes and the textures they read, as the
// still-frame print has them; the frames whose pixels a cache of that pass could keep, were
// what lies under them alike too). The scene pass is split into its parts: the
// casters drawn into the shadow texture, the terrain's layers, the shadow texture's casters, the shadow texture laid over the ground, the
// fog's light added, the objects on tiles. The table goes to stderr once.
#include "battle/BattleDisplay.h"
#include "battleview/BattleViewPresenter.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleFramePasses.h"
#include "battleview/frame/BattleSceneTarget.h"
#include "engine/device/DeviceOwner.h"
#include "engine/device/ScreenGlobals.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/gl/GfxGlDevice.h"
#include "shell/MainLoop.h"
#include "world/map/BattleMap.h"

#include "BenchMain.h"
#include "BenchProgram.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef SALIENT_PASSES_BATTLE
#define SALIENT_PASSES_BATTLE "ASTERVALLEY/CROSSING"
#endif

namespace {

constexpr int kWarmUpFrames = 60;
constexpr std::uint64_t kTriangleLimit = 100000;
constexpr double kScreenPixels = 1024.0 * 768.0;

const GfxRecordingDevice* DrawingDevice() {
  if (!gDevice || !gDevice->GetDevice()) return nullptr;
  return dynamic_cast<const GfxRecordingDevice*>(gDevice->GetDevice()->GetD3DDevice());
}

CBattleViewPresenter* Presenter() {
  CBattleDisplay* battle = GetBattleDisplay();
  return battle ? dynamic_cast<CBattleViewPresenter*>(&battle->Presenter()) : nullptr;
}

bool StartProgram() {
  static int result = -1;
  if (result != -1) return result == STARTUP_RUN_GAME;
  result = BenchStartBattle("salient-bench-passes", SALIENT_PASSES_BATTLE, 3, 7, false);
  if (result != STARTUP_RUN_GAME) return false;
  // Every frame drawn: with the rasteriser's own threads a frame takes less than a battle tick,
  // and the frames between two ticks, alike, would be held undrawn and timed as such.
  if (auto* gl = gDevice && gDevice->GetDevice() ? dynamic_cast<GfxGlDevice*>(gDevice->GetDevice()->GetD3DDevice())
                                                  : nullptr)
    gl->HoldStillFrames(false);
  for (int i = 0; i < kWarmUpFrames; ++i)
    if (!RunFrame()) return false;
  return true;
}

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double RealMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TPassFigures {
  std::string name;
  GfxDeviceCounters sent;
  std::uint64_t samples = 0;
  double cpuMs = 0.0;
  double realMs = 0.0;
  // The print of what the pass sent this frame and the frame before (0: not printed), and
  // the frames compared and found alike.
  std::uint64_t print = 0, lastPrint = 0;
  std::uint64_t compared = 0, same = 0;
};

void Add(GfxDeviceCounters& sum, const GfxDeviceCounters& after, const GfxDeviceCounters& before) {
  sum.draws += after.draws - before.draws;
  sum.primitives += after.primitives - before.primitives;
  sum.vertices += after.vertices - before.vertices;
  sum.stateChanges += after.stateChanges - before.stateChanges;
  sum.textureSets += after.textureSets - before.textureSets;
  sum.textureBytes += after.textureBytes - before.textureBytes;
  sum.targetSwitches += after.targetSwitches - before.targetSwitches;
  sum.clears += after.clears - before.clears;
  sum.uploads += after.uploads - before.uploads;
  sum.uploadBytes += after.uploadBytes - before.uploadBytes;
}

// Fences, times and counts the frame's passes one after another: a pass is opened, may be
// switched to the next part of it, and is closed.
class CPassClock {
 public:
  explicit CPassClock(const GfxRecordingDevice& device)
      : mDevice(device), mGl(dynamic_cast<GfxGlDevice*>(gDevice->GetDevice()->GetD3DDevice())) {
    glGenQueries(1, &mQuery);
  }
  ~CPassClock() { glDeleteQueries(1, &mQuery); }
  CPassClock(const CPassClock&) = delete;
  CPassClock& operator=(const CPassClock&) = delete;

  const std::vector<TPassFigures>& Figures() const { return mFigures; }
  bool IsOpen() const { return mOpen != nullptr; }
  bool IsIn(const char* name) const { return mOpen && std::string(mOpen) == name; }

  void Open(const char* name) {
    glFinish();
    // What came before the pass is no part of its print.
    if (mGl) mGl->CutPrint();
    mOpen = name;
    mBefore = mDevice.Counters();
    mCpu = ProcessCpuMs();
    mReal = RealMs();
    glBeginQuery(GL_SAMPLES_PASSED, mQuery);
  }
  void Switch(const char* name) {
    Close();
    Open(name);
  }
  void Close() {
    if (!mOpen) return;
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();
    GLuint64 samples = 0;
    glGetQueryObjectui64v(mQuery, GL_QUERY_RESULT, &samples);
    TPassFigures& figures = Find(mOpen);
    const std::uint64_t part = mGl ? mGl->CutPrint() : 0;
    // A pass opened more than once a frame prints as its parts in order.
    figures.print = part == 0 ? 0 : (figures.print * 0x9E3779B97F4A7C15ull) ^ part;
    Add(figures.sent, mDevice.Counters(), mBefore);
    figures.samples += samples;
    figures.cpuMs += ProcessCpuMs() - mCpu;
    figures.realMs += RealMs() - mReal;
    mOpen = nullptr;
  }
  // A frame ended: each pass's print is set beside the frame before's.
  void EndFrame() {
    for (TPassFigures& figures : mFigures) {
      if (figures.print != 0 && figures.lastPrint != 0) {
        ++figures.compared;
        if (figures.print == figures.lastPrint) ++figures.same;
      }
      figures.lastPrint = figures.print;
      figures.print = 0;
    }
  }

 private:
  TPassFigures& Find(const char* name) {
    for (TPassFigures& figures : mFigures)
      if (figures.name == name) return figures;
    mFigures.push_back(TPassFigures{name, {}, 0, 0.0, 0.0});
    return mFigures.back();
  }

  const GfxRecordingDevice& mDevice;
  GfxGlDevice* mGl;
  GLuint mQuery = 0;
  std::vector<TPassFigures> mFigures;
  const char* mOpen = nullptr;
  GfxDeviceCounters mBefore;
  double mCpu = 0.0, mReal = 0.0;
};

constexpr const char* kSceneCasterDraw = "scene: casters drawn";
constexpr const char* kSceneTerrain = "scene: terrain, craters";
constexpr const char* kSceneCasters = "scene: shadow texture";
constexpr const char* kSceneReceiver = "scene: shadow receiver";
constexpr const char* kSceneFogLight = "scene: fog light";
constexpr const char* kSceneObjects = "scene: tile objects";

// Stands in front of the scene's drawing while the scene pass runs, and splits it: the
// terrain's layers and craters, the shadow texture's casters, the pass that lays the shadow
// texture over the ground, the pass that adds the fog's light, the objects standing on tiles.
class CSceneProbe final : public CBattleSceneTarget {
 public:
  CSceneProbe(CBattleSceneTarget& target, CPassClock& clock) : mTarget(target), mClock(clock) {}

  void BeginScene() override {
    // The casters of the shadow texture are drawn into it before the scene begins.
    if (mClock.IsIn(kSceneCasterDraw)) mClock.Switch(kSceneTerrain);
    mTarget.BeginScene();
  }
  void SwitchFogOff() override { mTarget.SwitchFogOff(); }
  void SwitchFogOn(bool setColour, std::uint32_t colour) override {
    // The fog switched on after the craters ends the terrain.
    if (mClock.IsIn(kSceneTerrain)) mClock.Switch(kSceneObjects);
    mTarget.SwitchFogOn(setColour, colour);
  }
  void ClearFogFlag() override {
    if (mClock.IsIn(kSceneTerrain)) mClock.Switch(kSceneObjects);
    mTarget.ClearFogFlag();
  }
  void BeginTerrainBatch() override { mTarget.BeginTerrainBatch(); }
  void DrawTerrainCell(const TTerrainCellDraw& cell) override { mTarget.DrawTerrainCell(cell); }
  void FlushTerrainBatch() override { mTarget.FlushTerrainBatch(); }
  void BeginShadows() override {
    if (mClock.IsOpen()) mClock.Switch(kSceneCasters);
    mTarget.BeginShadows();
    if (mClock.IsOpen()) mClock.Switch(kSceneReceiver);
  }
  void BeginShadowBatch() override { mTarget.BeginShadowBatch(); }
  void DrawTileShadow(std::int32_t x, std::int32_t y) override { mTarget.DrawTileShadow(x, y); }
  void FlushShadowBatch() override {
    mTarget.FlushShadowBatch();
    if (mClock.IsIn(kSceneFogLight)) mClock.Switch(kSceneObjects);
  }
  void FinishShadows() override {
    if (mClock.IsOpen()) mClock.Switch(kSceneFogLight);
    mTarget.FinishShadows();
  }
  bool FogReaches(std::int32_t x, std::int32_t y) const override { return mTarget.FogReaches(x, y); }
  bool ShadowMayFall(std::int32_t x, std::int32_t y) const override { return mTarget.ShadowMayFall(x, y); }
  void BeginQuads() override { mTarget.BeginQuads(); }
  void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t rotation, float uL, float vT,
                   float uR, float vB, std::uint32_t colour) override {
    mTarget.AddTileQuad(texture, x, y, rotation, uL, vT, uR, vB, colour);
  }
  void FlushQuads() override { mTarget.FlushQuads(); }
  void SetQuadLift(float lift) override { mTarget.SetQuadLift(lift); }
  void DrawOverlayTriangles(std::uint32_t texture, const TOverlayVertex* vertices, std::uint32_t count) override {
    mTarget.DrawOverlayTriangles(texture, vertices, count);
  }

 private:
  CBattleSceneTarget& mTarget;
  CPassClock& mClock;
};

// Stands in front of the engine's passes: each pass fenced, timed and counted, the scene
// split into its parts.
class CPassProbe final : public CBattleFramePasses {
 public:
  CPassProbe(CBattleEnginePasses& passes, const GfxRecordingDevice& device)
      : mPasses(passes), mClock(device), mScene(*passes.SceneTarget(), mClock) {
    mPasses.SetSceneTarget(&mScene);
  }
  ~CPassProbe() override { mPasses.SetSceneTarget(nullptr); }

  const std::vector<TPassFigures>& Figures() const { return mClock.Figures(); }
  void EndFrame() { mClock.EndFrame(); }

  void HideOverviewExit() override { mPasses.HideOverviewExit(); }
  void DrawForceBackground(bool offerExit) override {
    Probe("force background", [&] { mPasses.DrawForceBackground(offerExit); });
  }
  void RebuildVisibilityMask() override { Probe("visibility mask", [&] { mPasses.RebuildVisibilityMask(); }); }
  void DeployFightBack() override { mPasses.DeployFightBack(); }
  void UpdateCamera() override { mPasses.UpdateCamera(); }
  void SetViewTransforms() override { mPasses.SetViewTransforms(); }
  void BuildViewTileSet() override { Probe("view tiles, fog texture", [&] { mPasses.BuildViewTileSet(); }); }
  void ResetFrameLighting() override { mPasses.ResetFrameLighting(); }
  void DrawMapObjects() override { Probe("map objects (+shadows)", [&] { mPasses.DrawMapObjects(); }); }
  void ApplyFog(const TBattleFogInput& fog) override { mPasses.ApplyFog(fog); }
  void KeepSceneOffCoveredBand() override { mPasses.KeepSceneOffCoveredBand(); }
  void DrawUnits() override { Probe("units", [&] { mPasses.DrawUnits(); }); }
  void DrawScene() override { Probe(kSceneCasterDraw, [&] { mPasses.DrawScene(); }); }
  void DrawSpriteEffects() override { Probe("sprite effects", [&] { mPasses.DrawSpriteEffects(); }); }
  void FogOff() override { mPasses.FogOff(); }
  void DrawUnitTiles() override { Probe("unit tiles, markers", [&] { mPasses.DrawUnitTiles(); }); }
  void DrawEditorUnitLabels() override { mPasses.DrawEditorUnitLabels(); }
  void DrawTileOverlays() override { Probe("tile overlays", [&] { mPasses.DrawTileOverlays(); }); }
  void DrawTilePreview() override { mPasses.DrawTilePreview(); }
  void DrawObjectPreview() override { mPasses.DrawObjectPreview(); }
  void DrawBattleTexts() override { Probe("battle texts", [&] { mPasses.DrawBattleTexts(); }); }
  void DrawWeather() override { Probe("weather", [&] { mPasses.DrawWeather(); }); }
  void RestoreView() override { mPasses.RestoreView(); }
  void DrawMinimap() override { Probe("minimap, compass", [&] { mPasses.DrawMinimap(); }); }
  void ShowTime() override { mPasses.ShowTime(); }
  void DrawScenarioUI() override { Probe("scenario UI", [&] { mPasses.DrawScenarioUI(); }); }
  void DrawReplayBanner(std::uint32_t percent) override { mPasses.DrawReplayBanner(percent); }
  void ComposeTooltip(const TBattleFrameState& state) override { mPasses.ComposeTooltip(state); }

 private:
  void Probe(const char* name, const std::function<void()>& pass) {
    mClock.Open(name);
    pass();
    mClock.Close();
  }

  CBattleEnginePasses& mPasses;
  CPassClock mClock;
  CSceneProbe mScene;
};

std::string ThreadsSetting() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  return threads ? std::string("LP_NUM_THREADS=") + threads : std::string("llvmpipe's default threads");
}

double LoadAverage() {
  double load[1] = {0.0};
  return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

void PrintTable(const std::vector<TPassFigures>& passes, const TPassFigures& whole, std::uint64_t frames) {
  if (frames == 0) return;
  const double n = static_cast<double>(frames);
  const CBattleMap* map = GetBattleDisplay() ? GetBattleDisplay()->GetMap() : nullptr;
  std::fprintf(stderr, "\n%s (%d x %d tiles), %s, load %.2f, %ld cores, %llu frames; a frame:\n",
               SALIENT_PASSES_BATTLE, map ? map->GetWidth() : 0, map ? map->GetHeight() : 0, ThreadsSetting().c_str(),
               LoadAverage(), sysconf(_SC_NPROCESSORS_ONLN), static_cast<unsigned long long>(frames));
  std::fprintf(stderr, "%-26s %7s %8s %7s %7s %8s %7s %8s %6s %9s %8s %8s %6s\n", "pass", "draws", "tris", "states",
               "texsets", "tex KB", "uploads", "upl. KB", "rts", "overdraw", "cpu ms", "real ms", "same");
  const auto row = [n](const TPassFigures& p) {
    char same[16] = "-";
    if (p.compared > 0)
      std::snprintf(same, sizeof same, "%.0f%%", 100.0 * static_cast<double>(p.same) / static_cast<double>(p.compared));
    std::fprintf(stderr, "%-26s %7.0f %8.0f %7.0f %7.0f %8.0f %7.1f %8.1f %6.1f %9.2f %8.2f %8.2f %6s\n", p.name.c_str(),
                 static_cast<double>(p.sent.draws) / n, static_cast<double>(p.sent.primitives) / n,
                 static_cast<double>(p.sent.stateChanges) / n, static_cast<double>(p.sent.textureSets) / n,
                 static_cast<double>(p.sent.textureBytes) / 1024.0 / n,
                 static_cast<double>(p.sent.uploads) / n, static_cast<double>(p.sent.uploadBytes) / 1024.0 / n,
                 static_cast<double>(p.sent.targetSwitches) / n, static_cast<double>(p.samples) / kScreenPixels / n,
                 p.cpuMs / n, p.realMs / n, same);
  };
  TPassFigures rest = whole;
  rest.name = "rest (UI, clear, present)";
  rest.compared = 0;
  for (const TPassFigures& p : passes) {
    row(p);
    GfxDeviceCounters negative = rest.sent;
    Add(negative, GfxDeviceCounters{}, p.sent);
    rest.sent = negative;
    rest.samples -= p.samples;
    rest.cpuMs -= p.cpuMs;
    rest.realMs -= p.realMs;
  }
  row(rest);
  row(whole);
}

void SetCounters(benchmark::State& state, const GfxDeviceCounters& sent, std::uint64_t frames) {
  const double n = frames ? 1.0 / static_cast<double>(frames) : 0.0;
  state.counters["draws"] = benchmark::Counter(static_cast<double>(sent.draws) * n);
  state.counters["triangles"] = benchmark::Counter(static_cast<double>(sent.primitives) * n);
  state.counters["states"] = benchmark::Counter(static_cast<double>(sent.stateChanges) * n);
  state.counters["texture_sets"] = benchmark::Counter(static_cast<double>(sent.textureSets) * n);
  state.counters["uploads"] = benchmark::Counter(static_cast<double>(sent.uploads) * n);
  state.counters["upload_KB"] = benchmark::Counter(static_cast<double>(sent.uploadBytes) / 1024.0 * n);
}

// The answer: the battle is on a 1024 x 768 screen, and a frame draws, under the limit.
bool CheckFrame(benchmark::State& state, const GfxRecordingDevice*& device) {
  if (!BenchCheck(state, StartProgram(), "the program starts the battle")) return false;
  device = DrawingDevice();
  const CBattleDisplay* battle = GetBattleDisplay();
  if (!BenchCheck(state, device && battle && battle->GetCombat() && Presenter(), "a battle drawn on the device"))
    return false;
  if (!BenchCheck(state, gScreenWidth == 1024 && gScreenHeight == 768, "a 1024 x 768 screen")) return false;
  const GfxDeviceCounters before = device->Counters();
  if (!BenchCheck(state, RunFrame(), "the game runs a frame")) return false;
  GfxDeviceCounters sent;
  Add(sent, device->Counters(), before);
  return BenchCheck(state, sent.draws > 0 && sent.primitives > 0 && sent.primitives < kTriangleLimit,
                    "a frame's triangles between 0 and 100,000");
}

void BM_BattleFrame(benchmark::State& state) {
  const GfxRecordingDevice* device = nullptr;
  if (!CheckFrame(state, device)) return;
  std::uint64_t frames = 0;
  const GfxDeviceCounters before = device->Counters();
  for (auto _ : state) {
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    ++frames;
  }
  GfxDeviceCounters sent;
  Add(sent, device->Counters(), before);
  SetCounters(state, sent, frames);
  state.SetLabel(ThreadsSetting());
}
// A fixed count of frames, as the passes take, so that both settings time the same frames.
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(20);

void BM_BattlePasses(benchmark::State& state) {
  const GfxRecordingDevice* device = nullptr;
  if (!CheckFrame(state, device)) return;
  CBattleViewPresenter* presenter = Presenter();
  // Frames fenced pass by pass split the rasteriser's work differently: its code for the new
  // split is made before the frames counted.
  {
    CPassProbe warmUp(*presenter->Passes(), *device);
    presenter->WatchPasses(&warmUp);
    for (int i = 0; i < 3; ++i) RunFrame();
  }
  CPassProbe probe(*presenter->Passes(), *device);
  presenter->WatchPasses(&probe);
  std::uint64_t frames = 0;
  TPassFigures whole{"whole frame", {}, 0, 0.0, 0.0};
  const GfxDeviceCounters before = device->Counters();
  const double cpu = ProcessCpuMs(), real = RealMs();
  for (auto _ : state) {
    if (!RunFrame()) {
      state.SkipWithError("the game ended");
      break;
    }
    probe.EndFrame();
    ++frames;
  }
  glFinish();
  whole.cpuMs = ProcessCpuMs() - cpu;
  whole.realMs = RealMs() - real;
  presenter->WatchPasses(nullptr);
  Add(whole.sent, device->Counters(), before);
  for (const TPassFigures& p : probe.Figures()) whole.samples += p.samples;
  // The answer: the ground pass covers the screen at least once, every frame.
  const TPassFigures* scene = nullptr;
  for (const TPassFigures& p : probe.Figures())
    if (p.name == kSceneTerrain) scene = &p;
  if (!BenchCheck(state, scene && frames > 0 && static_cast<double>(scene->samples) >= 0.5 * kScreenPixels *
                                                                                          static_cast<double>(frames),
                  "the ground covers the screen"))
    return;
  SetCounters(state, whole.sent, frames);
  state.SetLabel(ThreadsSetting());
  PrintTable(probe.Figures(), whole, frames);
}
// A fixed number of frames: the table comes from one run.
BENCHMARK(BM_BattlePasses)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(20);

// The frame put on the screen alone (the back buffer turned the window's way up and handed to
// the window), again and again after a battle frame: the part of the table's last row that is
// not the interface.
void BM_BattlePresent(benchmark::State& state) {
  const GfxRecordingDevice* device = nullptr;
  if (!CheckFrame(state, device)) return;
  auto* gl = dynamic_cast<GfxGlDevice*>(gDevice->GetDevice()->GetD3DDevice());
  if (!BenchCheck(state, gl != nullptr, "the battle drawn through OpenGL")) return;
  for (auto _ : state) {
    // A screen left as it was would be held, not presented.
    gl->WakeStillFrames();
    if (GfxFailed(gl->Present(nullptr, nullptr, nullptr, nullptr))) {
      state.SkipWithError("the frame was not presented");
      break;
    }
    glFinish();
  }
  state.SetLabel(ThreadsSetting());
}
BENCHMARK(BM_BattlePresent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
