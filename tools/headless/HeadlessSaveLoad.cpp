/*
 * Saves a running battle at one idle frame, or starts one from a save, and cuts the digest so that
 * it begins at that point. Begin comes first; then, in each frame, Frame runs before the input and
 * BeforeUpdate after it, and Finish trims the digest at the end. They share mReached, set by a
 * save or a load, which stops further saving, and mFrames, which counts the frames from that point
 * towards continueTicks.
 */
#include "tools/headless/HeadlessSaveLoad.h"

#include "battle/BattleDisplay.h"
#include "battle/VizQueue.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "tools/headless/HeadlessBattle.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

bool ParseSaveLoadOption(const std::string& key, const char* value, THeadlessSaveLoad& options, bool& ok) {
  ok = true;
  char* end = nullptr;
  if (key == "--save-at-turn" || key == "--continue-ticks" || key == "--save-idle-frame") {
    const long number = std::strtol(value, &end, 10);
    // The whole value must be a number: "12x" stops at the x and is refused. The upper bound also
    // keeps the cast below within 32 bits, though a refused number is still stored.
    ok = end != value && *end == '\0' && number >= 0 && number <= 1000000;
    (key == "--save-at-turn"      ? options.saveAtTurn
     : key == "--continue-ticks" ? options.continueTicks
                                 : options.saveIdleFrame) = static_cast<std::int32_t>(number);
  } else if (key == "--save-skirmish") {
    ok = std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0;
    options.skirmish = ok && value[0] == '1';
  } else if (key == "--save-file") {
    options.saveFile = fs::absolute(value).string();
  } else if (key == "--load") {
    options.loadFile = fs::absolute(value).string();
  } else {
    return false;
  }
  return true;
}

namespace {

// A point where nothing runs that a save leaves out: no visual step queued or on a unit's own
// chain, no reaction, no unit moving, no order waiting. The computer's turn holds the player's
// input but is such a point as well.
bool IsIdle(CBattleDisplay& battle) {
  if (battle.State().mPhase != BATTLE_PHASE_TURNS || battle.GetReactionCount() != 0 || !battle.State().mPendingOrders.empty() ||
      !battle.IsActionManagerIdle(false) || battle.IsAnyUnitMoving())
    return false;
  for (std::uint32_t q = 0; q < VIZ_QUEUE_COUNT; ++q) {
    const CVizQueue* queue = battle.Viz().GetVizQueue(q);
    // A queue that is not there counts as empty.
    if (queue && queue->GetCount() != 0) return false;
  }
  for (std::uint32_t s = 0; s < MAX_BATTLE_SIDES; ++s) {
    const CSide& side = battle.GetSide(s);
    for (std::uint32_t i = 0; i < side.mUnitCount; ++i)
      if (side.mUnits[i].GetCurrentViz()) return false;
  }
  return true;
}

}  // namespace

bool CHeadlessSaveLoad::Begin(CHeadlessBattle& session, std::string& error, bool& loaded) {
  loaded = false;
  if (mOptions.loadFile.empty()) return true;
  std::ifstream in(mOptions.loadFile, std::ios::binary);
  if (!in) {
    error = "cannot read " + mOptions.loadFile;
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A save is read as a file from elsewhere: damage is a refusal, never a stop.
  CParserFile file(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError() || !session.Load(file)) {
    error = "the save " + mOptions.loadFile + " was refused";
    return false;
  }
  loaded = true;
  // A loaded run already stands at its point, so a half-turn asked for with --save-at-turn is
  // neither saved nor missed in Finish.
  mReached = true;
  return true;
}

bool CHeadlessSaveLoad::IsTheFrame(CBattleDisplay& battle, std::int32_t halfTurn) {
  if (mReached || mOptions.saveAtTurn < 0 || mOptions.saveFile.empty() || halfTurn != mOptions.saveAtTurn ||
      !IsIdle(battle))
    return false;
  // The count moves only on idle frames of the asked half-turn, as the tests above return first.
  // With saveIdleFrame 2, idle frames 0 and 1 pass by and the third one is saved.
  return mIdleFrames++ == mOptions.saveIdleFrame;
}

bool CHeadlessSaveLoad::Save(CBattleDisplay& battle, std::size_t digestSize, std::string& error) {
  CUserFileWriter writer(mOptions.saveFile.c_str());
  // The commit comes last, after the battle was written in full; mReached stays false when any
  // step fails.
  if (!writer.File() || battle.SaveGame().SaveBattle(writer.File(), mOptions.skirmish) != 1 || !writer.Commit()) {
    error = "cannot write the save " + mOptions.saveFile;
    return false;
  }
  mReached = true;
  mMark = digestSize;
  return true;
}

bool CHeadlessSaveLoad::Frame(CBattleDisplay& battle, std::int32_t halfTurn, std::size_t digestSize,
                              std::string& error, bool& ok) {
  ok = true;
  mFrameHalfTurn = battle.State().mHalfTurn;
  if (!mReached) {
    if (!IsTheFrame(battle, halfTurn)) return false;
    if (!Save(battle, digestSize, error)) {
      ok = false;
      return true;
    }
  } else if (mFrames == 0 && mMark == 0) {
    // After a load, the first frame marks where the digest starts, as Save does for a saved run.
    mMark = digestSize;
  }
  // The frame of the point counts as 0: with continueTicks 2, that frame and the next are played
  // and the third call stops the run. With 0 the run is never stopped here.
  return mOptions.continueTicks > 0 && mFrames++ >= mOptions.continueTicks;
}

bool CHeadlessSaveLoad::BeforeUpdate(CBattleDisplay& battle, std::size_t digestSize, std::string& error) {
  // Only a half-turn that the players' input began in this frame: other frames were looked
  // at before the input.
  if (battle.State().mHalfTurn == mFrameHalfTurn || !battle.IsAITurn() || !IsTheFrame(battle, battle.State().mHalfTurn)) return true;
  if (!Save(battle, digestSize, error)) return false;
  // This frame counts as the frame of the save, as the load's first frame does.
  mFrames = 1;
  return true;
}

bool CHeadlessSaveLoad::Finish(std::string& digest, std::string& error) const {
  if (mOptions.saveAtTurn >= 0 && !mReached) {
    digest.clear();
    // An error already set, such as that of a failed save, is kept.
    if (error.empty() && mIdleFrames > 0) {
      error = "half-turn " + std::to_string(mOptions.saveAtTurn) + " had " + std::to_string(mIdleFrames) +
              " idle frames, and --save-idle-frame counts from 0: nothing was saved";
    } else if (error.empty()) {
      error = "the battle was never idle in half-turn " + std::to_string(mOptions.saveAtTurn) + ": nothing was saved";
    }
    return false;
  }
  if (mReached) digest.erase(0, std::min(mMark, digest.size()));
  return true;
}
