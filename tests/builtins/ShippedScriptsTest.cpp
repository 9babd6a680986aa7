// The game's own content: every script in data/ compiles against the real built-in table,
// keeps the hook contract the battle relies on, and every scenario of data/ loads with its
// script.
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "world/WorldFixtures.h"

#include "builtins/BattleScriptHandler.h"
#include "platform/os/OsDialogs.h"
#include "script/CScript.h"
#include "tools/maps/SampleMap.h"
#include "tools/maps/WorldData.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Absolute, since the tests run inside it.
std::string DataRoot() {
  static const std::string root = fs::absolute(testsupport::SourceDir() + "/data").lexically_normal().string();
  return root;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Every file under data/ with the extension, as paths relative to data/, sorted.
std::vector<std::string> DataFiles(const std::string& extension) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(DataRoot())) {
    if (entry.is_regular_file() && Upper(entry.path().extension().string()) == extension)
      found.push_back(fs::relative(entry.path(), DataRoot()).generic_string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The questions a compile error box asked; each is answered No.
std::vector<std::string> gAsked;
int RecordBox(const char* text, const char*, unsigned) {
  gAsked.emplace_back(text);
  return OS_IDNO;
}

// A script's own text with its INCLUDEd files spliced in, read from data/.
std::string ExpandedText(const std::string& path) {
  std::string text = testsupport::ReadFileBytes(DataRoot() + "/" + path);
  std::string out;
  std::regex include(R"re(^\s*INCLUDE\s+"([^"]+)")re", std::regex::icase);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::smatch m;
    if (std::regex_search(line, m, include)) {
      std::string beside = (fs::path(path).parent_path() / m[1].str()).generic_string();
      std::string shared = "DATA/BATTLE/SCRIPTS/" + m[1].str();
      out += fs::exists(DataRoot() + "/" + beside) ? ExpandedText(beside) : ExpandedText(shared);
    } else {
      out += line + "\n";
    }
    start = end + 1;
  }
  return out;
}

// FUNCTION name (upper-cased) -> its parameter names (upper-cased).
std::map<std::string, std::vector<std::string>> Functions(const std::string& text) {
  std::map<std::string, std::vector<std::string>> functions;
  std::regex header(R"(^\s*FUNCTION\s+(\w+)\s*\(([^)]*)\))", std::regex::icase | std::regex::multiline);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), header); it != std::sregex_iterator(); ++it) {
    std::vector<std::string> params;
    std::regex word(R"(\w+)");
    std::string list = (*it)[2].str();
    for (auto p = std::sregex_iterator(list.begin(), list.end(), word); p != std::sregex_iterator(); ++p)
      params.push_back(Upper(p->str()));
    functions[Upper((*it)[1].str())] = params;
  }
  return functions;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

class ShippedScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAsked.clear();
    OsSetMessageBoxBackend(&RecordBox);
  }
  void TearDown() override { OsSetMessageBoxBackend(nullptr); }

  testsupport::ScopedWorkingFolder folder{DataRoot()};
  CBattleScriptHandler handler{"DATA/BUILTINS.TXT"};
};

// Every top script compiles against the game's built-in table (names in their exact case,
// argument counts in range) with its includes, with no error box; a shared file is compiled
// inside every script that includes it, and none is left unused.
TEST_F(ShippedScriptsTest, EveryScriptCompilesAgainstTheBuiltinTable) {
  std::vector<std::string> scripts = DataFiles(".BSF");
  ASSERT_GE(scripts.size(), 9u);
  std::set<std::string> included;
  std::regex include(R"re(^\s*INCLUDE\s+"([^"]+)")re", std::regex::icase | std::regex::multiline);
  for (const std::string& path : scripts) {
    std::string text = testsupport::ReadFileBytes(DataRoot() + "/" + path);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it)
      included.insert(Upper((*it)[1].str()));
  }
  int compiled = 0;
  for (const std::string& path : scripts) {
    if (included.count(Upper(fs::path(path).filename().string()))) continue;
    std::unique_ptr<CCScript> script;
    try {
      script = CCScript::Load(path.c_str(), &handler, nullptr, nullptr, nullptr);
    } catch (const KernelFatalException& e) {
      ADD_FAILURE() << path << ": " << e.what();
    }
    EXPECT_TRUE(script) << path;
    ++compiled;
  }
  EXPECT_GE(compiled, 5);
  for (const std::string& name : included)
    EXPECT_TRUE(fs::exists(DataRoot() + "/DATA/BATTLE/SCRIPTS/" + name)) << name;
  EXPECT_TRUE(gAsked.empty()) << gAsked.front();
}

// The contract the battle calls the scripts by: a unit script has STARTTURN; every UNIT_,
// TILE_ and ALL_ order has its CHECK_ and UIBUTTON_, a reaction only for UNIT_ and ALL_ orders;
// orders, checks and reactions take ME, TILEX, TILEY, UNIT, REACTION in that order (the checks
// of the computer's own AIO_ orders their orders' parameters);
// GetHeadImage has exactly three parameters; shared files hold only R_ helpers and hooks.
TEST_F(ShippedScriptsTest, ScriptsKeepTheHookContract) {
  const std::vector<std::string> orderParams = {"ME", "TILEX", "TILEY", "UNIT", "REACTION"};
  auto unit = Functions(ExpandedText("DATA/BATTLE/SCRIPTS/$DEFAULT.BSF"));
  EXPECT_TRUE(unit.count("STARTTURN"));
  EXPECT_EQ(unit["STARTTURN"], std::vector<std::string>{"ME"});
  std::set<std::string> orders;
  for (const auto& [name, params] : unit) {
    bool order = StartsWith(name, "UNIT_") || StartsWith(name, "TILE_") || StartsWith(name, "ALL_");
    if (order) {
      orders.insert(name);
      EXPECT_TRUE(unit.count("CHECK_" + name)) << name;
      EXPECT_TRUE(unit.count("UIBUTTON_" + name)) << name;
    }
    bool companion = StartsWith(name, "CHECK_") || StartsWith(name, "REACT_") || StartsWith(name, "DEPLOYCHECK_");
    // The computer's own orders have no button: their checks take their orders' parameters.
    if (StartsWith(name, "CHECK_AIO_")) {
      const auto ordered = unit.find(name.substr(6));
      ASSERT_NE(ordered, unit.end()) << name;
      EXPECT_EQ(params, ordered->second) << name;
      continue;
    }
    if (order || companion) {
      ASSERT_LE(params.size(), orderParams.size()) << name;
      EXPECT_TRUE(std::equal(params.begin(), params.end(), orderParams.begin())) << name;
    }
    if (StartsWith(name, "REACT_")) {
      std::string reacting = name.substr(6);
      EXPECT_TRUE(StartsWith(reacting, "UNIT_") || StartsWith(reacting, "ALL_")) << name;
      EXPECT_TRUE(unit.count(reacting)) << name;
    }
  }
  const std::set<std::string> expected = {"TILE_MOVE",  "TILE_REVERSE", "ALL_FACE",    "UNIT_FIRE",   "ALL_BOMBARD",
                                          "ALL_SMOKE",  "UNIT_ASSAULT", "UNIT_RALLY",  "UNIT_LOAD",   "TILE_UNLOAD",
                                          "ALL_HUNKER", "ALL_AMBUSH"};
  EXPECT_EQ(orders, expected);
  EXPECT_TRUE(unit.count("REACT_UNIT_FIRE"));
  EXPECT_TRUE(unit.count("AIO_MOVE"));

  auto helpers = Functions(ExpandedText("DATA/BATTLE/SCRIPTS/HELPERS.BSF"));
  ASSERT_TRUE(helpers.count("GETHEADIMAGE"));
  EXPECT_EQ(helpers["GETHEADIMAGE"].size(), 3u);
  EXPECT_TRUE(helpers.count("MOUSE_CLICK_HANDLER"));

  // Shared files: helpers start with R_ so that the battle never takes one for a hook.
  for (const char* shared : {"R_COMMON.BSF", "R_FIRE.BSF", "R_MORALE.BSF"}) {
    for (const auto& [name, params] : Functions(ExpandedText(std::string("DATA/BATTLE/SCRIPTS/") + shared)))
      EXPECT_TRUE(StartsWith(name, "R_")) << shared << ": " << name;
  }
}

// The computer opponent: only AI_ hooks and R_ helpers (a name the battle scans for, such as
// UNIT_ or STARTTURN, would be taken for a hook of another kind), and no call of a random
// built-in anywhere in its text or its includes: it must never move the synchronised seed.
TEST_F(ShippedScriptsTest, TheComputerOpponentHasOnlyItsHooksAndDrawsNothing) {
  const std::string text = ExpandedText("CORE/AI/AI.BSF");
  auto functions = Functions(text);
  for (const char* hook : {"AI_REBUILD", "AI_TEAM", "AI_BUILD_LIST", "AI_UNIT"}) EXPECT_TRUE(functions.count(hook)) << hook;
  for (const auto& [name, params] : functions)
    EXPECT_TRUE(StartsWith(name, "AI_") || StartsWith(name, "R_")) << name;
  std::regex random(R"(\b(Rand|GetAttribRand|FindRandomSquad)\s*\()");
  const std::string code = std::regex_replace(text, std::regex("//[^\n]*"), "");
  std::smatch m;
  EXPECT_FALSE(std::regex_search(code, m, random)) << m.str();
}

// Every scenario map of data/ loads with the world's data, has both sides' units inside the
// playable area and a scenario script beside it that declares objectives and decides a winner.
TEST_F(ShippedScriptsTest, EveryScenarioLoadsWithItsScript) {
  worldtest::ScopedTweak step{TWEAK_HEIGHT_STEP, 10};
  CWorldData world;
  std::vector<std::string> maps = DataFiles(".RKM");
  ASSERT_GE(maps.size(), 2u);
  std::map<std::string, std::int32_t> sizes;
  for (const std::string& path : maps) {
    worldtest::FakeMapHost host;
    host.campaign = fs::path(path).parent_path().parent_path().generic_string();
    host.scenario = fs::path(path).filename().string();
    CBattleMap map(path.c_str(), nullptr);
    sizes[fs::path(path).stem().string()] = map.GetWidth() - 2 * MAP_BORDER;
    std::string script = path.substr(0, path.size() - 3) + "BSF";
    ASSERT_TRUE(fs::exists(script)) << script;
    auto functions = Functions(ExpandedText(script));
    // A skirmish's map is made by its builder, forces and all, after PRESTARTBATTLE: the
    // content tests check what it builds.
    const bool built = functions.count("RANDOMMAP_BUILD") > 0;
    for (std::uint32_t side = 0; side < 2; ++side) {
      if (!built) {
        EXPECT_GT(map.mPlacementCount[side], 0u) << path << " side " << side;
      }
      for (std::uint32_t i = 0; i < map.mPlacementCount[side]; ++i) {
        const MapUnitPlacement& p = map.mPlacements[side][i];
        EXPECT_TRUE(map.IsPlayable(p.x, p.y)) << path << " " << p.x << "," << p.y;
      }
    }
    for (const char* hook : {"PRESTARTBATTLE", "SETUP_OBJECTIVES", "WIN_SCENARIO_CALLBACK", "SCORE_BATTLE_CALLBACK",
                             "BRIEFING_CALLBACK"}) {
      if (!built || std::string(hook) != "PRESTARTBATTLE") {
        EXPECT_TRUE(functions.count(hook)) << script << ": " << hook;
      }
    }
    int achievements = 0;
    for (const auto& [name, params] : functions) achievements += StartsWith(name, "ACHIEVEMENT_") ? 1 : 0;
    EXPECT_GE(achievements, 1) << script;
    EXPECT_LE(achievements, 5) << script;
  }
  EXPECT_EQ(sizes["CROSSING"], SAMPLE_MAP_PLAY_SIZE);
  EXPECT_EQ(sizes["DUEL"], DUEL_MAP_PLAY_SIZE);
  EXPECT_FALSE(fs::exists("CAMPAIGNS/SAMPLES/CAMPAIGN.TXT"));
}

}  // namespace
