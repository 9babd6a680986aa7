/*
 * Builds campaigns from small files in a temporary data folder and checks what they load, save and
 * run. The fixture supplies the folder, a script manager and a handler; a test writes its files
 * first, since the campaign reads them when it is created, and then asks the campaign, the log or
 * the script globals. Limits are tried twice, as game data and as a player's own folder, because
 * the same mistake is fatal in one and a warning in the other. The save tests also need a small
 * arena alive, as carried units are saved by template name.
 */
#include "support/Fatal.h"
#include "support/ScopedEnv.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"
#include "fuzz/FuzzWorld.h"

#include "data/ParserFile.h"
#include "game/campaign/Campaign.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The log from a mark on: warnings go only to the log file.
size_t gLogMark = 0;
// Remembers the log's present length in bytes; LoggedSomething searches from there on, so text
// logged before the mark can't match.
void MarkLog() { gLogMark = testsupport::ReadFileBytes(KernelGetLogPath()).size(); }
bool LoggedSomething(const std::string& fragment) {
  const std::string log = testsupport::ReadFileBytes(KernelGetLogPath());
  return log.size() >= gLogMark && log.find(fragment, gLogMark) != std::string::npos;
}

// A system handler with no built-ins: the campaign scripts here only use their own globals.
class CNoBuiltins final : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t, const int32_t*, int32_t, CScriptInstance*) override { return 0; }
  // No name is ever found here, and the scripts still reach GetGlobal and SetGlobal, so those two
  // don't depend on this handler.
  int32_t FindFunction(const char*, int32_t&, int32_t&) override { return -1; }
};

// Counts its own runs in the global "Runs"; "Mark" tells which of the two scripts ran.
std::string InitScript(int mark) {
  return "FUNCTION INIT_CAMPAIGN()\n{\nINT c\nc = GetGlobal(\"Runs\")\nc += 1\nSetGlobal(\"Runs\", c)\n"
         "SetGlobal(\"Mark\", " + std::to_string(mark) + ")\nRETURN 0\n}\n";
}

// The file a save's [CAMPAIGN] chunk becomes, and the chunk's lines.
std::string SaveText(const CCampaign& campaign) {
  // The position after writing is the text's length, so it must be taken before the rewind. The
  // text is then cut to what was really read, and closing the temporary file deletes it.
  std::FILE* file = std::tmpfile();
  campaign.WriteSave(file);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

class CampaignTest : public ::testing::Test {
 protected:
  CampaignTest() { MarkLog(); }

  std::unique_ptr<CCampaign> Make(const char* folder = "CAMPAIGNS/TEST") {
    // The host carries pointers to the fixture's members, so a campaign must be gone before the
    // fixture is. The tests keep it in a local variable, which ends with the test body.
    return CCampaign::Create(folder, TCampaignHost{&scripts, &handler});
  }

  testsupport::CTempDataFolder data;
  CScriptManager scripts;
  CNoBuiltins handler;
};

TEST_F(CampaignTest, LoadsFlagsScenariosAndVariablesOfTheCampaignFile) {
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT",
             "LOCKED TRUE\nCARRYOVER TRUE\nVAR Gold\nVAR $Visited\nVAR Fame\n"
             "[Bridge]\nTAG 4\n[ford]\n[Bridge]\nTAG 9\n");
  auto campaign = Make();
  ASSERT_TRUE(campaign);
  EXPECT_EQ(GetCampaign(), campaign.get());
  EXPECT_TRUE(campaign->IsLocked());
  EXPECT_TRUE(campaign->CarriesOver());
  ASSERT_EQ(campaign->GetScenarioCount(), 3u);
  // Names are kept in upper case, and a repeated name stays as an entry of its own, here 0 and 2,
  // each with its own tag.
  EXPECT_STREQ(campaign->GetScenarioName(0), "BRIDGE");
  EXPECT_STREQ(campaign->GetScenarioName(1), "FORD");
  EXPECT_EQ(campaign->GetScenarioTag(0), 4);
  // A scenario without a TAG line has tag 0.
  EXPECT_EQ(campaign->GetScenarioTag(1), 0);
  EXPECT_EQ(campaign->FindScenario("bridge"), 2);  // the last of that name
  EXPECT_EQ(campaign->FindScenario("MISSING"), -1);
  EXPECT_EQ(campaign->GetScenarioName(3), nullptr);

  EXPECT_EQ(campaign->GetVarCount(), 2u);
  EXPECT_EQ(campaign->GetArrayCount(), 1u);
  ASSERT_NE(campaign->FindVar("GOLD"), nullptr);
  // Each variable is a row of eight values starting at 0; index 7 is the last.
  EXPECT_EQ(campaign->FindVar("gold")[7], 0);
  EXPECT_NE(campaign->FindArray("$visited"), nullptr);
  // The $ decides the list when the file is read, and neither lookup searches the other's list.
  EXPECT_EQ(campaign->FindVar("$Visited"), nullptr);
  EXPECT_EQ(campaign->FindArray("Gold"), nullptr);

  campaign.reset();
  EXPECT_EQ(GetCampaign(), nullptr);
}

TEST_F(CampaignTest, WithoutScenarioChunksTheMapFilesAreTheScenarios) {
  // The extension matches in either case, and the names come out sorted, not in the order written
  // here.
  data.Write("CAMPAIGNS/TEST/SCENARIOS/river.rkm", "x");
  data.Write("CAMPAIGNS/TEST/SCENARIOS/Alpha.RKM", "x");
  data.Write("CAMPAIGNS/TEST/SCENARIOS/NOTES.TXT", "x");
  for (const char* file : {"", "VAR Gold\n"}) {  // no file, and a file without chunks
    if (file[0]) data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", file);
    auto campaign = Make();
    ASSERT_TRUE(campaign);
    ASSERT_EQ(campaign->GetScenarioCount(), 2u) << file;
    EXPECT_STREQ(campaign->GetScenarioName(0), "ALPHA");
    EXPECT_STREQ(campaign->GetScenarioName(1), "RIVER");
    EXPECT_EQ(campaign->GetScenarioTag(1), 0);
  }
}

TEST_F(CampaignTest, AFolderOfMoreThan32MapsKeepsTheFirst32) {
  // The names run from M100 to M133. Three digits in each make name order the same as number
  // order, so the 32 kept end at M131 and M132 is the first left out.
  for (int i = 0; i < 34; ++i) data.Write("CAMPAIGNS/TEST/SCENARIOS/M" + std::to_string(100 + i) + ".RKM", "x");
  auto campaign = Make();
  ASSERT_TRUE(campaign);
  EXPECT_EQ(campaign->GetScenarioCount(), 32u);
  EXPECT_STREQ(campaign->GetScenarioName(31), "M131");
  EXPECT_TRUE(LoggedSomething("M132.RKM and later ones are left out"));
}

std::string Chunks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "[S" + std::to_string(i) + "]\n";
  return text;
}

std::string Vars(int count, const char* prefix) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string("VAR ") + prefix + std::to_string(i) + "\n";
  return text;
}

struct TLimitCase {
  std::string file;
  std::string report;  // "" when it loads; the folder's CAMPAIGN.TXT stands for %s
};

// The limits of the campaign file: fatal for the game's data, a skipped campaign (with the same
// text as a warning) for the player's own.
TEST_F(CampaignTest, LimitsOfTheCampaignFile) {
  const std::string name30(30, 'N');
  // Most limits come in pairs, the last size that loads and the first that doesn't. The $ counts
  // towards an array's name: $ and 29 letters make 30, one over the 29 allowed.
  const std::vector<TLimitCase> cases = {
      {Chunks(32), ""},
      {Chunks(33), "Campaign file %s has too many scenarios - max is 32"},
      {"[" + std::string(31, 'A') + "]\n", ""},
      {"[" + std::string(32, 'A') + "]\n", "Scenario name " + std::string(32, 'A') + " is too long (max 31)"},
      {Vars(64, "V") + "[S]\n", ""},
      {Vars(65, "V") + "[S]\n", "Too many campaign vars in campaign file %s\nMax is 64"},
      {Vars(128, "$A") + "[S]\n", ""},
      {Vars(129, "$A") + "[S]\n", "Too many campaign arrays in campaign file %s\nMax is 128"},
      {"VAR " + std::string(29, 'V') + "\n[S]\n", ""},
      {"VAR " + name30 + "\n[S]\n", "Campaign var name is too long in %s\n" + name30 + "\nmax is 29"},
      {"VAR $" + std::string(29, 'A') + "\n[S]\n",
       "Campaign array name is too long in %s\n$" + std::string(29, 'A') + "\nmax is 29"},
      // A name that would not stand as one save key.
      {"VAR My Gold\n[S]\n", "Campaign var name is not one word in %s\nMy Gold"},
      {"VAR $A\tB\n[S]\n", "Campaign array name is not one word in %s\n$A\tB"},
      {"#VAR A://B\n[S]\n", "Campaign var name is not one word in %s\nA://B"},
  };
  const std::string documents = testsupport::MakeTempDir("campaign-docs");
  // Moves the Documents folder to a temporary one, so that userFolder counts as the player's own.
  testsupport::ScopedEnv docs("SALIENT_DOCUMENTS", documents.c_str());
  const std::string userFolder = documents + "/My Games/Salient/CAMPAIGNS/MINE";
  for (const TLimitCase& c : cases) {
    SCOPED_TRACE(c.report.empty() ? c.file.substr(0, 40) : c.report);
    data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", c.file);
    testsupport::WriteFileBytes(userFolder + "/CAMPAIGN.TXT", c.file);
    // Puts the path of the folder under test in place of %s; a report without %s, such as the one
    // on scenario names, stays as it is.
    auto expand = [&](const std::string& folder) {
      std::string text = c.report;
      const size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, folder + "/CAMPAIGN.TXT");
      return text;
    };
    if (c.report.empty()) {
      // Each campaign is a temporary that ends with its statement, so the two are never alive
      // together.
      EXPECT_TRUE(Make());
      EXPECT_TRUE(Make(userFolder.c_str()));
      continue;
    }
    EXPECT_FATAL(Make(), expand("CAMPAIGNS/TEST"));
    EXPECT_EQ(GetCampaign(), nullptr);
    // The report on scenario names is the same for both folders, so only a new mark ties the text
    // to the second Make.
    MarkLog();
    EXPECT_EQ(Make(userFolder.c_str()), nullptr);
    EXPECT_TRUE(LoggedSomething(expand(userFolder))) << expand(userFolder);
    EXPECT_EQ(GetCampaign(), nullptr);
  }
}

TEST_F(CampaignTest, BrokenPlayerCampaignFileIsSkippedNotFatal) {
  const std::string documents = testsupport::MakeTempDir("campaign-broken");
  testsupport::ScopedEnv docs("SALIENT_DOCUMENTS", documents.c_str());
  const std::string folder = documents + "/CAMPAIGNS/BROKEN";
  // A TAG without a value breaks the file itself, unlike the limits above, and still only costs
  // the player this one campaign.
  testsupport::WriteFileBytes(folder + "/CAMPAIGN.TXT", "[S]\nTAG\n");
  EXPECT_EQ(Make(folder.c_str()), nullptr);
  EXPECT_TRUE(LoggedSomething("is skipped"));
}

TEST_F(CampaignTest, SaveChunkRoundTripsVariablesArraysAndCarriedUnits) {
  const std::string root = testsupport::MakeTempDir("campaign-arena");
  // Kept in a variable to the end of the test, since both writing and reading turn templates into
  // names or back.
  auto arena = fuzzworld::MakeSmallSideArena(root);  // template 0 is RIFLES
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", "VAR Gold\nVAR $Seen\n[ONE]\n[TWO]\n");
  std::string text;
  {
    auto campaign = Make();
    ASSERT_TRUE(campaign);
    int32_t* gold = campaign->FindVar("GOLD");
    for (int i = 0; i < 8; ++i) gold[i] = i == 3 ? -7 : i * 10;
    int32_t* seen = campaign->FindArray("$SEEN");
    seen[0] = 0x01020304;
    seen[255] = -2;
    // A slot holds ten values: the template's index plus 1 (0 means empty), the two values saved
    // as C_S and C_M, then seven counters. So 1 stands for RIFLES, index 0.
    int32_t* plain = campaign->GetCarriedSlot(1, 1, 63);
    plain[0] = 1;
    plain[1] = int32_t(0x80000005u);
    plain[2] = 6;
    int32_t* counted = campaign->GetCarriedSlot(0, 0, 2);
    counted[0] = 1;
    counted[4] = -3;
    counted[9] = 12;
    text = SaveText(*campaign);
  }
  // A search from the back limited to position 0 asks whether the text starts with this.
  EXPECT_EQ(text.rfind("\n[CAMPAIGN]\nV_Gold  0 10 20 -7 40 50 60 70\nA_$Seen 0\nD_$Seen ", 0), 0u) << text;
  // The key's digits are scenario (2), side (2) and unit (3), and for C_C one more for the
  // counter. Slot value 4 is counter 1 and value 9 is counter 6, hence the endings 0021 and 0026.
  EXPECT_NE(text.find("C_N0000002 RIFLES\nC_S0000002 0\nC_M0000002 0\nC_C00000021 -3\nC_C00000026 12\n"),
            std::string::npos)
      << text;
  // All counters 0: only the name and the two values.
  const size_t plainAt = text.find("C_N0101063 RIFLES\nC_S0101063 2147483653\nC_M0101063 6\n");
  // C_S is written as unsigned, so 0x80000005 appears as 2147483653.
  ASSERT_NE(plainAt, std::string::npos) << text;
  EXPECT_EQ(text.find("C_C0101063"), std::string::npos);

  // In this mode a parse error is kept in the object, which is why HasError is asked before the
  // file is used.
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  ASSERT_FALSE(file.HasError()) << file.GetError();
  auto back = Make();
  back->ReadSave(file);
  const int32_t* gold = back->FindVar("Gold");
  EXPECT_EQ(std::vector<int32_t>(gold, gold + 8), (std::vector<int32_t>{0, 10, 20, -7, 40, 50, 60, 70}));
  EXPECT_EQ(back->FindArray("$Seen")[0], 0x01020304);
  EXPECT_EQ(back->FindArray("$Seen")[255], -2);
  EXPECT_EQ(back->FindArray("$Seen")[1], 0);
  const int32_t* plain = back->GetCarriedSlot(1, 1, 63);
  EXPECT_EQ(std::vector<int32_t>(plain, plain + 10), (std::vector<int32_t>{1, int32_t(0x80000005u), 6, 0, 0, 0, 0, 0, 0, 0}));
  const int32_t* counted = back->GetCarriedSlot(0, 0, 2);
  EXPECT_EQ(std::vector<int32_t>(counted, counted + 10), (std::vector<int32_t>{1, 0, 0, 0, -3, 0, 0, 0, 0, 12}));
  // Saving the loaded campaign again must give the same text, which also covers values not
  // compared one by one above.
  EXPECT_EQ(SaveText(*back), text);
}

TEST_F(CampaignTest, OutOfDateSaveLinesWarnOrAreSkipped) {
  const std::string root = testsupport::MakeTempDir("campaign-arena-old");
  auto arena = fuzzworld::MakeSmallSideArena(root);
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", "VAR Gold\n[ONE]\n");
  auto campaign = Make();
  // V_GOLD brings one value instead of eight; the rest stay 0. The C_ lines go from keys out of
  // range to one that is valid but names a template the arena lacks.
  const std::string text =
      "[CAMPAIGN]\nV_SILVER  1 2 3 4 5 6 7 8\nA_$GONE 0\nD_$GONE 1\nV_GOLD  9\n"
      "C_N3200000 RIFLES\nC_N0002000 RIFLES\nC_N0000064 RIFLES\nC_C00000017 5\nC_NXX00000 RIFLES\n"
      "C_N0000001 TANKS\nC_S0000001 4\nOTHER 3\n";
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  campaign->ReadSave(file);
  EXPECT_TRUE(LoggedSomething("Unknown campaign var in load.  Out of date save?\nV_SILVER"));
  EXPECT_TRUE(LoggedSomething("Unknown campaign array in load.  Out of date save?\nA_$GONE"));
  EXPECT_EQ(campaign->FindVar("GOLD")[0], 9);
  EXPECT_EQ(campaign->FindVar("GOLD")[1], 0);
  // Out of range: scenario 32, side 2, unit 64, counter 7, and a key without digits.
  for (int s = 0; s < 32; ++s)
    for (int side = 0; side < 2; ++side)
      for (int u = 0; u < 64; ++u) {
        // Unit 1 of side 0 in scenario 0 is the slot the last valid lines write to, so it is
        // checked on its own below.
        if (s == 0 && side == 0 && u == 1) continue;
        for (int v = 0; v < 10; ++v) ASSERT_EQ(campaign->GetCarriedSlot(s, side, u)[v], 0) << s << side << u;
      }
  // A template the arena lacks reads as an empty slot; the values still arrive.
  EXPECT_EQ(campaign->GetCarriedSlot(0, 0, 1)[0], 0);
  EXPECT_EQ(campaign->GetCarriedSlot(0, 0, 1)[1], 4);
  EXPECT_EQ(campaign->GetCarriedSlot(32, 0, 0), nullptr);
}

TEST_F(CampaignTest, CarriedUnitOfAnUnknownTemplateIsFatalOnWrite) {
  const std::string root = testsupport::MakeTempDir("campaign-arena-bad");
  auto arena = fuzzworld::MakeSmallSideArena(root);
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", "[ONE]\n");
  auto campaign = Make();
  // Stored as index plus 1, the 2 means template 1, while the arena has just template 0.
  campaign->GetCarriedSlot(0, 1, 0)[0] = 2;  // one template only
  EXPECT_FATAL(SaveText(*campaign), "squadIndex < mNumSquadTemplates");
}

TEST_F(CampaignTest, ScriptRunsInitOnceAndFallsBackToTheCoreScript) {
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", "[ONE]\n");
  data.Write("CORE/CAMPAIGN.BSF", InitScript(2));
  {
    auto core = Make();
    ASSERT_NE(core->GetScript(), nullptr);
    EXPECT_EQ(core->GetScript()->GetId(), CAMPAIGN_SCRIPT_ID);
    // Mark 2 comes from the core script, the only one present so far.
    EXPECT_EQ(scripts.GetScriptGlobal("CAMPAIGN", "Mark"), 2);
    EXPECT_EQ(scripts.GetScriptGlobal("CAMPAIGN", "Runs"), 1);
  }
  EXPECT_EQ(scripts.GetInstanceCount(), 0u);  // the campaign took its instance with it

  data.Write("CAMPAIGNS/TEST/CAMPAIGN.BSF", InitScript(1));
  {
    auto own = Make();
    ASSERT_NE(own->GetScript(), nullptr);
    EXPECT_EQ(scripts.GetInstanceCount(), 1u);
    // The core file is still there, so Mark 1 shows that the campaign's own script goes first.
    EXPECT_EQ(scripts.GetScriptGlobal("CAMPAIGN", "Mark"), 1);
    // The same script manager serves both campaigns, yet the count is 1 again and not 2: the
    // globals start afresh with each campaign.
    EXPECT_EQ(scripts.GetScriptGlobal("CAMPAIGN", "Runs"), 1);
  }

}

TEST_F(CampaignTest, WithoutEitherScriptNoneRuns) {
  data.Write("CAMPAIGNS/TEST/CAMPAIGN.TXT", "[ONE]\n");
  auto none = Make();
  // A campaign without a script is still a valid one; callers get a null script from it.
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetScript(), nullptr);
  EXPECT_EQ(scripts.GetInstanceCount(), 0u);
}

}  // namespace
