// A campaign of the player's folder as the campaign list finds it: its CAMPAIGN.TXT and its
// MAKER.TXT (the input holds both, split at the first "\0MAKER\0"). A broken file leaves the
// campaign out with a warning, never a stop; a listed campaign is of the screen's type, its
// maker is cut to 63 characters and ends there, and it is the player's (deletable) one.
#include "FuzzSupport.h"
#include "tools/support/NullUISeams.h"

#include "game/view/UIGameView.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIInfoDisplay.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The list's own objects, made once: the view, the list and the campaigns' display.
struct TListScreens {
  CNullUISetup seams;
  CUIManager manager{seams.Context()};
  CUIGameView* view = nullptr;

  TListScreens() {
    SetUIManager(&manager);
    view = new CUIGameView(manager.NextObjectId(), nullptr, KernelRect{0, 0, 1024, 768});
    view->SetName("GameView");
    manager.AddScreen(view, UILevel{0}, UI_SCREEN_PLAIN);
    auto* root = new CUIObject(manager.NextObjectId(), nullptr);
    root->SetName("GameViewInfo");
    (new CUIListBox(manager.NextObjectId(), root, KernelRect{0, 0, 300, 300}, KernelRect{280, 0, 300, 300}, nullptr,
                    nullptr, nullptr))
        ->SetName("CampaignList");
    auto* display = new CUIInfoDisplay(manager.NextObjectId(), root, KernelRect{300, 0, 900, 600});
    display->SetName("InfoC");
    (new CUIText(manager.NextObjectId(), display, KernelRect{300, 0, 900, 100}))->SetName("InfoC_Text");
    (new CUIImage(manager.NextObjectId(), display, KernelRect{300, 100, 900, 600}, nullptr, -1, -1))
        ->SetName("InfoC_Image");
    manager.AddScreen(root, UILevel{2}, UI_SCREEN_PLAIN);
    view->ShowCampaignList();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static TListScreens screens;
  static const std::string root = fuzzsupport::FreshDir("CAMPAIGNS");
  static const std::string folder = [] {
    const std::string made = root + "/FUZZED";
    std::filesystem::create_directories(made);
    return made;
  }();
  static const char kSplit[] = "\0MAKER\0";
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find(std::string(kSplit, sizeof kSplit - 1));
  const std::string campaign = input.substr(0, split);
  const std::string maker = split == std::string::npos ? std::string() : input.substr(split + sizeof kSplit - 1);
  fuzzsupport::WriteBytes(folder + "/CAMPAIGN.TXT", reinterpret_cast<const uint8_t*>(campaign.data()), campaign.size());
  fuzzsupport::WriteBytes(folder + "/MAKER.TXT", reinterpret_cast<const uint8_t*>(maker.data()), maker.size());

  const size_t before = screens.view->GetCampaigns().size();
  screens.view->ScanRoot(root.c_str(), false);
  const std::vector<TCampaignListEntry>& listed = screens.view->GetCampaigns();
  if (listed.size() > before + 1) fuzzsupport::Fault("one folder gave more than one campaign");
  if (listed.size() == before + 1) {
    const TCampaignListEntry& entry = listed.back();
    if (std::strlen(entry.maker) > GAMEVIEW_MAKER_MAX) fuzzsupport::Fault("the maker is longer than 63 characters");
    if (entry.installed) fuzzsupport::Fault("a campaign of the player's folder is taken for an installed one");
    if (entry.folder != folder) fuzzsupport::Fault("the campaign's folder is not the one scanned");
  }
  // The next input starts from an empty list again, emptied by this one: what an input
  // allocates it also frees, which spares libFuzzer a leak check after every input.
  screens.view->ShowCampaignList();
  return 0;
}
