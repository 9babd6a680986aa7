// The unit list rebuilt for a side of 64 units whose UI script's UNITLIST_VALIDATE answers for
// each (it lists 60 of them): the script called 64 times, the rows sorted and put in the list.
#include "BattleBenchField.h"
#include "BenchMain.h"
#include "BenchNoBuiltins.h"
#include "battle/BattleDisplay.h"
#include "battle/state/BattleStateAccess.h"
#include "script/ScriptManager.h"
#include "tools/support/NullBattleSeams.h"
#include "tools/support/NullUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Times RefreshUnitList on a headless battle whose list panel is driven by a small script. The
// fixture builds the battle, its map and one side of units, then writes the script to a temporary
// folder, binds it to the panel and puts the list box under that panel. One refresh before timing
// proves the row count and the selection, and the timed passes then repeat the same refresh over
// unchanged units.
constexpr std::int32_t kUnits = 64;
constexpr std::int32_t kListed = 60;

// The 60 in the script must agree with kListed: 59 answers 1 and is listed, 60 to 63 answer 2 and
// are left out.
const char* kPanelScript =
    "FUNCTION UI_OBJ_HANDLE(ID, EVENT, DATA)\n{\nRETURN 0\n}\n"
    "FUNCTION UNITLIST_VALIDATE(ME)\n{\nIF (ME < 60)\n{\nRETURN 1\n}\nRETURN 2\n}\n";

class CFixture {
 public:
  CFixture() : mManager(Context()) {
    CSideArena& arena = benchfield::Arena();
    SetUIManager(&mManager);
    battle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mContext, mNulls.Seams(), mScripts,
                                std::make_unique<CNoBuiltins>());
    mManager.AddScreen(battle, UILevel{0}, UI_SCREEN_PLAIN);
    auto map = std::make_unique<CBattleMap>();
    map->ResizeMap(64, 64, 0, 0, nullptr, false, 0);
    battle->SetMap(std::move(map));
    battle->CreateCombat();
    CSide& side = battle->GetSide(0);
    side.mUnitCount = kUnits;
    for (std::int32_t i = 0; i < kUnits; ++i) {
      CUnit& unit = side.mUnits[i];
      unit.mIndex = i;
      // Templates in turn, so that the rows are sorted into groups.
      unit.mSquadTemplate = static_cast<std::uint32_t>(i) % arena.GetSquadTemplateCount();
      unit.mManCount = 4;
      // Sixteen units a row, two tiles apart: unit 0 stands at (16, 16) and unit 63 at (46, 22),
      // inside the 64 x 64 map.
      unit.SetTile(16 + (i % 16) * 2, 16 + (i / 16) * 2);
    }
    const std::filesystem::path folder = BenchTempFolder("unitlist");
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before BindScript names it.
    std::ofstream(folder / "UNITLIST.BSF") << kPanelScript;
    CUIObject* panel = new CUIObject(mManager.NextObjectId(), nullptr);
    panel->SetName("UnitList");
    mManager.AddScreen(panel, UILevel{3}, UI_SCREEN_PLAIN);
    panel->BindScript(0x7100, "UNITLIST.BSF", folder.string().c_str(), battle->GetBuiltinHandler());
    list = new CUIListBox(mManager.NextObjectId(), panel, KernelRect{776, 96, 1004, 572}, KernelRect{776, 96, 1004, 572},
                          "", "", "");
    list->SetName("UnitListList");
    // Must be below 60, or the selected unit would have no row and the check before timing would
    // fail.
    ScreenState(battle).mSelectedUnit = 7;
  }
  ~CFixture() { SetUIManager(nullptr); }
  // The global manager pointer and the UI context hold addresses of this object's members, which a
  // copy would not carry over.
  CFixture(const CFixture&) = delete;
  CFixture& operator=(const CFixture&) = delete;

  CBattleDisplay* battle = nullptr;
  CUIListBox* list = nullptr;

 private:
  CUIContext Context() {
    CUIContext context = mUISeams.Context();
    context.scripts = &mScripts;
    return context;
  }
  // mUISeams and mScripts must stay declared above mManager, whose initialiser calls Context() and
  // so uses both.
  CNullUISetup mUISeams;
  CNullBattleSeams mNulls;
  BattleContext mContext;
  CScriptManager mScripts;
  CUIManager mManager;
};

void BM_UnitListRebuild64(benchmark::State& state) {
  CFixture f;
  f.battle->UnitList().RefreshUnitList();
  const bool listed = f.list->GetItemCount() == kListed && f.list->GetSelectedItem() &&
                      f.list->GetSelectedItem()->data == 7;
  if (!BenchCheck(state, listed, "60 of 64 units listed, the selected one's row selected")) return;
  for (auto _ : state) {
    f.battle->UnitList().RefreshUnitList();
    benchmark::DoNotOptimize(f.list->GetItemCount());
  }
  // Counts the units asked about, not the 60 rows listed, so the rate is per validation call.
  state.SetItemsProcessed(state.iterations() * kUnits);
}
BENCHMARK(BM_UnitListRebuild64)->Unit(benchmark::kMicrosecond);

}  // namespace
