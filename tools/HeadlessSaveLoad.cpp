/*
 * Lets a headless battle be saved at a chosen half turn or started from a save, then run on for a
 * set number of ticks. Begin handles the load before the battle's frames, Frame is called once per
 * tick to save and to count, and Finish cuts the digest. mReached links them: it is set by either
 * a load or a save, and the counting and cutting depend on it.
 */
#include "tools/HeadlessSaveLoad.h"

#include "battle/BattleDisplay.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "tools/HeadlessBattle.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

// The return value says whether the key belongs here; `ok` says whether its value was usable.
bool ParseSaveLoadOption(const std::string& key, const char* value, THeadlessSaveLoad& options, bool& ok) {
  ok = true;
  char* end = nullptr;
  if (key == "--save-at-turn" || key == "--continue-ticks") {
    const long number = std::strtol(value, &end, 10);
    // The whole text must be a number: "12x" stops at the "x" and "" moves nothing, so both are
    // refused. An overflow yields a limit of long and fails the range.
    ok = end != value && *end == '\0' && number >= 0 && number <= 1000000;
    (key == "--save-at-turn" ? options.saveAtTurn : options.continueTicks) = static_cast<std::int32_t>(number);
  } else if (key == "--save-skirmish") {
    ok = std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0;
    options.skirmish = ok && value[0] == '1';
  } else if (key == "--save-file") {
    // Made absolute at once, so a later change of working folder does not move the file.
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
// chain, no reaction, no unit moving, no order waiting.
bool IsIdle(CBattleDisplay& battle) {
  if (battle.mPhase != BATTLE_PHASE_TURNS || battle.IsInputBlocked() || !battle.mPendingOrders.empty() ||
      !battle.IsActionManagerIdle(false) || battle.IsAnyUnitMoving())
    return false;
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
  // A loaded run has no save to wait for, so Frame starts counting on its first call.
  mReached = true;
  return true;
}

bool CHeadlessSaveLoad::Frame(CBattleDisplay& battle, std::int32_t halfTurn, std::size_t digestSize,
                              std::string& error, bool& ok) {
  ok = true;
  if (!mReached) {
    if (mOptions.saveAtTurn < 0 || mOptions.saveFile.empty() || halfTurn != mOptions.saveAtTurn) return false;
    // While something still runs, nothing is written and the next call within the same half turn
    // tries again.
    if (!IsIdle(battle)) return false;
    CUserFileWriter writer(mOptions.saveFile.c_str());
    // The order matters: Commit is reached only when the file opened and the battle was saved in
    // full.
    ok = writer.File() && battle.SaveBattle(writer.File(), mOptions.skirmish) == 1 && writer.Commit();
    if (!ok) {
      error = "cannot write the save " + mOptions.saveFile;
      return true;
    }
    mReached = true;
    mMark = digestSize;
  } else if (mFrames == 0 && mMark == 0) {
    mMark = digestSize;
  }
  // The call that saves counts too. With continueTicks 3, three calls return false and the fourth
  // returns true; with 0 the run is not ended here.
  return mOptions.continueTicks > 0 && mFrames++ >= mOptions.continueTicks;
}

void CHeadlessSaveLoad::Finish(std::string& digest) const {
  // What is left is the digest from the mark on, so a run that saved and one that loaded can be
  // compared.
  if (mReached) digest.erase(0, std::min(mMark, digest.size()));
}
