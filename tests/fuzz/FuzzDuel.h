#pragma once
// The fixed scenario that the targets of battle files load into: the Duel of data/ with its
// default forces, set up headless once per process and put back to the point right after
// its set-up before every input that may have changed it, so that each input meets the same
// battle as it would in a process of its own.
//
// The put-back reads the battle state taken after the set-up back through the battle's own
// reader, then puts back what the state does not carry: the battle screen's other values,
// the map's and the combat object's, the turn's store, the visual queues and the trace, the
// side arena's attribute names, the shared random seed, the runner's seams and the script
// instances the input made. An input refused before any state was read into the battle left
// the state as it was, and spares the put-back its read. Where that cannot be exact (a script
// instance of the set-up is gone, or the state read back is not the state taken) the battle
// is set up anew.
//
// A battle set up for a load stands on one map: the scenario's, or a skirmish's that came
// with a save. The duel keeps one battle per map for a few maps (the first ones met, and the
// newest of the others), each with its own snapshot, so that inputs that change between the
// seeds' maps put a battle back instead of setting one up again.
//
// With SALIENT_FUZZ_CHECK_RESTORE set, every put-back is checked against the set-up: a
// difference is a fatal report naming it.
#include "data/ParserFile.h"
#include "tools/headless/HeadlessBattle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBattleDisplay;

// What the set-up does before the snapshot: a battle begun with its default forces, or a
// battle set up for a load (whose file comes with the input).
enum class EFuzzDuelStart { Battle, Load };

class CFuzzDuel {
 public:
  CFuzzDuel(std::string dataFolder, std::int32_t gameMode, EFuzzDuelStart start);
  ~CFuzzDuel();
  CFuzzDuel(const CFuzzDuel&) = delete;
  CFuzzDuel& operator=(const CFuzzDuel&) = delete;

  const std::string& DataFolder() const { return mDataFolder; }
  // The battle at the point right after its set-up, for an input to change: set up on the
  // first call for its map, put back on the later ones. `mapPath` (a battle set up for a load)
  // names a skirmish's map file; empty, the scenario's own map.
  CHeadlessBattle& Take(const std::string& mapPath = std::string());
  // The same point without handing a battle out (set up on the first call, put back when an
  // input took it): for the parts of an input that read the world before the battle. Any
  // kept battle serves (their world data is the same); the one a skirmish's map meets next
  // is preferred.
  void Clean();
  // The input that took the battle was refused: the battle must be as it was. A refusal
  // before any state was read into the battle spares the next put-back its read. When the
  // duel checks its put-backs, a state other than the set-up's is a fatal report, and the
  // same state spares the read as well.
  void Refused();
  // Lets every battle go: the next input meets one set up anew.
  void Drop();
  // The parts of the battle the put-back restores, as text; and that text right after the
  // set-up of the battle that stands now (the one last taken or cleaned).
  std::string Fingerprint();
  const std::string& SetUpFingerprint() const;
  // How many times a battle was set up (the first set-up included), and taken.
  std::uint32_t SetUps() const { return mSetUps; }
  std::uint32_t Takes() const { return mTakes; }
  // Whether every put-back is checked (SALIENT_FUZZ_CHECK_RESTORE).
  bool Checks() const { return mCheck; }

 private:
  struct TSnapshot;
  struct TKept;
  // The kept battle that stands on `map`, made current and put back when an input took it;
  // set up when none stands on it.
  TKept& Ready(const std::vector<std::uint8_t>& map);
  // Makes `kept` the current battle and puts it back when an input took it.
  void Restore(TKept& kept);
  TKept& SetUp(const std::vector<std::uint8_t>& map);
  // False when the put-back cannot be exact: the caller sets the battle up anew.
  bool PutBack(TKept& kept);

  std::string mDataFolder;
  std::int32_t mGameMode;
  EFuzzDuelStart mStart;
  bool mCheck = false;
  std::uint32_t mSetUps = 0;
  std::uint32_t mTakes = 0;
  // In the order they were set up (the first one's string tables serve them all, so they go
  // in the reverse order); the current one, null before the first set-up.
  std::vector<std::unique_ptr<TKept>> mKept;
  TKept* mCurrent = nullptr;
};

namespace fuzzduel {

// The data folder of the source tree the targets were built from.
#ifdef SALIENT_FUZZ_SOURCE_DIR
inline std::string DataFolder() { return std::string(SALIENT_FUZZ_SOURCE_DIR) + "/data"; }
#endif

// The targets' work on one input, shared with the test of the put-back; each gives what the
// input did, as text.
// A turn file received in the multiplayer mode (the duel begun in that mode): the load in the
// non-fatal mode, then its orders replayed until the replay winds down.
std::string RunTurnFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size);
// The same with the text read within `bounds`, as the game reads a turn from the lobby.
std::string RunBoundedTurnFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size,
                               const TParserBounds& bounds);
// A saved game (the duel set up for a load in the single-player mode): a skirmish's map read
// from the save through the refusing map reader and the battle set up on it, the battle's
// sections loaded in the non-fatal mode, then 50 frames of the battle it gave.
std::string RunSaveFile(CFuzzDuel& duel, const std::uint8_t* data, std::size_t size);
// The same on the save parsed (in the non-fatal mode) and read from its first line.
std::string RunParsedSave(CFuzzDuel& duel, CParserFile& file);
// Every line of a parsed file unread again and every chunk read from its start, as in the file
// parsed anew from its bytes; false (nothing done) when a lookup left the file an error, which
// only parsing anew takes away.
bool Rewind(CParserFile& file);
// Runs one input of a target. When the duel checks its put-backs the input runs twice, on the
// battle put back and on one set up anew, and the runs must end alike (what the input did,
// the fingerprint of the battle it left and the battle's log lines): a difference is a fatal
// report.
void Run(CFuzzDuel& duel, const std::function<std::string()>& input);

}  // namespace fuzzduel
