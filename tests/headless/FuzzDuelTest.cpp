// The duel the battle-file fuzz targets share (tests/fuzz/FuzzDuel.h) is set up once and put
// back before every input: each input must meet the battle it would meet in a process of its
// own, or a crash found in a long run would not come again when its input is replayed alone.
// The inputs are turn files and saves of the Duel played by the runner, damaged ones among
// them; each runs in one long-lived duel, in an order that changes the battle before it, and
// alone in a duel of its own.
#include "battle/state/BattleStateAccess.h"
#include "fuzz/FuzzDuel.h"
#include "headless/DataRoot.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include "battle/BattleDisplay.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "battle/seams/GameContext.h"
#include "data/ParserFile.h"
#include "kernel/maths/KernelRandom.h"
#include "world/BattleContext.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using headlesstest::DataRoot;
namespace fs = std::filesystem;

struct TInput {
  std::string name;
  std::string bytes;
};

THeadlessOptions DuelOptions() {
  THeadlessOptions options;
  options.dataFolder = DataRoot();
  options.campaign = "CAMPAIGNS/SAMPLES";
  options.scenario = "DUEL";
  const std::string controllers = testsupport::SourceDir() + "/tests/headless/controllers/";
  options.controllers[0] = controllers + "duel_side0.txt";
  options.controllers[1] = controllers + "duel_side1.txt";
  return options;
}

void Play(const THeadlessOptions& options) {
  testsupport::ScopedWorkingFolder keep(fs::current_path().string());
  std::string digest, error;
  const int code = RunHeadlessBattle(options, digest, error);
  ASSERT_TRUE(code == HEADLESS_EXIT_OK || code == HEADLESS_EXIT_WATCHDOG) << code << " " << error;
}

// Each file, then copies that are cut short or have a line changed: refused at different
// depths, or taken with other values (a side to move, a camera, flags, a record count, fewer
// attribute names, no attribute names at all).
std::vector<TInput> WithDamage(const std::vector<TInput>& files) {
  struct TEdit {
    const char* find;
    const char* with;  // in place of the rest of the line (after `find`), or of `find` alone when null
    bool wholeLine;
  };
  static const TEdit kEdits[] = {{"\nSIDE ", "1", false},     {"\nSX ", "1", false},         {"\nFLAGS ", "1", false},
                                 {"\nCOUNT ", "1", false},    {"\nAVC ", "3", true},         {"[SIDEDATA]", "[SIDEDATX]", false}};
  std::vector<TInput> inputs = files;
  for (const TInput& file : files) {
    inputs.push_back({file.name + " cut in half", file.bytes.substr(0, file.bytes.size() / 2)});
    for (const TEdit& edit : kEdits) {
      const std::string find = edit.find;
      const std::size_t at = file.bytes.find(find);
      if (at == std::string::npos) continue;
      std::string changed = file.bytes;
      if (find.back() != ' ') {
        changed.replace(at, find.size(), edit.with);
      } else if (edit.wholeLine) {
        const std::size_t from = at + find.size();
        changed.replace(from, changed.find('\n', from) - from, edit.with);
      } else {
        changed.insert(at + find.size(), edit.with);
      }
      inputs.push_back({file.name + " with " + find.substr(find.find_first_not_of('\n')) + "changed", changed});
    }
  }
  return inputs;
}

// The turn files the Duel's first half-turns send in the multiplayer mode.
const std::vector<TInput>& TurnFiles() {
  static const std::vector<TInput> inputs = [] {
    const std::string folder = testsupport::MakeTempDir("fuzz_duel_turns");
    THeadlessOptions options = DuelOptions();
    options.gameMode = GAME_MODE_VERSUS;
    options.sendTurns = folder;
    options.maxTurns = 3;
    Play(options);
    std::vector<TInput> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files.push_back({entry.path().filename().string(), testsupport::ReadFileBytes(entry.path().string())});
    std::sort(files.begin(), files.end(), [](const TInput& a, const TInput& b) { return a.name < b.name; });
    return WithDamage(files);
  }();
  return inputs;
}

// Saves of the Duel at its first half-turns, as a scenario and as a skirmish (whose map travels
// in the save).
const std::vector<TInput>& Saves() {
  static const std::vector<TInput> inputs = [] {
    const std::string folder = testsupport::MakeTempDir("fuzz_duel_saves");
    std::vector<TInput> files;
    for (int turn : {0, 2}) {
      for (bool skirmish : {false, true}) {
        THeadlessOptions options = DuelOptions();
        options.saveLoad.saveAtTurn = turn;
        options.saveLoad.saveFile = folder + "/save" + std::to_string(turn) + (skirmish ? "s" : "") + ".sav";
        options.saveLoad.continueTicks = 1;
        options.saveLoad.skirmish = skirmish;
        Play(options);
        files.push_back({fs::path(options.saveLoad.saveFile).filename().string(),
                         testsupport::ReadFileBytes(options.saveLoad.saveFile)});
      }
    }
    return WithDamage(files);
  }();
  return inputs;
}

using TRun = std::function<std::string(CFuzzDuel&, const std::uint8_t*, std::size_t)>;

// What an input did and, when it took the battle, the fingerprint of the battle it left.
std::string RunOutcome(CFuzzDuel& duel, const std::function<std::string()>& run) {
  const std::uint32_t takes = duel.Takes();
  const std::string what = run();
  return what + "\n" + (duel.Takes() != takes ? duel.Fingerprint() : std::string());
}

struct TTargetCase {
  const char* name;
  std::int32_t gameMode;
  EFuzzDuelStart start;
  TRun run;
  const std::vector<TInput>& (*inputs)();
};

const TTargetCase kTargets[] = {
    {"turn_file", GAME_MODE_VERSUS, EFuzzDuelStart::Battle, fuzzduel::RunTurnFile, TurnFiles},
    {"save_file", GAME_MODE_SINGLE, EFuzzDuelStart::Load, fuzzduel::RunSaveFile, Saves},
};

class FuzzDuelTest : public ::testing::TestWithParam<TTargetCase> {
 protected:
  static std::string Outcome(CFuzzDuel& duel, const TInput& input) {
    return RunOutcome(duel, [&] {
      return GetParam().run(duel, reinterpret_cast<const std::uint8_t*>(input.bytes.data()), input.bytes.size());
    });
  }
};

TEST_P(FuzzDuelTest, EveryInputMeetsTheBattleOfItsOwnProcess) {
  const std::vector<TInput>& inputs = GetParam().inputs();
  ASSERT_GE(inputs.size(), 8u);
  std::vector<std::string> alone;
  for (const TInput& input : inputs) {
    CFuzzDuel duel(DataRoot(), GetParam().gameMode, GetParam().start);
    alone.push_back(Outcome(duel, input));
  }
  // Forwards, backwards, and each one twice: every input follows others that changed the battle.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < inputs.size(); ++i) order.push_back(i);
  for (std::size_t i = inputs.size(); i-- > 0;) order.insert(order.end(), {i, i});
  CFuzzDuel duel(DataRoot(), GetParam().gameMode, GetParam().start);
  // The battle is put back, not set up again: one battle is set up on each map that an input
  // took (the scenario's, and the saves' skirmishes all carry the Duel's), however often the
  // inputs change between the two.
  bool took[2] = {};
  for (std::size_t i : order) {
    // Whatever ran between two inputs may have drawn from the shared generator.
    SetRandomSeed(0x9E3779B9u * static_cast<std::uint32_t>(i + 1));
    const std::uint32_t takes = duel.Takes();
    EXPECT_EQ(Outcome(duel, inputs[i]), alone[i]) << inputs[i].name;
    const int map = inputs[i].bytes.find("[SKIRMISH]") != std::string::npos ? 1 : 0;
    if (duel.Takes() != takes) took[map] = true;
  }
  EXPECT_EQ(duel.SetUps(), std::uint32_t{took[0]} + std::uint32_t{took[1]});
}

TEST_P(FuzzDuelTest, PutBackBattleHasTheStateOfItsSetUp) {
  CFuzzDuel duel(DataRoot(), GetParam().gameMode, GetParam().start);
  for (const TInput& input : GetParam().inputs()) {
    Outcome(duel, input);
    duel.Clean();
    EXPECT_EQ(duel.Fingerprint(), duel.SetUpFingerprint()) << "after " << input.name;
  }
}

// The save target parses each save once: the game's part reads it, then it is rewound for the
// battle's part. A save read to its last line (its binary lines in the sequential mode) and
// rewound must load as the same save parsed anew.
TEST(FuzzDuelRewind, SaveReadThroughAndRewoundLoadsAsParsedAnew) {
  CFuzzDuel duel(DataRoot(), GAME_MODE_SINGLE, EFuzzDuelStart::Load);
  auto readThrough = [](CParserChunk& chunk) {
    std::unique_ptr<char[]> tags;
    std::uint32_t count = 0;
    chunk.GetUnreadTags(tags, count);
    chunk.SetSequential(true);
    for (const char* tag = tags.get(); count-- > 0; tag += std::strlen(tag) + 1) chunk.HasTag(tag);
  };
  std::uint32_t rewound = 0;
  for (const TInput& input : Saves()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.bytes.data());
    const std::string fresh = RunOutcome(duel, [&] { return fuzzduel::RunSaveFile(duel, bytes, input.bytes.size()); });
    CParserFile file(bytes, input.bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (file.HasError()) continue;
    readThrough(*file.GetDefaultChunk());
    for (std::uint32_t i = 0; i < file.GetChunkCount(); ++i) readThrough(*file.GetChunk(static_cast<std::int32_t>(i)));
    ASSERT_TRUE(fuzzduel::Rewind(file)) << input.name;
    ++rewound;
    EXPECT_EQ(RunOutcome(duel, [&] { return fuzzduel::RunParsedSave(duel, file); }), fresh) << input.name;
  }
  EXPECT_GE(rewound, 8u);
}

// The targets' battle binds the slots it reads to the animations of the Duel's data (its
// CORE/ANIM folder) by name, frees the others, and is put back to its set-up afterwards.
TEST(FuzzDuelSlots, SlotsReadBackAreBoundToTheDuelsAnimationsByName) {
  CFuzzDuel duel(DataRoot(), GAME_MODE_SINGLE, EFuzzDuelStart::Battle);
  testsupport::ScopedWorkingFolder inData(DataRoot());
  CBattleDisplay& battle = duel.Take().Battle();
  ASSERT_TRUE(battle.Effects().PlayBattleAnim(10.0f, 10.0f, "explosion", -1, -1, 0, 0, -1, 0, 0));
  const std::int32_t explosion = battle.Effects().GetAnimSlot(0).anim;
  ASSERT_GE(explosion, 0);
  const char* names[] = {"NOSUCH", "smoke_screen"};
  for (std::uint32_t i = 0; i < 2; ++i) {
    ScreenState(battle).mAnimSlots[i + 1] = ScreenState(battle).mAnimSlots[0];
    std::snprintf(ScreenState(battle).mAnimSlots[i + 1].name, BATTLE_ANIM_NAME_SIZE, "%s", names[i]);
  }
  BattleState store;
  battle.StateStore().WriteBattleState(&store);
  for (TBattleAnimSlot& slot : ScreenState(battle).mAnimSlots) slot = TBattleAnimSlot();
  ASSERT_TRUE(battle.StateStore().ReadBattleState(&store, false));
  EXPECT_EQ(battle.Effects().GetAnimSlot(0).anim, explosion);
  EXPECT_FALSE(battle.Effects().GetAnimSlot(1).IsUsed());
  EXPECT_GE(battle.Effects().GetAnimSlot(2).anim, 0);
  EXPECT_NE(battle.Effects().GetAnimSlot(2).anim, explosion);
  duel.Refused();
  duel.Clean();
  EXPECT_EQ(duel.Fingerprint(), duel.SetUpFingerprint());
}

// Saves of more skirmish maps than the duel keeps battles for: the battles of the first maps
// met stay and are put back, the one set up last makes room for a new map, and every battle
// handed out is at its set-up whatever the battle taken before it did.
TEST(FuzzDuelMaps, TheFirstMapsKeepTheirBattlesAndTheLastPlaceGoesToTheNewest) {
  CFuzzDuel duel(DataRoot(), GAME_MODE_SINGLE, EFuzzDuelStart::Load);
  testsupport::ScopedWorkingFolder inData(DataRoot());
  const auto skirmish = std::find_if(Saves().begin(), Saves().end(), [](const TInput& input) { return input.name == "save0s.sav"; });
  ASSERT_NE(skirmish, Saves().end());
  std::string mapBytes;
  {
    // The map is cut from the save with no battle installed, as a target does it.
    duel.Clean();
    BattleContext* context = InstalledBattleContext();
    InstallBattleContext(nullptr);
    CParserFile file(skirmish->bytes.data(), skirmish->bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    std::string path, reason;
    const bool saved = SaveSkirmishMap(file, path, reason);
    InstallBattleContext(context);
    ASSERT_TRUE(saved) << reason;
    mapBytes = testsupport::ReadFileBytes(path);
    std::remove(path.c_str());
  }
  EXPECT_EQ(duel.SetUps(), 1u);
  // Six maps alike but for their bytes (blank lines at the end), so that each is a map of its own.
  const std::string folder = testsupport::MakeTempDir("fuzz_duel_maps");
  std::vector<std::string> maps;
  for (std::size_t blank = 0; blank < 6; ++blank) {
    maps.push_back(folder + "/map" + std::to_string(blank) + ".rkm");
    testsupport::WriteFileBytes(maps.back(), mapBytes + std::string(blank, '\n'));
  }
  struct TVisit {
    std::size_t map;
    std::uint32_t setUps;  // after the visit
  };
  // Four kept, the scenario's (readied above to cut the map) the first: the first two maps
  // stay, the others take the last place in turn.
  const TVisit visits[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {0, 6}, {1, 6},
                           {4, 6}, {2, 7}, {0, 7}, {2, 7}, {5, 8}, {1, 8}};
  for (const TVisit& visit : visits) {
    CBattleDisplay& battle = duel.Take(maps[visit.map]).Battle();
    EXPECT_EQ(duel.Fingerprint(), duel.SetUpFingerprint()) << "map " << visit.map;
    EXPECT_EQ(duel.SetUps(), visit.setUps) << "map " << visit.map;
    // The battle moves on, for the put-back to undo.
    for (int frame = 0; frame < 5; ++frame) battle.Update(true, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzDuelTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<TTargetCase>& info) { return std::string(info.param.name); });

}  // namespace
