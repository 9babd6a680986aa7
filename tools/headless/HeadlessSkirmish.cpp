#include "tools/headless/HeadlessSkirmish.h"

#include "tools/headless/HeadlessTurnFiles.h"

#include "battle/BattleDisplay.h"
#include "game/skirmish/SkirmishInfo.h"
#include "kernel/text/KernelText.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kScenario = "SKIRMISH";
constexpr const char* kCoreFolder = "CORE";

std::string DigestLine(const TSkirmishSettings& s) {
  return KernelFormat("skirmish type %d size %d %d style %s fort %d open %d damage %d custom %d scenario %d turns %d "
                      "date %d reinforcements %d points %d %d %d %d armies %s %s\n",
                      s.skType, s.width, s.height, s.skSt.c_str(), s.skFort, s.skOpen, s.skDmg, s.skCust, s.skScen,
                      s.skTLim, s.skDate, s.skRein, s.skPoints[0][0], s.skPoints[0][1], s.skPoints[1][0],
                      s.skPoints[1][1], s.armyNames[0].empty() ? "-" : s.armyNames[0].c_str(),
                      s.armyNames[1].empty() ? "-" : s.armyNames[1].c_str());
}

}  // namespace

int RunHeadlessSkirmish(const THeadlessOptions& options, std::string& digest, std::string& error) {
  std::ifstream file(options.skirmish, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const std::string keys = text.str();
  CSkirmishInfo& info = ProgramSkirmishInfo();
  if (!file || !info.ReadSettingsText(keys.data(), keys.size())) {
    error = "no skirmish set-up in " + options.skirmish;
    return HEADLESS_EXIT_USAGE;
  }

  THeadlessOptions run = options;
  run.scenario = kScenario;
  // The core data is the campaign of a skirmish without one; a campaign's own SKIRMISH
  // scenario wins over the core's.
  if (run.campaign.empty()) run.campaign = kCoreFolder;
  const fs::path own = fs::path(run.campaign).is_absolute() ? fs::path(run.campaign) : fs::path(options.dataFolder) / run.campaign;
  std::error_code failed;
  if (!fs::is_regular_file(own / "SCENARIOS" / (std::string(kScenario) + ".RKM"), failed)) run.scenarioFolder = kCoreFolder;
  const std::string campaign = run.campaign == kCoreFolder ? std::string() : run.campaign;
  // A receiver builds nothing: each turn file brings the map and the cards the sender's
  // builder made.
  if (!run.receiveTurns.empty()) return RunHeadlessReceiver(run, digest, error);
  // A force bought on the force panel is bought from what the builder offered: the skirmish's
  // own start buys it.
  std::vector<TForceLine> force;
  if (!run.forceFile.empty() && !ReadForceLines(run.forceFile, force, error)) return HEADLESS_EXIT_USAGE;
  const bool buys = !run.forceFile.empty();
  run.forceFile.clear();
  std::string forceError;
  run.begin = [&info, &keys, &digest, &force, &forceError, buys, campaign](CHeadlessBattle& session) {
    // The set-up as the game has it once the campaign's data is loaded: its army lists, the
    // keys read again with the random-map tool at hand, then the tool's hooks.
    info.SetScriptHost(&session.Scripts(), session.Battle().GetBuiltinHandler());
    info.LoadArmyList(campaign.empty() ? nullptr : campaign.c_str(), false);
    info.ReadSettingsText(keys.data(), keys.size());
    const TSkirmishSettings settings = info.MakeBattleSettings();
    digest += DigestLine(settings);
    if (buys) {
      session.BeginSkirmishWithForce(settings, force, forceError);
    } else {
      session.BeginSkirmish(settings);
    }
  };
  const int result = RunHeadlessBattle(run, digest, error);
  info.SetScriptHost(nullptr, nullptr);
  if (!forceError.empty()) {
    error = forceError;
    return HEADLESS_EXIT_USAGE;
  }
  return result;
}
