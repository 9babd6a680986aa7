// The campaign list of the campaign screen in the program itself, offscreen: filled from the
// installed campaigns and 64 campaign folders of the player's own (each with its campaign
// file, maker and string table read).
#include "data/UserFile.h"
#include "game/Game.h"
#include "game/view/UIGameView.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include "BenchMain.h"
#include "GameBenchStart.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kCampaigns = 64;

// A string table as the game reads it: UTF-16 little-endian with its byte-order mark.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The player's 64 campaigns, made once; false when they could not be written.
bool MakeCampaigns() {
  char root[KERNEL_MAX_PATH];
  if (!UserFilePath("CAMPAIGNS", root)) return false;
  for (int i = 0; i < kCampaigns; ++i) {
    const std::string folder = std::string(root) + "/BENCH" + std::to_string(100 + i);
    std::filesystem::create_directories(folder + "/SCENARIOS");
    std::ofstream(folder + "/CAMPAIGN.TXT") << "CARRYOVER " << (i % 2) << "\n[FIRST]\n[SECOND]\n";
    std::ofstream(folder + "/MAKER.TXT") << "Maker " << i;
    std::ofstream(folder + "/TEXT0.TXT", std::ios::binary)
        << Utf16("IDS_CAMPAIGN_NAME,\"Bench campaign " + std::to_string(i) + "\",\r\nIDS_CAMPAIGN_TEXT,\"Its text\",\r\n");
  }
  return true;
}

void BM_CampaignListOf64Campaigns(benchmark::State& state) {
  if (!BenchCheck(state, GameBenchStartProgram(), "the program starts")) return;
  static const bool made = MakeCampaigns();
  if (!BenchCheck(state, made, "64 campaigns in the user folder")) return;
  CGame* game = GetGame();
  CUIGameView* view = GetUIGameView();
  auto* list = game ? dynamic_cast<CUIListBox*>(game->UI().FindObject("CampaignList")) : nullptr;
  if (!BenchCheck(state, view && list, "the campaign view and its list")) return;
  game->ShowCampaignView(false, 1);
  int installed = 0;
  for (const TCampaignListEntry& entry : view->GetCampaigns()) installed += entry.installed ? 1 : 0;
  const auto& campaigns = view->GetCampaigns();
  if (!BenchCheck(state,
                  list->GetItemCount() == installed + kCampaigns && installed >= 1 &&
                      campaigns.back().name == "BENCH" + std::to_string(100 + kCampaigns - 1) &&
                      std::string(campaigns.back().maker) == "Maker " + std::to_string(kCampaigns - 1) &&
                      campaigns.back().carryOver == 1,
                  "every campaign listed, the player's after the installed ones, with maker and carry-over")) {
    return;
  }
  for (auto _ : state) {
    view->ShowCampaignList();
    benchmark::DoNotOptimize(list->GetItemCount());
  }
  state.counters["campaigns"] = static_cast<double>(list->GetItemCount());
  game->ShowMainMenu();
}
BENCHMARK(BM_CampaignListOf64Campaigns)->Unit(benchmark::kMillisecond);

}  // namespace
