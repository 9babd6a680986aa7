#pragma once
// A battle the command line starts (--battle <campaign>/<scenario>): the computer plays the
// sides of the mask, the first seed is the one given, and the battle passes through the force
// selection as a campaign's does. With a digest file the battle's digest is the runner's, byte
// for byte, for the same scenario, sides and seed: taken where the headless runner stops (the
// computer on both sides: once the battle has a winner; else once the end-of-battle screen
// opens), with the requests the battle's end gives the game; the program then quits. With an
// input file side 0's player clicks through the window (CBattleInputDriver) from the force
// screen through the results; the runner then plays the file with --input-frames
// CBattleInputDriver::ORDER_FRAMES and the game's camera. With a force file side 0's player
// buys and sells its lines on the force screen before Done, as the runner's --force does. A
// battle with a player ends at the main menu.
#include "battle/BattleDigest.h"
#include "battle/ComputerSides.h"
#include "platform/os/WinMessages.h"
#include "shell/core/ProgramOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBattleDisplay;
class CBattleInputDriver;

class CCommandLineBattle {
 public:
  // Set up before the battle begins, so that the digest holds its first half-turn.
  CCommandLineBattle(CBattleDisplay& battle, const TBattleOptions& start, std::function<bool()> answerYes);
  ~CCommandLineBattle();

  // "<campaign>/<scenario>" split into the campaign's folder and the scenario; false when it
  // is not one plain name over another.
  static bool SplitBattle(const std::string& battle, std::string& folder, std::string& scenario);

  // The input and force files read; false with `error` set when one is not valid. Without
  // them, true. Their messages go to `post`, the window's queue.
  bool ReadInput(void (*post)(const TWinMessage& message), std::string& error);
  // The battle is set up: a placed camera's tile is checked.
  void Begun();
  // Before a frame's update of the battle: the digest lists where every unit starts once the
  // first half-turn has begun; a computer side's deployment ends.
  void BeforeFrame();
  // After it (before the frame is drawn): a placed camera (pictures only) is held over its
  // tile, wherever the battle or the pointer moved it. True once the run is over: the digest
  // (when asked for) is written once the battle's end reached the game, false in `written`
  // when the file could not be; a computer-only run for its digest is over then, any other
  // once the main menu is up.
  bool AfterFrame(const std::vector<std::int32_t>& requests, bool& written);
  // After the frame is drawn: the input file's messages for the next frame.
  void EndFrame();
  const std::string& DigestFile() const { return mDigestFile; }

 private:
  void HoldCamera();

  CBattleDisplay& mBattle;
  std::string mDigestFile;
  std::string mText;
  std::unique_ptr<CBattleDigest> mDigest;
  std::string mInputFile;
  std::string mForceFile;
  std::unique_ptr<CBattleInputDriver> mDriver;
  std::uint32_t mAISides = 0;
  CComputerSides mSides;
  bool mCameraPlaced = false;
  std::uint32_t mCameraTile[2] = {};
  std::uint32_t mCameraZoom = 0;
  bool mStartListed = false;
  bool mStopped = false;    // the battle reached the runner's end
  bool mOutOfStep = false;
  bool mOver = false;
};
