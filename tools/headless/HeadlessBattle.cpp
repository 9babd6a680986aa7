#include "tools/headless/HeadlessBattle.h"

#include "battle/BattleDigest.h"
#include "battle/BattleDisplay.h"
#include "battle/ComputerSides.h"
#include "battle/SyncSeedGuard.h"
#include "battle/orders/ControllerPacer.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/Tweak.h"
#include "kernel/text/KernelText.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/seams/GameContext.h"
#include "battle/seams/SkirmishSettings.h"
#include "battleview/frame/BattleCamera.h"
#include "builtins/BattleScriptHandler.h"
#include "game/campaign/Campaign.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "battle/effects/BattleAnimRegistry.h"
#include "tools/support/NullBattleSeams.h"
#include "tools/headless/HeadlessTurnFiles.h"
#include "tools/maps/WorldData.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/content/TileSets.h"
#include "world/state/BattleState.h"
#include "world/units/SideArena.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

THeadlessCardValues gHeadlessCardValues;

namespace {

namespace fs = std::filesystem;

bool ParseNumber(const char* text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

class CSeededClock : public CNullBattleClock {
 public:
  explicit CSeededClock(std::uint32_t seed) : mSeed(seed) {}
  std::uint32_t GetTimeMs() override { return mSeed; }

 private:
  std::uint32_t mSeed;
};

// The questions the battle asks: the last one with a callback waits for the runner's answer.
// The battle's animations as the window has them, read without a device: a spot animation
// lasts as many ticks here as on screen.
class CRunnerAssets : public CNullBattleAssets {
 public:
  std::int32_t GetBattleAnimTicks(const char* name) override { return mAnims.GetAnimTicks(name); }
  const CBattleAnimRegistry* LoadBattleAnims(const char* campaignFolder) override {
    mAnims.Load(campaignFolder);
    return &mAnims;
  }

 private:
  CBattleAnimRegistry mAnims;
};

class CRunnerUI : public CNullBattleUI {
 public:
  void ShowConfirm(const char16_t*, BattleConfirmCallback callback) override {
    if (callback) waiting = callback;
  }
  BattleConfirmCallback waiting = nullptr;
};

class CRunnerGame : public CNullGameContext {
 public:
  std::int32_t GetGameMode() override { return mode; }
  std::uint32_t GetAISideMask() override { return aiSides; }
  const char* GetCampaignFolder() override { return campaign.c_str(); }
  CScriptInstance* GetCampaignScript() override { return campaignScript; }
  // The campaign's variables as a new campaign has them (all 0), for the battle's scripts and
  // the campaign's own; names without regard to case.
  std::int32_t* FindCampaignVar(const char* name) override { return Find(name, false); }
  std::int32_t* FindCampaignArray(const char* name) override { return Find(name, true); }
  void ReadCampaignVars(const std::string& folder) {
    CParserFile file((folder + "/CAMPAIGN.TXT").c_str(), false);
    const char* name = nullptr;
    while (file.GetDefaultChunk()->GetString("VAR", name)) {
      std::string key = name;
      KernelStrUpr(key.data());
      vars[key].assign(key[0] == '$' ? 256 : 8, 0);
    }
  }
  void SetPendingRequest(std::int32_t code) override { requests.push_back(code); }
  // The game's own part of a saved game; the battle's sections follow it.
  bool WriteSavedGame(std::FILE* file) override {
    CBattleDisplay* battle = GetBattleDisplay();
    return std::fprintf(file, "[GAME]\nMODE %d\n", mode) > 0 && battle &&
           battle->SaveGame().SaveBattle(file, skirmish) != 0;
  }
  // The cards' values, read again as each battle is set up (gHeadlessCardValues).
  void ReloadBonusValues() override {
    if (gHeadlessCardValues.reload) gHeadlessCardValues.reload(campaign.c_str());
  }
  void SetBonusBaseValue(const char* name, std::int32_t side, std::int32_t value) override {
    if (gHeadlessCardValues.setBase) gHeadlessCardValues.setBase(name, side, value);
  }
  std::int32_t GetBonusBaseValue(const char* name, std::int32_t side) override {
    return gHeadlessCardValues.getBase ? gHeadlessCardValues.getBase(name, side) : 0;
  }
  std::int32_t GetBonusValue(const char* name, std::int32_t side, const char* base) override {
    return gHeadlessCardValues.get ? gHeadlessCardValues.get(name, side, base) : 0;
  }
  bool IsSkirmish() override { return skirmish; }
  CAchievementRecord* GetAchievementRecord() override { return achievements; }
  void LoadSkirmishBattle() override {
    if (loadSkirmish) loadSkirmish();
  }
  std::function<void()> loadSkirmish;
  CAchievementRecord* achievements = nullptr;
  std::string campaign;
  CScriptInstance* campaignScript = nullptr;
  bool skirmish = false;
  std::uint32_t aiSides = 0;
  std::int32_t mode = 0;
  std::vector<std::int32_t> requests;
  std::map<std::string, std::vector<std::int32_t>> vars;

 private:
  std::int32_t* Find(const char* name, bool array) {
    std::string key = name ? name : "";
    KernelStrUpr(key.data());
    auto found = vars.find(key);
    return found == vars.end() || (key[0] == '$') != array ? nullptr : found->second.data();
  }
};

}  // namespace

int WorseHeadlessExit(int a, int b) {
  for (int code : {HEADLESS_EXIT_USAGE, HEADLESS_EXIT_OUT_OF_STEP, HEADLESS_EXIT_REFUSED, HEADLESS_EXIT_WATCHDOG})
    if (a == code || b == code) return code;
  return a != HEADLESS_EXIT_OK ? a : b;
}

const char* HeadlessUsage() {
  return "usage: battle_headless --data DIR --campaign DIR --scenario NAME [option VALUE]...\n"
         "Plays a scenario without a window and prints its digest on standard output.\n"
         "  --data DIR                the game's data folder; the run works inside it\n"
         "  --campaign DIR            the campaign folder, relative to the data folder or absolute\n"
         "  --scenario NAME           the scenario: <campaign>/SCENARIOS/NAME.RKM and NAME.BSF\n"
         "  --seed N                  the battle's first seed (1)\n"
         "  --ai-sides M              the computer plays side 0 when bit 0 is set, side 1 when bit 1 (0)\n"
         "  --controller0 script:F    side 0 gives the orders of the controller file F (its chat\n"
         "                            lines go with the turns --send-turns writes)\n"
         "  --controller1 script:F    side 1 gives the orders of the controller file F\n"
         "  --ai-script0 F            side 0's computer plays the AI script F\n"
         "  --ai-script1 F            side 1's computer plays the AI script F\n"
         "  --game-mode M             0 single play, 1 each turn replayed from its start, 2 multiplayer (0)\n"
         "  --max-turns T             half-turns before the guard stops the battle (40)\n"
         "  --max-ticks-per-turn K    frames of one turn before the guard stops it (20000)\n"
         "  --games N                 N battles from the seed on, one a seed, and the sides' wins (of a\n"
         "                            scenario, or of --skirmish, its map built anew for each seed)\n"
         "  --script-time-limit S     a script call that runs S seconds without returning stops the run\n"
         "                            with code 3 (120; 0 never; --debug never)\n"
"  --input-frames K          an order is given K frames after its input began, if the battle\n"
         "                            takes input all the while (0); with K > 0 the camera first\n"
         "                            looks halfway between the unit and its target, as a player's\n"
         "                            minimap click, and the unit is selected a frame later\n"
         "  --view null|camera        the battle's view: one that sees every tile (null), or the\n"
         "                            game's camera on a 1024 x 768 screen, whose steps the battle waits on\n"
         "  --save-at-turn N          saves at the first idle frame of half-turn N, into --save-file\n"
         "  --save-idle-frame I       saves at the I-th idle frame of that half-turn instead (0)\n"
         "  --save-file F             the file of that save\n"
         "  --load F                  sets the scenario up from the save F and plays on\n"
         "  --continue-ticks K        stops K frames after the save or the load\n"
         "  --save-skirmish 0|1       the battle is a skirmish: its map goes into the save\n"
         "  --send-turns DIR          game mode 2; each turn's file is written into DIR\n"
         "  --receive-turns DIR       replays the turn files of DIR in name order (a skirmish's on the\n"
         "                            map and with the cards each file carries), printing the chat\n"
         "                            rows each file's battle shows\n"
         "  --corrupt-first-seed 0|1  the first received order carries a wrong seed\n"
         "  --skirmish FILE           a skirmish set up from the JSON keys of FILE, its map built by the\n"
         "                            SKIRMISH scenario of --campaign (else of CORE); no --scenario\n"
         "  --campaign-run DIR        plays the campaign folder's missions in order through the game's\n"
         "                            campaign flow (no --scenario); a lost mission is played again from\n"
         "                            the last autosave with the next seed, at most 8 times\n"
         "  --force F                 side 0 buys the force of the file F on the force panel, one unit\n"
         "                            a click (lines: side, squad template name, count; a count below 0\n"
         "                            sells), then presses done\n"
         "  --pbem SERVER             plays by mail on the server (SALIENT_TEST_SERVER wins when set):\n"
         "                            logs in, then downloads each own game where it is to move,\n"
         "                            replays the received turn, plays its half-turn (its controller\n"
         "                            file or the computer) and uploads it; no --campaign, --scenario.\n"
         "                            Where the sides buy their forces in turn, its step buys its\n"
         "                            side's lines of --force (none: the pool in order as far as the\n"
         "                            points go) and sends the step\n"
         "  --account F               --pbem's login and password, lines \"LOGIN name\", \"PASSWORD pw\"\n"
         "  --register 0|1            --pbem: registers the account first\n"
         "  --issue ENTRY             --pbem: issues a challenge for the campaign entry first\n"
         "  --side N                  --issue: the challenger's side, 0 or 1 (0)\n"
         "  --accept 0|1              --pbem: accepts the first open challenge of another player first\n"
         "  --claim 0|1               --pbem: claims the first own game whose other player is to move\n"
         "  --achievements NAME       the achievements met in the battle, once it ends, are added to the\n"
         "                            player's record SAVES/NAME.ach of the user folder, as the\n"
         "                            results screen adds them (one battle of a scenario only)\n"
         "  --check-routes 0|1        each route search answered from the memory of the last searches\n"
         "                            is run as well; where the two differ the run stops with code 7\n"
         "  --debug                   DebugMode on: a BREAK or breakpoint stops the script in a debugger\n"
         "                            on the terminal, answered from standard input (s step, r run,\n"
         "                            b LINE toggle a breakpoint, /TEXT search); it prints to standard error\n"
         "  --help                    this text\n"
         "The run's log is error.log in the user folder ($SALIENT_DOCUMENTS, else $XDG_DATA_HOME or\n"
         "~/.local/share, then \"My Games/Salient\"); standard error tells its warnings and its path.\n"
         "Exit codes:\n"
         "  0  the battle ran to its winner (or to the frame --continue-ticks asked for); every\n"
         "     received turn file replayed in step\n"
         "  2  bad options, or a file they name is missing or not valid\n"
         "  3  the guard stopped the run: too many half-turns or frames in a turn, or a script call\n"
         "     that did not return (--script-time-limit)\n"
         "  4  out of step: an out-of-step line, a received order that did not run, or a warning\n"
         "     of the seed guard\n"
         "  5  a save or a turn file was refused or could not be read, or a turn file or the\n"
         "     achievement record could not be written\n"
         "  6  --campaign-run: a mission was lost 8 times over\n"
         "  7  the game stopped on an error it cannot go on from (a script that does not compile, a\n"
         "     script error); standard error and the log give its report\n"
         "When a run meets more than one, the first of 2, 4, 5, 3 in this list is its code.\n";
}

namespace {

// Options that cannot do what they ask for together, or that need a folder or file that is
// not there: refused before anything is played, rather than a run that does nothing and
// says it went well.
bool CheckHeadlessOptionPairs(const THeadlessOptions& options, std::string& error) {
  const THeadlessSaveLoad& save = options.saveLoad;
  if (save.saveAtTurn >= 0 && save.saveFile.empty()) {
    error = "--save-at-turn needs --save-file";
  } else if (save.saveAtTurn < 0 && (!save.saveFile.empty() || save.saveIdleFrame != 0)) {
    error = "--save-file and --save-idle-frame go with --save-at-turn";
  } else if (!save.loadFile.empty() && save.saveAtTurn >= 0) {
    error = "--load plays on from a save and saves nothing: save again in a run of its own";
  } else if (options.games > 0 && (options.campaignRun || !options.pbem.server.empty() || !options.receiveTurns.empty() ||
                                   !options.sendTurns.empty() || !save.loadFile.empty() || save.saveAtTurn >= 0)) {
    error = "--games plays whole battles: not with --campaign-run, --pbem, --receive-turns, --send-turns, --load or "
            "--save-at-turn";
  } else if (std::error_code failed; !options.sendTurns.empty() && !fs::is_directory(options.sendTurns, failed)) {
    error = "--send-turns: no folder " + options.sendTurns;
  }
  return error.empty();
}

}  // namespace

bool ParseHeadlessOptions(int argc, char** argv, THeadlessOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--help" || key == "-h") {
      options.help = true;
      return true;
    }
    if (key == "--debug") {
      options.debug = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) {
      error = "option " + key + " needs a value";
      return false;
    }
    ++i;
    std::int64_t number = 0;
    if (key == "--data") {
      options.dataFolder = fs::absolute(value).string();
    } else if (key == "--campaign") {
      options.campaign = value;
    } else if (key == "--scenario") {
      options.scenario = value;
    } else if (key == "--skirmish") {
      options.skirmish = fs::absolute(value).string();
    } else if (key == "--campaign-run") {
      options.campaign = value;
      options.campaignRun = true;
    } else if (key == "--seed" && ParseNumber(value, 0, 0xFFFFFFFFll, number)) {
      options.seed = static_cast<std::uint32_t>(number);
    } else if (key == "--ai-sides" && ParseNumber(value, 0, 3, number)) {
      options.aiSides = static_cast<std::uint32_t>(number);
    } else if ((key == "--controller0" || key == "--controller1") && std::strncmp(value, "script:", 7) == 0) {
      options.controllers[key.back() - '0'] = fs::absolute(value + 7).string();
    } else if (key == "--ai-script0" || key == "--ai-script1") {
      options.aiScripts[key.back() - '0'] = fs::absolute(value).string();
    } else if (key == "--game-mode" && ParseNumber(value, 0, 2, number)) {
      options.gameMode = static_cast<std::int32_t>(number);
    } else if (key == "--send-turns") {
      options.sendTurns = fs::absolute(value).string();
      options.gameMode = 2;
    } else if (key == "--receive-turns") {
      options.receiveTurns = fs::absolute(value).string();
      options.gameMode = 2;
    } else if (key == "--check-routes" && ParseNumber(value, 0, 1, number)) {
      options.checkRoutes = number != 0;
    } else if (key == "--corrupt-first-seed" && ParseNumber(value, 0, 1, number)) {
      options.corruptFirstSeed = number != 0;
    } else if (key == "--achievements") {
      options.achievements = value;
    } else if (key == "--force") {
      options.forceFile = fs::absolute(value).string();
    } else if (key == "--view" && (std::strcmp(value, "null") == 0 || std::strcmp(value, "camera") == 0)) {
      options.cameraView = std::strcmp(value, "camera") == 0;
    } else if (key == "--input-frames" && ParseNumber(value, 0, 1000, number)) {
      options.inputFrames = static_cast<std::int32_t>(number);
    } else if (key == "--games" && ParseNumber(value, 1, 100000, number)) {
      options.games = static_cast<std::int32_t>(number);
    } else if (key == "--max-turns" && ParseNumber(value, 1, 100000, number)) {
      options.maxTurns = static_cast<std::int32_t>(number);
    } else if (key == "--max-ticks-per-turn" && ParseNumber(value, 1, 100000000, number)) {
      options.maxTicksPerTurn = static_cast<std::int32_t>(number);
    } else if (key == "--script-time-limit" && ParseNumber(value, 0, 86400, number)) {
      options.scriptTimeLimit = static_cast<std::int32_t>(number);
    } else if (bool good = false; ParseSaveLoadOption(key, value, options.saveLoad, good) && good) {
    } else if (bool good = false; ParsePbemOption(key, value, options.pbem, good) && good) {
    } else {
      error = "bad option " + key + " " + value;
      return false;
    }
  }
  // The record is kept for one battle of a scenario, as its results screen keeps it.
  if (!options.achievements.empty() &&
      (options.campaignRun || !options.skirmish.empty() || options.games > 0 || !options.receiveTurns.empty())) {
    error = "--achievements goes with one battle of a scenario, not with --campaign-run, --skirmish, --games or "
            "--receive-turns";
    return false;
  }
  if (!CheckHeadlessOptionPairs(options, error)) return false;
  if (options.campaignRun && !options.dataFolder.empty()) return true;
  // A player by mail plays the scenarios its games name.
  if (!options.pbem.server.empty() && !options.dataFolder.empty()) {
    if (options.pbem.account.empty()) error = "--pbem needs --account";
    return error.empty();
  }
  if (!options.skirmish.empty() && !options.dataFolder.empty() && options.scenario.empty()) return true;
  if (options.dataFolder.empty() || options.campaign.empty() || options.scenario.empty()) {
    error = "--data, --campaign and --scenario are needed";
    return false;
  }
  // The scenario's name makes a file name: it stays one name inside the campaign.
  if (options.scenario.find_first_of("/\\") != std::string::npos || options.scenario.find("..") != std::string::npos) {
    error = "bad scenario name " + options.scenario;
    return false;
  }
  return true;
}

namespace {

// The game's string tables, as the game holds them for a battle of the campaign: the core's,
// then the campaign's own as group 1. The battle shows texts from them (pop-ups, floating
// texts), and nothing it decides may depend on them.
class CRunnerStrings {
 public:
  explicit CRunnerStrings(const std::string& campaign) {
    if (gStringStore) return;
    mStore = std::make_unique<CStringStore>("DATA/TEXT");
    mStore->LoadLanguage(campaign.c_str(), 1);
    gStringStore = mStore.get();
  }
  ~CRunnerStrings() {
    if (mStore && gStringStore == mStore.get()) gStringStore = nullptr;
  }
  CRunnerStrings(const CRunnerStrings&) = delete;
  CRunnerStrings& operator=(const CRunnerStrings&) = delete;

 private:
  std::unique_ptr<CStringStore> mStore;
};

}  // namespace

struct CHeadlessBattle::TParts {
  explicit TParts(const THeadlessOptions& options) : strings(options.campaign), clock(options.seed) {
    game.campaign = options.campaign;
    game.ReadCampaignVars(options.campaign);
    game.aiSides = options.aiSides;
    game.mode = options.gameMode;
    game.skirmish = options.saveLoad.skirmish;
    game.achievements = options.achievementRecord;
    seams = nulls.Seams();
    seams.ui = &ui;
    seams.assets = &assets;
    seams.clock = &clock;
    seams.game = &game;
    if (options.cameraView) seams.view = &camera;
    if (!options.sendTurns.empty()) {
      turnLobby = std::make_unique<CTurnFolderLobby>(options.sendTurns);
      seams.lobby = turnLobby.get();
    }
    if (options.lobby) seams.lobby = options.lobby;
  }
  CRunnerStrings strings;
  std::unique_ptr<CTurnFolderLobby> turnLobby;
  // The object sets' scripts live in the battle's script manager: the data goes first.
  CScriptManager scripts;
  CWorldData world{false};
  CNullBattleSeams nulls;
  CBattleCamera camera;
  CRunnerUI ui;
  CRunnerAssets assets;
  CSeededClock clock;
  CRunnerGame game;
  TBattleSeams seams;
  BattleContext context;
  CUIManager manager{CUIContext{}};
};

CHeadlessBattle::CHeadlessBattle() = default;

CHeadlessBattle::~CHeadlessBattle() {
  if (!mParts) return;
  // The UI manager deletes the battle screen with its screens.
  SetUIManager(nullptr);
  mParts.reset();
}

bool CHeadlessBattle::Set(const THeadlessOptions& options, std::string& error) {
  std::error_code failed;
  fs::current_path(options.dataFolder, failed);
  if (failed) {
    error = "cannot enter data folder " + options.dataFolder;
    return false;
  }
  mScenarioPath = (options.scenarioFolder.empty() ? options.campaign : options.scenarioFolder) + "/SCENARIOS/" +
                  options.scenario + ".RKM";
  mBegin = options.begin;
  mScenarioName = options.scenario;
  for (int s = 0; s < 2; ++s) {
    mAIScriptPaths[s] = options.aiScripts[s];
    if (!mAIScriptPaths[s].empty() && !fs::is_regular_file(mAIScriptPaths[s])) {
      error = "no AI script " + mAIScriptPaths[s];
      return false;
    }
  }
  if (!fs::is_regular_file(mScenarioPath)) {
    error = "no scenario " + mScenarioPath;
    return false;
  }
  KernelSetDebuggerOutputEnabled(false);
  // The battle plays with the installation's settings, as in the game (the height step lights
  // the ground, the win delay ends the battle).
  gTweak.InitInstalled();
  if (options.debug) gTweak.Set(TWEAK_DEBUG_MODE, 1);
  CRouteFinder::sCheckMemo = options.checkRoutes;
  mParts = std::make_unique<TParts>(options);
  SetUIManager(&mParts->manager);
  mBattle = new CBattleDisplay(nullptr, KernelRect{0, 0, 1024, 768}, mParts->context, mParts->seams, mParts->scripts,
                               std::make_unique<CBattleScriptHandler>());
  mParts->camera.Attach(mBattle);
  mParts->manager.AddScreen(mBattle, UILevel{0}, UI_SCREEN_PLAIN);
  mBattle->StateStore().SetLogStateSizes(false);
  // The game loads the campaign's script (the folder's own, else the core's) when it enters
  // the folder, before its object sets: the battle hears it as the game's battle does.
  const std::string own = options.campaign + "/CAMPAIGN.BSF";
  mParts->game.campaignScript =
      mParts->scripts.AddScript(CAMPAIGN_SCRIPT_ID, fs::is_regular_file(own) ? own.c_str() : CAMPAIGN_CORE_SCRIPT,
                                mBattle->GetBuiltinHandler());
  // The game loads the object sets before any battle, their scripts against the battle's
  // built-ins.
  mParts->world.LoadObjects(options.campaign.c_str(), mParts->scripts, *mBattle->GetBuiltinHandler());
  return true;
}

void CHeadlessBattle::MakeCurrent() {
  SetUIManager(&mParts->manager);
  gTileSets = &mParts->world.Tiles();
  gObjectManager = &mParts->world.Objects();
  gSideArena = &mParts->world.Arena();
  mBattle->MakeCurrent();
}

void CHeadlessBattle::Begin() {
  if (mBegin) {
    mBegin(*this);
    return;
  }
  SetUp(false);
  // Both sides take their default force here at once: no step of a purchase by mail waits.
  mBattle->TurnFiles().SetForcePhase(0);
  BeginWithDefaultForce();
}

void CHeadlessBattle::BeginWithDefaultForce() {
  mBattle->ApplyDefaultForce();
  mBattle->BeginBattle();
  // The camera starts where the game's force panel leaves it: its waits count from there.
  if (mParts->seams.view == &mParts->camera) mBattle->LookAtFirstUnit();
}

bool CHeadlessBattle::BeginWithForce(const std::vector<TForceLine>& lines, std::string& error) {
  // The panel is there before the set-up, which offers it the side's placements.
  auto* panel = new CHeadlessForcePanel(mParts->manager.NextObjectId(), mBattle);
  SetUp(false);
  // The one run chooses for both sides: no step of a purchase by mail waits on the other.
  mBattle->TurnFiles().SetForcePhase(0);
  if (!panel->BuyLines(*mBattle, lines, error)) return false;
  mBattle->CompleteForcePurchase();
  return true;
}

std::int32_t CHeadlessBattle::BeginForceStep(CParserFile* received, const std::vector<TForceLine>& lines,
                                             std::string& error) {
  CHeadlessForcePanel* panel = nullptr;
  if (received) {
    // The step's load offers the side choosing to the panel, as the game's force screen.
    panel = new CHeadlessForcePanel(mParts->manager.NextObjectId(), mBattle);
    SetUp(true);
    if (!LoadSetUp(*received)) {
      error = "the received force step was refused";
      return -1;
    }
    // The first step is the game's start: no file sent by the other player opens it.
    if (mBattle->State().mForcePhase == 1) {
      error = "a received file cannot open the first force step";
      return -1;
    }
  } else {
    SetUp(false);
    if (mBattle->State().mForcePhase == 0) {
      BeginWithDefaultForce();
      return 0;
    }
    // The set-up offered the side before any panel was there: offered again, to this one.
    panel = new CHeadlessForcePanel(mParts->manager.NextObjectId(), mBattle);
    mBattle->SetupForcePurchase();
  }
  if (mBattle->State().mForcePhase != 1 && mBattle->State().mForcePhase != 2) return 0;
  if (lines.empty()) {
    panel->BuyInOrder(*mBattle);
  } else if (!panel->BuyLines(*mBattle, lines, error)) {
    return -1;
  }
  mBattle->CompleteForcePurchase();
  if (AnswerYes()) return 1;
  error = "the force step asked for no confirmation";
  return -1;
}

bool CHeadlessBattle::StartSkirmish(const TSkirmishSettings& settings) {
  mParts->game.skirmish = true;
  mParts->game.loadSkirmish = [this] { SetUp(false); };
  return mBattle->StartSkirmish(settings);
}

void CHeadlessBattle::BeginSkirmish(const TSkirmishSettings& settings) {
  StartSkirmish(settings);
  // A game by mail whose sides would buy in steps begins here as after its last step, no side
  // having bought: what was on offer stays out, and the battle's turns are a battle's, each
  // file carrying the state it began from.
  if (mBattle->State().mForcePhase != 0) {
    mBattle->TurnFiles().SetForcePhase(3);
    mBattle->BeginBattle();
    mBattle->TurnFiles().SetForcePhase(0);
  } else {
    mBattle->BeginBattle();
  }
  if (mParts->seams.view == &mParts->camera) mBattle->LookAtFirstUnit();
}

bool CHeadlessBattle::BeginSkirmishWithForce(const TSkirmishSettings& settings, const std::vector<TForceLine>& lines,
                                             std::string& error) {
  auto* panel = new CHeadlessForcePanel(mParts->manager.NextObjectId(), mBattle);
  StartSkirmish(settings);
  const bool bought = panel->BuyLines(*mBattle, lines, error);
  mBattle->CompleteForcePurchase();
  return bought;
}

CScriptManager& CHeadlessBattle::Scripts() { return mParts->scripts; }

bool CHeadlessBattle::Load(CParserFile& file) {
  // A skirmish's map travels in the file: it is read and checked before anything of the
  // battle here changes, and the battle is set up from it.
  std::string mapPath;
  if (IsSkirmishFile(file)) {
    std::string reason;
    if (!SaveSkirmishMap(file, mapPath, reason)) return false;
  }
  SetUpForLoad(mapPath);
  if (!mapPath.empty()) std::remove(mapPath.c_str());
  return LoadSetUp(file);
}

void CHeadlessBattle::SetUpForLoad(const std::string& mapPath) {
  if (!mapPath.empty()) mParts->game.skirmish = true;
  SetUp(true, mapPath);
}

bool CHeadlessBattle::LoadSetUp(CParserFile& file) { return mBattle->SaveGame().LoadBattle(file); }

void CHeadlessBattle::SetUp(bool fromSave, const std::string& mapPath) {
  TBattleSetupRecord record;
  record.scenarioPath = mScenarioPath;
  record.mapPath = mapPath;
  record.scenarioName = mScenarioName;
  record.headless = true;
  mBattle->InitBattle(record, fromSave, false);
  // The force selection the game passes through after the set-up, a saved battle's before
  // its file is read: its stars are filled, and the scenario's achievements are watched.
  mBattle->ShowForceSelect(true);
  // Each side's hooks run in its own script: the battle picks it by the side to move when it
  // calls them, within the frame whose turn change asks for them.
  for (std::uint32_t s = 0; s < 2; ++s) {
    if (!mAIScriptPaths[s].empty())
      mAIScripts[s] = mParts->scripts.AddScript(SCRIPT_ID_AI + 1 + s, mAIScriptPaths[s].c_str(),
                                                mBattle->GetBuiltinHandler(), nullptr, nullptr,
                                                mParts->game.campaign.c_str());
    mBattle->Computer().SetSideAIScript(s, mAIScripts[s]);
  }
}

const std::vector<std::int32_t>& CHeadlessBattle::Requests() const { return mParts->game.requests; }

CBattleCamera* CHeadlessBattle::Camera() const {
  return mParts && mParts->seams.view == &mParts->camera ? &mParts->camera : nullptr;
}

CHeadlessBattle::TSeamMark CHeadlessBattle::MarkSeams() const {
  return TSeamMark{mParts->ui.waiting, mParts->game.requests.size()};
}

void CHeadlessBattle::ResetSeams(const TSeamMark& mark) {
  mParts->ui.waiting = mark.waiting;
  if (mParts->game.requests.size() > mark.requests) mParts->game.requests.resize(mark.requests);
}

CTurnFolderLobby* CHeadlessBattle::TurnLobby() const { return mParts ? mParts->turnLobby.get() : nullptr; }

bool CHeadlessBattle::AnswerYes() {
  const BattleConfirmCallback callback = mParts ? mParts->ui.waiting : nullptr;
  if (!callback) return false;
  mParts->ui.waiting = nullptr;
  callback(1);
  return true;
}

namespace {

// A controller line of unit -1 plays a bonus card: the side's card whose script has the
// FUNCTION is chosen as its button chooses it, and the order is given on the tile as a click
// there gives it. False when no card has it or the card or its order is not usable.
bool PlayCard(CBattleDisplay& battle, const TControllerLine& order) {
  const std::int32_t side = battle.State().mSideToMove;
  if (side < 0 || side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES)) return false;
  for (std::uint32_t card = 0; card < battle.State().mBonusScriptCount[side] && card < MAX_BONUS_SCRIPTS; ++card) {
    CScriptInstance* script = battle.State().mBonusScripts[side][card];
    std::int32_t params = 0;
    if (!script || script->FindFunction(order.function.c_str(), params) < 0) continue;
    const std::int32_t index = static_cast<std::int32_t>(card);
    if (battle.State().mSelectedBonus != index) battle.SelectBonus(index);
    if (battle.State().mSelectedBonus != index) return false;
    battle.Orders().OfferOrders(order.x, order.y);
    for (std::size_t i = 0; i < battle.State().mOrderChoices.size(); ++i) {
      const TOrderChoice& choice = battle.State().mOrderChoices[i];
      if (KernelStricmp(script->GetScript()->GetFunction(choice.function).name, order.function.c_str()) != 0) continue;
      if (!choice.enabled) break;
      battle.Orders().IssueOrder(static_cast<std::int32_t>(i), order.x, order.y);
      battle.Orders().ClearOrderTarget();
      return true;
    }
    // The card goes back unused.
    battle.SelectBonus(index);
    battle.Orders().ClearOrderTarget();
    return false;
  }
  return false;
}

}  // namespace

void GiveControllerStep(CBattleDisplay& battle, const TControllerStep& step, std::string& digest) {
  if (step.action != CONTROLLER_ORDER) return;
  const TControllerLine& order = *step.line;
  // The player looks at the order first, as the program's driver does through the minimap.
  if (std::int32_t x = 0, y = 0; step.look && CControllerPacer::LookTile(battle, order, x, y))
    CControllerPacer::LookAt(battle, x, y);
  // A player's order comes from the unit selected: the click on the unit comes first,
  // and the unit stays selected, as the replay of the order selects it.
  if (step.select) {
    const CUnit* unit = battle.GetUnit(order.unitId);
    const std::int32_t clicked = unit ? battle.Orders().SelectableUnitOn(unit->mTileX, unit->mTileY) : -1;
    battle.SetCurrentSelectedUnit(clicked >= 0 ? clicked % 1000 : -1);
  }
  const CUnit* selected = battle.GetSelectedUnit();
  if (order.unitId == -1) {
    if (step.give && !PlayCard(battle, order)) digest += RefusedOrderLine(order);
  } else if (step.give && (!selected || selected->GetId() != order.unitId ||
                           !battle.Orders().IssueUnitOrder(order.unitId, order.function.c_str(), order.x, order.y))) {
    digest += RefusedOrderLine(order);
  }
}

void PressHeadlessEndTurn(CComputerSides& sides, CBattleDisplay& battle, std::int32_t gameMode) {
  if (sides.PressEndTurn() && gameMode == GAME_MODE_VERSUS) battle.EndTurn();
}

int RunHeadlessBattle(const THeadlessOptions& options, std::string& digest, std::string& error) {
  CControllerPacer pacer(options.inputFrames);
  std::vector<TControllerChat> chat[2];
  for (int s = 0; s < 2; ++s) {
    std::vector<TControllerLine> lines;
    if (!options.controllers[s].empty() && !ReadControllerLines(options.controllers[s], lines, error, &chat[s])) {
      return HEADLESS_EXIT_USAGE;
    }
    pacer.SetLines(s, std::move(lines));
  }
  CHeadlessBattle session;
  if (!session.Set(options, error)) return HEADLESS_EXIT_USAGE;
  CBattleDisplay* battle = &session.Battle();

  CBattleDigest lines(*battle, digest);
  // In the modes that replay turns, the state where the replay of a turn ends it, as played
  // and (in the local mode) as replayed.
  const bool replays = options.gameMode == GAME_MODE_LOCAL || options.gameMode == GAME_MODE_VERSUS;
  CReplayEndWatch watch(options.gameMode == GAME_MODE_LOCAL);
  std::string replayedHash = "-";
  std::int32_t replayedTick = -1;
  battle->TurnFiles().SetTurnOrdersObserver([&](const std::vector<TOrderRecord>& records) {
    if (options.gameMode == GAME_MODE_LOCAL && battle->State().mHalfTurn > 0) {
      digest += KernelFormat("turn %d played %s replayed %s\n", battle->State().mHalfTurn - 1, watch.HashAt(replayedTick).c_str(),
                       replayedHash.c_str());
    }
    if (replays) watch.TurnBegins(*battle);
    replayedHash.assign(1, '-');
    replayedTick = -1;
    lines.OnTurnOrders(records);
  });
  bool allSent = true;
  if (CTurnFolderLobby* lobby = session.TurnLobby()) {
    // The turn that ends goes out to the other player before the next one begins.
    TTurnOrdersObserver print = battle->TurnFiles().TakeTurnOrdersObserver();
    battle->TurnFiles().SetTurnOrdersObserver([&, lobby, print](const std::vector<TOrderRecord>& records) {
      if (battle->State().mHalfTurn > 0) {
        AddHeadlessChat(*battle, chat, battle->State().mHalfTurn - 1);
        if (!SendHeadlessTurn(*battle, *lobby, battle->State().mHalfTurn - 1, digest)) allSent = false;
        digest += "turn " + TurnFileName(battle->State().mHalfTurn - 1) + " end " + TurnEndHash(*battle) + " state " +
                  TurnStateHash(*battle) + "\n";
      }
      print(records);
    });
  }

  CHeadlessSaveLoad saveLoad(options.saveLoad);
  bool loaded = false;
  if (!saveLoad.Begin(session, error, loaded)) {
    // A file that is there but was not taken is refused; a missing one is a bad option.
    std::error_code failed;
    return fs::is_regular_file(options.saveLoad.loadFile, failed) ? HEADLESS_EXIT_REFUSED : HEADLESS_EXIT_USAGE;
  }
  if (!loaded && !options.forceFile.empty()) {
    std::vector<TForceLine> force;
    if (!ReadForceLines(options.forceFile, force, error) || !session.BeginWithForce(force, error))
      return HEADLESS_EXIT_USAGE;
  } else if (!loaded) {
    session.Begin();
  }

  // Where every unit starts: what a controller file's orders aim at.
  lines.AddStartLines();
  int result = HEADLESS_EXIT_OK;
  std::int32_t halfTurn = -1000;
  std::int32_t ticks = 0;
  CComputerSides computerSides(*battle, options.aiSides, [&session] { return session.AnswerYes(); });
  while (computerSides.GoesOn()) {
    if (lines.HalfTurns() > options.maxTurns) {
      digest += "watchdog: too many turns\n";
      result = HEADLESS_EXIT_WATCHDOG;
      break;
    }
    if (battle->State().mHalfTurn != halfTurn) {
      halfTurn = battle->State().mHalfTurn;
      ticks = 0;
    }
    if (bool saved = true; saveLoad.Frame(*battle, halfTurn, digest.size(), error, saved)) {
      if (!saved) result = HEADLESS_EXIT_USAGE;
      break;
    }
    if (replays) watch.BeforeInput(*battle);
    const bool computer = computerSides.BeforeInput();
    const TControllerStep step = pacer.BeforeInput(*battle, !computer, replays && !watch.Done());
    GiveControllerStep(*battle, step, digest);
    // Return presses the end-turn button (its hot key) as the window's messages are read,
    // before the frame's update.
    if (step.action == CONTROLLER_END_TURN) PressHeadlessEndTurn(computerSides, *battle, options.gameMode);
    if (!saveLoad.BeforeUpdate(*battle, digest.size(), error)) {
      result = HEADLESS_EXIT_USAGE;
      break;
    }
    if (replays) watch.BeforeUpdate(*battle);
    battle->Update(true, true);
    if (replays) {
      watch.AfterUpdate(*battle);
      // The next update ends the replayed turn unless something is still shown.
      if (battle->State().mReplayPosition == -3) {
        replayedHash = TurnStateHash(*battle);
        replayedTick = battle->State().mTurnTick;
      }
    }
    lines.AddNewOrders();
    if (++ticks > options.maxTicksPerTurn) {
      digest += "watchdog: too many ticks in a turn\n";
      result = HEADLESS_EXIT_WATCHDOG;
      break;
    }
  }
  computerSides.EndAtWinner();
  if (lines.Finish(session.Requests())) result = WorseHeadlessExit(result, HEADLESS_EXIT_OUT_OF_STEP);
  if (!allSent) {
    error = "a turn file could not be written into " + options.sendTurns + " (the digest names it)";
    result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
  }
  // The results screen of a battle that ended adds what was met to the player's record. The
  // battle is checked once more with its winner known, as the frames up to the results check
  // it: the achievements met by winning (lose no more than so many, hold the points) are met
  // only then.
  if (options.achievementRecord && battle->State().mWinner != NO_WINNER) {
    battle->CheckAchievements();
    TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS];
    if (!battle->Results().RecordAchievements(slots)) {
      error = "the achievement record " + options.achievements + " could not be written";
      result = WorseHeadlessExit(result, HEADLESS_EXIT_REFUSED);
    }
  }

  if (!saveLoad.Finish(digest, error) && result == HEADLESS_EXIT_OK) result = HEADLESS_EXIT_USAGE;

  return result;
}
