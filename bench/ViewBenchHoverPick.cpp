// The hover pick of one mouse move: the tile under the pointer found from the camera on the
// largest map (256 x 256, 64 units a side), the camera 700 units up looking north at 45
// degrees, the mouse swept over the screen. Before timing, the centres of a block of tiles
// are projected to pixels and each pixel must pick its tile back.
// Run by hand: build/bench/bench_view --benchmark_filter=HoverPick --benchmark_min_time=1
#include "BattleBenchField.h"
#include "BenchMain.h"

#include "battle/seams/BattleView.h"
#include "battleview/frame/BattleCamera.h"
#include "battleview/input/BattleMouse.h"
#include "engine/scene/Camera.h"
#include "script/ScriptFunctionHandler.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kScreenW = 1024;
constexpr std::int32_t kScreenH = 768;

class CNoBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t, const std::int32_t*, std::int32_t, CScriptInstance*) override { return 0; }
  std::int32_t FindFunction(const char*, std::int32_t&, std::int32_t&) override { return -1; }
};

TBattleCameraFrame LookNorth() {
  CMCamera camera;
  camera.mEye = CMVector3(128.0f * 32.0f, 700.0f, -140.0f * 32.0f);
  camera.mForward = CMVector3(0.0f, -0.70710678f, 0.70710678f);
  camera.mUp = CMVector3(0.0f, 0.70710678f, 0.70710678f);
  camera.BuildView();
  CMMatrix projection;
  CMCamera::SetProjection(static_cast<float>(kScreenW), static_cast<float>(kScreenH), camera, projection, nullptr);
  TBattleCameraFrame frame;
  CBattleCamera::FrameOf(camera, frame);
  return frame;
}

// Pixel of a world point through the frame (points as row vectors).
bool Project(const TBattleCameraFrame& f, const float (&p)[3], std::int32_t& x, std::int32_t& y) {
  float view[4], clip[4];
  for (int c = 0; c < 4; ++c) view[c] = p[0] * f.view[0][c] + p[1] * f.view[1][c] + p[2] * f.view[2][c] + f.view[3][c];
  for (int c = 0; c < 4; ++c)
    clip[c] = view[0] * f.projection[0][c] + view[1] * f.projection[1][c] + view[2] * f.projection[2][c] +
              view[3] * f.projection[3][c];
  if (clip[3] <= 0.0f) return false;
  x = static_cast<std::int32_t>(std::lround((clip[0] / clip[3] + 1.0f) * kScreenW / 2.0f));
  y = static_cast<std::int32_t>(std::lround((1.0f - clip[1] / clip[3]) * kScreenH / 2.0f));
  return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH;
}

// Every tile of the block whose centre is on the screen picks itself back; at least 100 do.
bool Check(const CBattleMap& map, const TBattleCameraFrame& frame) {
  std::int32_t checked = 0;
  for (std::int32_t ty = 110; ty < 140; ++ty) {
    for (std::int32_t tx = 110; tx < 146; ++tx) {
      const float above[3] = {(static_cast<float>(tx) + 0.5f) * 32.0f, 10000.0f, -(static_cast<float>(ty) + 0.5f) * 32.0f};
      const float down[3] = {0.0f, -1.0f, 0.0f};
      float ground[3];
      if (!map.PickTerrain(above, down, tx, ty, tx, ty, ground)) return false;
      std::int32_t px = 0, py = 0;
      if (!Project(frame, ground, px, py)) continue;
      float hit[3];
      if (!PickTerrainPoint(map, frame, px, py, kScreenW, kScreenH, hit)) return false;
      if (static_cast<std::int32_t>(hit[0]) / 32 != tx || -(static_cast<std::int32_t>(hit[2]) / 32) != ty) return false;
      ++checked;
    }
  }
  return checked >= 100;
}

void BM_HoverPickMouseMove(benchmark::State& state) {
  benchfield::CBattleField field(std::make_unique<CNoBuiltins>());
  const CBattleMap& map = *field.battle->GetMap();
  const TBattleCameraFrame frame = LookNorth();
  if (!BenchCheck(state, Check(map, frame), "the tiles picked back from their pixels")) return;
  // A sweep of the mouse over the screen, a pick each move.
  std::vector<std::pair<std::int32_t, std::int32_t>> moves;
  for (std::int32_t i = 0; i < 64; ++i) moves.emplace_back(16 * i, 12 * i);
  std::size_t next = 0;
  for (auto _ : state) {
    float hit[3];
    const auto& [x, y] = moves[next];
    next = (next + 1) % moves.size();
    benchmark::DoNotOptimize(PickTerrainPoint(map, frame, x, y, kScreenW, kScreenH, hit));
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_HoverPickMouseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
