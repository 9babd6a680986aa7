#pragma once
// A headless battle saved at an idle point and played on from the save in another process:
//   battle_headless ... --save-at-turn N --save-file F [--continue-ticks K]
// plays as usual; at the first frame of half-turn N where the side to move could act (the
// battle idle, nothing pending; on the computer's half-turn also the moment its turn has
// begun, before its first tick), the battle is saved to F and the digest starts again there.
// With --save-idle-frame I the save waits for the I-th such frame of the half-turn instead
// (from 0): the computer's turn is then saved part played. (A scripted side's orders of the
// half-turn are issued again from its first after a load, so its later frames do not compare.)
// A half-turn the battle never reaches idle is an error: nothing is printed and the run fails;
//   battle_headless ... --load F [--continue-ticks K]
// sets the scenario up for a load, loads F and plays on with the same options. With
// --continue-ticks the run stops K frames after the save or the load, so two such runs of one
// point must give the same digest. With --save-skirmish 1 the battle is a skirmish: its save
// carries the map in [SKIRMISH], and the load sets the battle up from that map.
#include <cstdint>
#include <string>

class CBattleDisplay;
class CHeadlessBattle;

struct THeadlessSaveLoad {
  std::int32_t saveAtTurn = -1;
  std::int32_t saveIdleFrame = 0;
  std::string saveFile;
  std::string loadFile;
  std::int32_t continueTicks = 0;
  bool skirmish = false;
};

// Takes an option of the list above: true when `key` was one (then `ok` says whether its value
// was good).
bool ParseSaveLoadOption(const std::string& key, const char* value, THeadlessSaveLoad& options, bool& ok);

class CHeadlessSaveLoad {
 public:
  explicit CHeadlessSaveLoad(const THeadlessSaveLoad& options) : mOptions(options) {}

  // With a file to load: the session set up from it, in place of a new battle. False with
  // `error` set when the file is missing or refused; `loaded` says whether it took the start.
  bool Begin(CHeadlessBattle& session, std::string& error, bool& loaded);
  // Once a frame before the players act: saves at the asked point; true when the run is to
  // stop (the frames after the point are used up). False in `ok` when the save failed.
  bool Frame(CBattleDisplay& battle, std::int32_t halfTurn, std::size_t digestSize, std::string& error, bool& ok);
  // Once a frame after the players acted, before the update: a computer's half-turn that a
  // player's end of turn began is saved here, as no one acts in it before its first tick.
  // False with `error` set when the save failed.
  bool BeforeUpdate(CBattleDisplay& battle, std::size_t digestSize, std::string& error);
  // The digest from the point on; false with `error` set (and no digest) when the asked point
  // never came.
  bool Finish(std::string& digest, std::string& error) const;

 private:
  THeadlessSaveLoad mOptions;
  bool mReached = false;
  std::size_t mMark = 0;
  std::int32_t mFrames = 0;
  std::int32_t mIdleFrames = 0;  // idle frames of the asked half-turn passed by
  std::int32_t mFrameHalfTurn = -1000;  // the half-turn before this frame's input

  // True when this idle frame of the asked half-turn is the one to save at.
  bool IsTheFrame(CBattleDisplay& battle, std::int32_t halfTurn);
  bool Save(CBattleDisplay& battle, std::size_t digestSize, std::string& error);
};
