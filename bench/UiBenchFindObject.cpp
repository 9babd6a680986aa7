// Finding UI objects by name, as every subsystem does each time it touches one: 2,000 objects
// in 20 screens. A name found recently comes from the 32-entry cache; a name the cache has
// lost walks the screen trees; a name known missing is answered by the miss list.
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScreens = 20;
constexpr int kObjectsPerScreen = 100;

// Each screen: a root with ten panels of nine items; names like S7_P3_I4.
class CFixture {
 public:
  CFixture() : mManager(CUIContext{}) {
    SetUIManager(&mManager);
    char name[32];
    for (int s = 0; s < kScreens; ++s) {
      auto* root = new CUIObject(mManager.NextObjectId(), nullptr);
      std::snprintf(name, sizeof(name), "Screen%d", s);
      root->SetName(name);
      names.push_back(name);
      for (int p = 0; p < 9; ++p) {
        auto* panel = new CUIObject(mManager.NextObjectId(), root);
        std::snprintf(name, sizeof(name), "S%d_Panel%d", s, p);
        panel->SetName(name);
        names.push_back(name);
        for (int i = 0; i < 10; ++i) {
          auto* item = new CUIObject(mManager.NextObjectId(), panel);
          std::snprintf(name, sizeof(name), "s%d_p%d_item%d", s, p, i);
          item->SetName(name);
          names.push_back(name);
        }
      }
      mManager.AddScreen(root, UILevel{s}, UI_SCREEN_PLAIN);
    }
  }
  ~CFixture() { SetUIManager(nullptr); }

  CUIManager& Manager() { return mManager; }
  std::vector<std::string> names;  // every object, in building order

 private:
  CUIManager mManager;
};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "UI FindObject benchmark: %s\n", what);
    std::abort();
  }
}

// The same 16 names over and over: every lookup after the first round is a cache hit.
void BM_FindObject_CacheHit(benchmark::State& state) {
  CFixture f;
  std::vector<std::string> hot;
  for (int i = 0; i < 16; ++i) hot.push_back(f.names[static_cast<size_t>(i) * 125 + 37]);
  for (const std::string& n : hot) Check(f.Manager().FindObject(n.c_str()) != nullptr, "a hot name is missing");
  Check(f.Manager().GetCache().GetObjectCount() == 16, "the hot names are not all cached");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Manager().FindObject(hot[i].c_str()));
    i = (i + 1) & 15;
  }
}
BENCHMARK(BM_FindObject_CacheHit);

// Every object in turn: 2,000 names never fit the 32 entries, so each lookup walks the trees
// (newest screen first) and evicts the least recently used entry.
void BM_FindObject_TreeSearch(benchmark::State& state) {
  CFixture f;
  for (const std::string& n : f.names) {
    CUIObject* found = f.Manager().FindObject(n.c_str());
    Check(found && KernelStricmp(found->GetName(), n.c_str()) == 0, "an object is missing or wrong");
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Manager().FindObject(f.names[i].c_str()));
    if (++i == f.names.size()) i = 0;
  }
}
BENCHMARK(BM_FindObject_TreeSearch);

// 16 names that do not exist: after the first round the miss list answers them.
void BM_FindObject_RememberedMiss(benchmark::State& state) {
  CFixture f;
  std::vector<std::string> missing;
  for (int i = 0; i < 16; ++i) missing.push_back("NoSuchObject" + std::to_string(i));
  for (const std::string& n : missing) Check(f.Manager().FindObject(n.c_str()) == nullptr, "a missing name found");
  Check(f.Manager().GetCache().GetMissCount() == 16, "misses not remembered");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Manager().FindObject(missing[i].c_str()));
    i = (i + 1) & 15;
  }
}
BENCHMARK(BM_FindObject_RememberedMiss);

}  // namespace
