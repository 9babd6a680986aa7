#pragma once
// The headless battle runner: sets a scenario up without a window, lets scripted controllers
// and the computer play its sides frame by frame through the battle's own update, and writes a
// digest of everything that decides the battle: per half-turn the side and seed, per order its
// tick, kind, owner, FUNCTION, arguments and seeds, the reactions queued (RQ) and done (RD),
// where every unit ends (tile, men alive, status, action points, suppression), how often the
// seed guard warned (only when it did), the winner and a hash of the final battle state. Two runs with the same options write the
// same bytes.
//
// A scripted controller is a controller file (battle/orders/ControllerLine.h); a line of unit
// -1 plays the side's bonus card that has the FUNCTION on the tile, as its button and a click
// on the tile play it. In its side's
// half-turns the runner gives the lines of that half-turn in file order, paced as a player's
// clicks are (CControllerPacer): once the battle takes input the unit is selected as a click
// on its tile selects it, and --input-frames frames later (the frames the clicks on the target
// and the order's button take in a window) it is given the order (IssueUnitOrder) if it is
// still the one selected. Then it asks for the end of the turn once the battle allows it, as
// the end-turn button (and Return, its hot key) does (in a deployment it ends the deployment
// first, and the side's orders follow in the battle's phase); in the modes that replay turns
// it waits until the replay would end the turn (CReplayEndWatch). What the button asks is answered yes; in
// the multiplayer mode the yes hands the turn over, and in the runner's one battle the turn
// ends there.
#include "battle/BattleDigest.h"
#include "battle/orders/ControllerLine.h"
#include "battle/seams/BattleUI.h"
#include "tools/headless/HeadlessForce.h"
#include "tools/headless/HeadlessPbemOptions.h"
#include "tools/headless/HeadlessSaveLoad.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBattleCamera;
class CBattleLobby;
class CComputerSides;
class CBattleDisplay;
class CParserFile;
class CUnit;
class CTurnFolderLobby;
struct TControllerStep;

// The cards' values (CARDS/CARDS.TXT) that the runner's battles read through the game seam:
// the game's table, which this library does not link; a program or test that links the game
// fills these (tools/headless/HeadlessCardValues.h). Without them every value is 0.
struct THeadlessCardValues {
  void (*reload)(const char* campaignFolder) = nullptr;
  void (*setBase)(const char* name, std::int32_t side, std::int32_t value) = nullptr;
  std::int32_t (*getBase)(const char* name, std::int32_t side) = nullptr;
  std::int32_t (*get)(const char* name, std::int32_t side, const char* base) = nullptr;
};
extern THeadlessCardValues gHeadlessCardValues;

// Exit codes of the runner (its --help lists them). 0: the battle ran to its winner, or to
// the frame it was asked to stop at; a receiver replayed every turn file in step.
inline constexpr int HEADLESS_EXIT_OK = 0;
inline constexpr int HEADLESS_EXIT_USAGE = 2;        // bad options, or a file they name is missing or not valid
inline constexpr int HEADLESS_EXIT_WATCHDOG = 3;     // a turn or the battle ran past its limit
inline constexpr int HEADLESS_EXIT_OUT_OF_STEP = 4;  // an out-of-step line, a received order not run, a seed guard warning
inline constexpr int HEADLESS_EXIT_REFUSED = 5;      // a save or a turn file was refused or unreadable
inline constexpr int HEADLESS_EXIT_CAMPAIGN_LOST = 6;  // --campaign-run: a mission lost as often as it may be
inline constexpr int HEADLESS_EXIT_FATAL = 7;  // a fatal report (a script that does not compile): the run's hook ends it

// The code of a run that met both: bad options before out of step, before a refusal, before
// the watchdog, before a clean end.
int WorseHeadlessExit(int a, int b);

struct THeadlessOptions {
  bool help = false;         // "--help": the options and exit codes are printed, nothing is played
  bool debug = false;        // "--debug": DebugMode on and the script debugger on the terminal (HeadlessDebugger.h)
  bool checkRoutes = false;  // "--check-routes 1": each route search answered from memory is run as well (RouteMemo.h)
  std::string dataFolder;    // made absolute: every battle of the run enters it
  std::string campaign;      // folder of the campaign, relative to the data folder or absolute
  std::string scenario;      // the scenario's name: <campaign>/SCENARIOS/<name>.RKM and .BSF
  bool campaignRun = false;  // "--campaign-run DIR": the campaign's missions in order (HeadlessCampaign.h)
  std::uint32_t seed = 1;
  std::uint32_t aiSides = 0; // bit s: the computer plays side s
  std::int32_t gameMode = 0; // "--game-mode N": 0 single play, 1 each turn replayed from its start, 2 multiplayer
  std::string sendTurns;     // "--send-turns DIR": game mode 2, each turn's file written to DIR (HeadlessTurnFiles.h)
  std::string receiveTurns;  // "--receive-turns DIR": the turn files of DIR loaded and replayed in order
  bool corruptFirstSeed = false;  // "--corrupt-first-seed 1": the first received order's seed is wrong
  std::string controllers[2];  // "script:FILE" (the file, made absolute), or empty: the side only ends its turns
  std::int32_t maxTurns = 40;          // half-turns before the watchdog ends the battle
  std::int32_t maxTicksPerTurn = 20000;
  std::int32_t scriptTimeLimit = 120;  // "--script-time-limit S": seconds one script call may run (HeadlessWatchdog.h)
  std::string aiScripts[2];  // "--ai-scriptN FILE": side N's computer plays that AI script
  std::int32_t games = 0;    // "--games N": N battles from the seed on, win counts (HeadlessGames.h)
  bool cameraView = false;   // "--view camera": the battle's camera at 1024 x 768 (else a view that sees every tile)
  std::int32_t inputFrames = 0;  // "--input-frames K": an order is given K frames after its input began (CControllerPacer)
  THeadlessSaveLoad saveLoad;  // a save at an idle point, or a load (HeadlessSaveLoad.h)
  std::string forceFile;     // "--force FILE": the force bought on the force panel (HeadlessForce.h)
  std::string skirmish;      // "--skirmish FILE": the skirmish set-up's JSON keys (HeadlessSkirmish.h)
  std::string scenarioFolder;  // where SCENARIOS/<scenario> lies when not in the campaign folder
  THeadlessPbem pbem;        // "--pbem SERVER" and its options: a play-by-mail player (HeadlessPbem.h)
  CBattleLobby* lobby = nullptr;  // the battle's lobby in place of the do-nothing one (not an option)
  // "--achievements NAME": the player's record of met achievements SAVES/NAME.ach, which the
  // program that links the game loads into `achievementRecord`. A battle that ends records
  // what was met into it as the results screen does, and saves it.
  std::string achievements;
  class CAchievementRecord* achievementRecord = nullptr;
  // Begins the battle in place of the scenario's own start (a skirmish's built map).
  std::function<void(class CHeadlessBattle&)> begin;
};

// Reads the options from the command line; false with `error` set when they are not valid.
// Relative paths are taken from the working folder.
bool ParseHeadlessOptions(int argc, char** argv, THeadlessOptions& options, std::string& error);
// The options, one line each, and the exit codes: the text of --help.
const char* HeadlessUsage();

// A scenario of a data folder set up without a window over do-nothing seams, the clock giving
// the options' seed and the game the sides the computer plays: what the runner plays and
// what tests of the rules drive. The object sets of the data folder and of the campaign load
// with their scripts, as the game loads them before a battle. The working folder becomes the
// data folder.
class CHeadlessBattle {
 public:
  CHeadlessBattle();
  ~CHeadlessBattle();
  CHeadlessBattle(const CHeadlessBattle&) = delete;
  CHeadlessBattle& operator=(const CHeadlessBattle&) = delete;

  // Makes the battle screen; false with `error` set when the data folder or the scenario is
  // missing. Begin then sets the scenario up with its default forces and starts the battle.
  bool Set(const THeadlessOptions& options, std::string& error);
  void Begin();
  // Begin with the force of `lines` bought on a force panel and its "done" pressed; false
  // with `error` set when a line cannot be bought.
  bool BeginWithForce(const std::vector<TForceLine>& lines, std::string& error);
  // A game by mail where its sides buy their forces in turn: a new battle set up (`received`
  // null), or one set up for the received force step and the file loaded into it. When a step
  // of the purchase is then open, the side choosing buys `lines` on a force panel (none: the
  // computer's purchase, CHeadlessForcePanel::BuyInOrder) and the step's "done" is pressed and
  // confirmed, which goes on to the next step. Gives 1 then; 0 when no step was open (a new
  // battle begun as Begin begins it; a received last step begins the battle); -1 with `error`
  // set when the file was refused or a line cannot be bought.
  std::int32_t BeginForceStep(CParserFile* received, const std::vector<TForceLine>& lines, std::string& error);
  // Sets the scenario up for a load instead and loads the file into it; false when the file
  // was refused. A skirmish's file gives the map as well.
  bool Load(CParserFile& file);
  // The two steps of Load, for a caller that sets one battle up for many files: the scenario
  // set up for a load (on the map of `mapPath`, a skirmish's, when one is given), then a file
  // loaded into that battle; false when it was refused.
  void SetUpForLoad(const std::string& mapPath = std::string());
  bool LoadSetUp(CParserFile& file);
  CBattleDisplay& Battle() { return *mBattle; }
  // A skirmish on the "SKIRMISH" scenario: its map built from the settings, the force
  // selection ended at once with what the builder placed (nothing bought), and the battle begun.
  void BeginSkirmish(const struct TSkirmishSettings& settings);
  // The same with the force of `lines` bought on a force panel from what the builder offered
  // and its "done" pressed; false with `error` set when a line cannot be bought (the purchase
  // still ends, with what was bought).
  bool BeginSkirmishWithForce(const struct TSkirmishSettings& settings, const std::vector<TForceLine>& lines,
                              std::string& error);
  // Its first part: the battle set up and its map built, the force selection open. False when
  // no battle could be set up.
  bool StartSkirmish(const struct TSkirmishSettings& settings);
  // The battle's script manager (the object sets', the battle's and any tool script's).
  class CScriptManager& Scripts();
  // Makes this battle the process's again (its UI manager, world data and battle screen), for
  // a caller that keeps more than one; the last one made is current until then. The string
  // tables stay the first one's: the first one made must be the last one to go.
  void MakeCurrent();
  // The battle's camera with --view camera, else null.
  CBattleCamera* Camera() const;
  // The requests the battle left for the game (its end, the lobby).
  const std::vector<std::int32_t>& Requests() const;
  // The lobby that keeps the turns sent (--send-turns), or null.
  CTurnFolderLobby* TurnLobby() const;
  // Answers the question the battle asks last (a confirmation with a callback) as a player
  // pressing yes; false when none waits.
  bool AnswerYes();
  // What the seams hold for the runner: the question waiting and the number of requests. A
  // caller that puts the battle back to a point puts these back with it.
  struct TSeamMark {
    BattleConfirmCallback waiting = nullptr;
    std::size_t requests = 0;
  };
  TSeamMark MarkSeams() const;
  void ResetSeams(const TSeamMark& mark);

 private:
  // The scenario set up (for a load, or a new battle) with its AI scripts; the map from
  // `mapPath` when one is given (a skirmish map restored from a save).
  void SetUp(bool fromSave, const std::string& mapPath = std::string());
  // The battle set up begun with the scenario's default forces.
  void BeginWithDefaultForce();
  struct TParts;
  std::unique_ptr<TParts> mParts;
  CBattleDisplay* mBattle = nullptr;  // owned by the parts' UI manager
  std::string mScenarioPath;
  std::string mScenarioName;
  std::string mAIScriptPaths[2];
  std::function<void(CHeadlessBattle&)> mBegin;
  class CScriptInstance* mAIScripts[2] = {};  // side 0's and side 1's own, when the options name one
};

// A scripted player's input of a frame (CControllerPacer::BeforeInput): the look at the order,
// the click on its unit and the order or card given; one not given is a digest line.
void GiveControllerStep(CBattleDisplay& battle, const TControllerStep& step, std::string& digest);

// The end-turn button: in deployment it ends the deployment first. Where turns are replayed
// the player waits until the replay would end the turn (CControllerPacer holds the end till
// then), as the computer waits there, so that the turn as played is seen where its replay
// ends. In the multiplayer mode the player's yes hands the turn to the other player, whose
// machine replays it and ends it there; in this one battle the turn then ends, as the
// computer's own turn ends in that mode.
void PressHeadlessEndTurn(CComputerSides& sides, CBattleDisplay& battle, std::int32_t gameMode);

// Plays the battle and appends the digest to `digest`; gives the exit code. The working folder
// becomes the data folder.
int RunHeadlessBattle(const THeadlessOptions& options, std::string& digest, std::string& error);
