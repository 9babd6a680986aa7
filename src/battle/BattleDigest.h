#pragma once
// The digest of a battle: everything that decides it, in lines that two plays of the same
// battle with the same seed write byte for byte the same. Per half-turn its side and seed, per
// order its tick, kind, owner, FUNCTION, arguments and seeds, the reactions queued (RQ) and
// done (RD) and the out-of-step lines (OOS) as the log has them, where every unit starts and
// ends (tile, men alive, status, action points, suppression), how often the seed guard warned
// (only when it did), the requests the battle left for the game, the winner and a hash of the
// final battle state. The headless runner prints it; the program writes it with --digest.
#include <cstdint>
#include <string>
#include <vector>

class CBattleDisplay;
class CUnit;
struct TOrderRecord;

// 64-bit FNV-1a: the same bytes give the same hash on every machine (the state hash).
std::uint64_t HashBytes(const std::uint8_t* bytes, std::uint32_t size);

// A unit's line: where it stands (`what` says when) and what is left of it.
std::string UnitLine(const CUnit& unit, const char* what);

// One digest at a time: while it lives it catches the log's lines (the hook that was there
// before still hears them) and it is the battle's turn-orders observer.
class CBattleDigest {
 public:
  CBattleDigest(CBattleDisplay& battle, std::string& text);
  ~CBattleDigest();
  CBattleDigest(const CBattleDigest&) = delete;
  CBattleDigest& operator=(const CBattleDigest&) = delete;

  static std::string OrderLine(const TOrderRecord& record);

  // The turn's orders not yet listed, then the line of the half-turn that begins. A caller
  // that adds lines of its own at a turn's end installs an observer that calls this last.
  void OnTurnOrders(const std::vector<TOrderRecord>& records);
  // The orders given since the last call or turn's end.
  void AddNewOrders();
  // Where every unit starts.
  void AddStartLines();
  // The half-turns begun so far.
  std::int32_t HalfTurns() const { return mHalfTurns; }
  // The end of the digest: where every unit ends, the seed guard's warnings, the requests,
  // the winner and the state hash. True when the battle went out of step (an OOS line of the
  // log, or a warning of the seed guard).
  bool Finish(const std::vector<std::int32_t>& requests);
  // The end in two steps, for a caller whose requests come after the battle stops (the
  // program's results screen): Close takes the end as it is now (the requests left out) and
  // hears nothing more; Finish then adds the requests and the rest of what Close took.
  bool Close();

 private:
  static void CatchLogLine(const char* text);
  void StopListening();

  CBattleDisplay& mBattle;
  std::string& mText;
  std::size_t mPrinted = 0;
  std::int32_t mHalfTurns = 0;
  std::uint32_t mGuardWarnings = 0;
  std::uint32_t mOutOfStepLines = 0;
  void (*mPreviousHook)(const char*) = nullptr;
  bool mListening = false;
  bool mClosed = false;
  bool mOutOfStep = false;
  std::string mTail;  // after the requests: the winner and the state hash
};
