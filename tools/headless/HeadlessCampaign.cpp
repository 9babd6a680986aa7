#include "tools/headless/HeadlessCampaign.h"

#include "battle/BattleDigest.h"
#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "shell/SystemStartup.h"
#include "tools/support/NullUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/widgets/UIListBox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Frames of one mission before the runner gives up on it.
constexpr std::int32_t kMaxFramesPerMission = 2000000;

class CStillClock final : public CUIClock {
 public:
  std::uint32_t GetTimeMs() override { return now; }
  void Sleep(std::uint32_t) override {}
  std::uint32_t now = 0;
};

class CNoDisplay final : public IShellDisplay {
 public:
  void DrawFrame(CUIManager&) override {}
};

// The game object over do-nothing seams, as the shell would build it without a window.
struct TCampaignGame {
  TCampaignGame() : strings("DATA/TEXT") {
    gStringStore = &strings;
    start.ui = nulls.Context();
    start.ui.clock = &clock;
    start.ui.scriptHandler = nullptr;
    start.scripts = &nulls.scripts;
    start.display = &display;
    start.links = ShellLinks();
    game = std::make_unique<CGame>(start);
  }
  ~TCampaignGame() {
    game.reset();
    if (gStringStore == &strings) gStringStore = nullptr;
  }
  TCampaignGame(const TCampaignGame&) = delete;
  TCampaignGame& operator=(const TCampaignGame&) = delete;

  CStringStore strings;
  CNullUISetup nulls;
  CStillClock clock;
  CNoDisplay display;
  TShellGameStart start;
  std::unique_ptr<CGame> game;
};

// A new run of a carry-over campaign, begun as the player begins one: the carry-over screen
// lists the campaign's saves, and its Start button numbers the run after the highest of them
// (so that each win's autosave goes over the run's own) and starts the selected mission.
bool StartNewRun(CGame& game) {
  CUIManager& ui = game.UI();
  auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("CarryoverList"));
  CUIObject* start = ui.FindObject("CarryoverStart");
  if (!list || !start) return false;
  game.InitLoadSave(2, 0, list);
  start->Click(0, 0);
  return game.GetBattleDisplay()->HasBattle();
}

// The newest of the user folder's saves "SAVES/<n>.LSF": the highest number; "" for none.
std::string LatestSave() {
  char folder[KERNEL_MAX_PATH];
  if (!UserFilePath("SAVES", folder)) return std::string();
  std::int32_t highest = 0;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || KernelStricmp(name.c_str() + name.size() - 4, ".LSF") != 0) continue;
    const std::int32_t number = std::atoi(name.c_str());
    if (number > highest) highest = number;
  }
  return highest > 0 ? "SAVES/" + std::to_string(highest) + ".LSF" : std::string();
}

// The campaign's variables, arrays and carried units, as a save holds them.
std::string CampaignState(const CCampaign& campaign) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* stream = open_memstream(&text, &length);
  if (!stream) return std::string();
  campaign.WriteSave(stream);
  std::fclose(stream);
  std::string state(text, length);
  std::free(text);
  // Without the save's blank line and chunk header.
  const std::size_t body = state.find("[CAMPAIGN]\n");
  return body == std::string::npos ? state : state.substr(body + 11);
}

// One battle of the mission through the game's frames, the computer on the sides of the mask;
// its digest lines go to `digest`, its winner to `winner`. False when the battle ran past its
// frames.
bool PlayBattle(CGame& game, std::uint32_t aiSides, std::string& digest, std::int32_t& winner) {
  CBattleDisplay& battle = *game.GetBattleDisplay();
  std::string text;
  bool ended = true;
  {
    CBattleDigest lines(battle, text);
    CComputerSides sides(battle, aiSides, [&game] { return game.AnswerConfirmYes(); });
    lines.AddStartLines();
    std::int32_t frames = 0;
    while (sides.GoesOn()) {
      if (++frames > kMaxFramesPerMission) {
        ended = false;
        break;
      }
      if (battle.HasBattle()) sides.BeforeInput();
      game.Update();
      lines.AddNewOrders();
    }
    winner = battle.State().mWinner;
    sides.EndAtWinner();
    lines.Finish({});
  }
  digest += text;
  // The next frame acts on the battle's end: the campaign's win step and its autosave.
  game.Update();
  return ended;
}

}  // namespace

int RunHeadlessCampaign(const THeadlessOptions& options, std::string& digest, std::string& error) {
  std::error_code failed;
  fs::current_path(options.dataFolder, failed);
  if (failed) {
    error = "cannot enter data folder " + options.dataFolder;
    return HEADLESS_EXIT_USAGE;
  }
  if (!fs::is_regular_file(fs::path(options.campaign) / "CAMPAIGN.TXT")) {
    error = "no campaign " + options.campaign;
    return HEADLESS_EXIT_USAGE;
  }
  KernelSetDebuggerOutputEnabled(false);
  gTweak.InitInstalled();
  if (options.debug) gTweak.Set(TWEAK_DEBUG_MODE, 1);
  // The game's sound system plays to no device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  TCampaignGame parts;
  CGame& game = *parts.game;
  game.SetAISideMask(options.aiSides);
  // Nobody watches: every frame is a tick of its own, the clock stands still.
  game.UI().Frame().frameCapture = true;

  std::uint32_t seed = options.seed;
  std::string autosave;
  game.SetCampaignPaths(options.campaign.c_str(), true);
  const CCampaign* campaign = game.GetCampaignObject();
  if (!campaign) {
    error = "the campaign " + options.campaign + " was refused";
    return HEADLESS_EXIT_REFUSED;
  }
  const std::int32_t missions = static_cast<std::int32_t>(campaign->GetScenarioCount());
  for (std::int32_t mission = 0; mission < missions; ++mission) {
    std::int32_t attempt = 0;
    for (;; ++attempt, ++seed) {
      if (attempt == HEADLESS_CAMPAIGN_ATTEMPTS) {
        error = "mission " + std::to_string(mission) + " lost " + std::to_string(attempt) + " times";
        return HEADLESS_EXIT_CAMPAIGN_LOST;
      }
      // A mission begins where the campaign stood after the last win: from its autosave, or
      // for the first mission from a new start.
      if (attempt > 0 || mission > 0) {
        if (autosave.empty() ? !game.SetCampaignPaths(options.campaign.c_str(), true)
                             : !game.LoadSaveGame(autosave.c_str())) {
          error = "the campaign could not be resumed from " + (autosave.empty() ? options.campaign : autosave);
          return HEADLESS_EXIT_REFUSED;
        }
      }
      parts.clock.now = seed;
      game.SetGameType(0);
      game.SetSelectedScenario(mission);
      const bool newRun = autosave.empty() && game.GetCampaignObject()->CarriesOver();
      if (!(newRun ? StartNewRun(game) : game.StartSelectedScenario())) {
        error = "mission " + std::to_string(mission) + " could not start";
        return HEADLESS_EXIT_USAGE;
      }
      std::int32_t winner = NO_WINNER;
      if (!PlayBattle(game, options.aiSides, digest, winner)) {
        digest += "watchdog: too many frames in a mission\n";
        return HEADLESS_EXIT_WATCHDOG;
      }
      campaign = game.GetCampaignObject();
      digest += KernelFormat("mission %d %s seed %u winner %d\n", mission, campaign->GetScenarioName(mission), seed,
                             winner);
      digest += CampaignState(*campaign);
      digest += KernelFormat("PROG %d PROGMASK %u\n", game.GetCampaignProgress(), game.GetCompletedMask());
      if (winner == 0) break;
    }
    ++seed;
    autosave = LatestSave();
  }
  return HEADLESS_EXIT_OK;
}
