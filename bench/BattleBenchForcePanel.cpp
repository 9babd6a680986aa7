// The force panel's refresh and layout: 64 squad templates on offer, one bought and one sold,
// the entries put in their order and their buttons laid out in columns clear of the map's
// projected corners (which leave room for two columns, so the buttons shrink to fit).
#include "battle/force/ForcePurchase.h"
#include "game/force/ForceButtonLayout.h"
#include "world/content/TerrainTypes.h"
#include "world/units/SideArena.h"

#include "BenchMain.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kEntries = 64;
// The map seen on the force screen: its left edge leans out from (420, 120) to (300, 700).
constexpr float kMapCorners[4][2] = {{420, 120}, {900, 120}, {1000, 700}, {300, 700}};

// The installed terrain and sides with 64 squad templates made from the data's first one.
CSideArena& Arena() {
  static std::unique_ptr<CSideArena> arena = [] {
    const fs::path old = fs::current_path();
    const fs::path data = fs::path(SALIENT_BENCH_SOURCE_DIR) / "data";
    const fs::path root = BenchTempFolder("force");
    fs::create_directories(root / "DATA");
    fs::copy_file(data / "DATA/SIDES.TXT", root / "DATA/SIDES.TXT", fs::copy_options::overwrite_existing);
    std::ifstream squads(data / "DATA/SQUADS.CSV");
    std::string title, header, first;
    std::getline(squads, title);
    std::getline(squads, header);
    std::getline(squads, first);
    // The line's name and id (its second and third fields) change; the rest is the data's.
    const std::size_t nameAt = first.find(',') + 1;
    const std::size_t rest = first.find(',', first.find(',', nameAt) + 1);
    std::ofstream out(root / "DATA/SQUADS.CSV");
    out << title << "\n" << header << "\n";
    for (std::uint32_t i = 0; i < kEntries; ++i)
      out << first.substr(0, nameAt) << "BENCH" << i << "," << (i + 1) << first.substr(rest) << "\n";
    out.close();
    fs::current_path(data);
    LoadTerrainTypes(nullptr);
    fs::current_path(root);
    auto made = std::make_unique<CSideArena>(nullptr);
    fs::current_path(old);
    return made;
  }();
  gSideArena = arena.get();
  return *arena;
}

void BM_ForcePanelRefreshAndLayoutOf64Entries(benchmark::State& state) {
  if (!BenchCheck(state, Arena().mNumSquadTemplates == kEntries, "64 squad templates")) return;
  CForcePurchase purchase;
  purchase.Init(1000000, false);
  // Every third template has a fixed unit, every ninth only fixed ones: all three groups sort.
  for (std::uint32_t t = kEntries; t-- > 0;) {
    purchase.AddUnit(t, t % 3 == 0);
    if (t % 9 != 0) purchase.AddUnit(t, false);
  }
  CForceButtonLayout layout;
  auto refresh = [&](std::int32_t entry) {
    purchase.Buy(entry, -1, -1, {});
    purchase.Sell(entry, -1, -1, {});
    purchase.Sort();
    layout.Layout(purchase.GetEntryCount(), 1024, 768, 200, 48, kMapCorners);
  };
  refresh(0);
  std::set<std::pair<std::int32_t, std::int32_t>> places;
  bool clear = true;
  for (const KernelRect& r : layout.GetRects()) {
    places.insert({r.left, r.top});
    clear = clear && CForceButtonLayout::IsClear(kMapCorners, r.left, r.top, layout.GetWidth(), layout.GetHeight());
  }
  const bool ordered = purchase.GetEntry(0).squadTemplate == 0 && purchase.GetEntry(kEntries - 1).squadTemplate == 62;
  if (!BenchCheck(state, places.size() == kEntries && clear && layout.GetPasses() > 0 && ordered,
                  "64 buttons in places of their own clear of the map, shrunk, in panel order"))
    return;
  std::int32_t entry = 0;
  for (auto _ : state) {
    refresh(entry);
    entry = (entry + 1) % static_cast<std::int32_t>(kEntries);
    benchmark::DoNotOptimize(layout.GetRects().data());
  }
}
BENCHMARK(BM_ForcePanelRefreshAndLayoutOf64Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
