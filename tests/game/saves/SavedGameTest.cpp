#include "game/GameFixture.h"
#include "support/ScopedEnv.h"

#include "battle/BattleDisplay.h"
#include "battle/save/SkirmishMapBlocks.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/campaign/CampaignEntry.h"
#include "game/saves/SavedGame.h"
#include "kernel/text/KernelString.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptInstance.h"
#include "shell/core/ProductConfig.h"
#include "world/content/TerrainTypes.h"
#include "world/units/SideArena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace gametest;

const char* kCampaignFile = "CARRYOVER TRUE\nVAR Gold\n[ONE]\n[TWO]\n[THREE]\n";

// A game over data/ whose Documents folder is a fresh folder of the test, with one campaign of
// the player's own in it.
class SavedGameTest : public GameFixture {
 protected:
  SavedGameTest() { UseDocuments("docs"); }

  void UseDocuments(const std::string& name) {
    documents = testsupport::MakeTempDir(name);
    env.reset();  // the earlier folder's scope puts back what was there before it
    env = std::make_unique<testsupport::ScopedEnv>("SALIENT_DOCUMENTS", documents.c_str());
    userFiles = documents + "/My Games/Salient";
    campaign = userFiles + "/CAMPAIGNS/Mine";
    testsupport::WriteFileBytes(campaign + "/CAMPAIGN.TXT", kCampaignFile);
  }

  std::string UserFile(const std::string& name) const { return userFiles + "/" + name; }

  std::u16string ErrorText() {
    CUIObject* text = UI().FindObject("ERRORTEXT");
    CKString out;
    if (text) text->GetText(out);
    return out.GetText();
  }

  // Starts a save held in text, as a save or turn body from elsewhere is.
  bool Start(const std::string& text, const char* scenario = nullptr) {
    CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
    return game->StartScenario(file, -1, scenario);
  }

  std::string documents;
  std::string userFiles;
  std::string campaign;
  std::unique_ptr<testsupport::ScopedEnv> env;
};

// A campaign game between scenarios: the second scenario is next, a variable is set, and the
// header carries a run number and a long name.
void SetUpCampaignGame(CGame& game, const std::string& folder) {
  ASSERT_NE(game.CreateCampaign(folder.c_str()), nullptr);
  game.SaveHeader().SetCampaign(folder.c_str());
  game.SaveHeader().autoNumber = 7;
  game.SaveHeader().isAuto = 1;
  game.SetCampaignProgress(1);
  int32_t* gold = game.GetCampaignObject()->FindVar("GOLD");
  for (int i = 0; i < 8; ++i) gold[i] = 100 + i;
}

TEST_F(SavedGameTest, SaveBetweenScenariosMatchesTheFixture) {
  Make();
  SetUpCampaignGame(*game, campaign);
  ASSERT_TRUE(game->SaveGameToFile("SAVES/3.LSF", u"Forty characters of a name, only 31 kept"));
  EXPECT_EQ(testsupport::ReadFileBytes(UserFile("SAVES/3.LSF")),
            testsupport::ReadFileBytes(testsupport::SourceDir() + "/tests/game/fixtures/BETWEEN.LSF"));
  EXPECT_EQ(std::u16string(game->SaveHeader().saveName), u"Forty characters of a name, onl");
}

TEST_F(SavedGameTest, SaveResumesOnAnotherMachinesDocumentsFolder) {
  Make();
  SetUpCampaignGame(*game, campaign);
  ASSERT_TRUE(game->SaveGameToFile("SAVES/3.LSF", u"Moved"));
  const std::string bytes = testsupport::ReadFileBytes(UserFile("SAVES/3.LSF"));

  UseDocuments("other-machine");
  testsupport::WriteFileBytes(UserFile("SAVES/3.LSF"), bytes);
  game->SetCampaignProgress(0);
  game->SaveHeader().Clear();
  ASSERT_TRUE(game->LoadSaveGame("SAVES/3.LSF"));

  const std::string moved = documents + "/MY GAMES/SALIENT/CAMPAIGNS/MINE";
  EXPECT_EQ(std::string(game->SaveHeader().campaign), moved);
  EXPECT_EQ(game->SaveHeader().autoNumber, 7);
  EXPECT_EQ(game->SaveHeader().isAuto, 0);  // never read back
  EXPECT_EQ(std::u16string(game->SaveHeader().saveName), u"Moved");
  ASSERT_NE(game->GetCampaignObject(), nullptr);
  EXPECT_EQ(std::string(game->GetCampaignObject()->GetFolder()), moved);
  EXPECT_EQ(game->GetCampaignObject()->FindVar("Gold")[7], 107);
  EXPECT_EQ(game->GetCampaignProgress(), 1);  // CARRYMISSION TWO
  EXPECT_EQ(game->GetGameType(), 0);

  // A full path into another machine's user folder is moved into this one's.
  const std::string config = "PRODUCT SALIENT\nSYSNAME Salient\n";
  ASSERT_TRUE(ProductConfig().ReadText(config.data(), static_cast<uint32_t>(config.size())));
  game->SaveHeader().Clear();
  const bool relocated = Start("CAMPAIGN C:\\Users\\Bob\\Documents\\My Games\\Salient\\Campaigns\\Mine\n");
  ProductConfig().Free();
  EXPECT_TRUE(relocated);
  EXPECT_EQ(std::string(game->SaveHeader().campaign), documents + "/My Games/Salient/CAMPAIGNS/MINE");
}

TEST_F(SavedGameTest, CarryMissionAndTypeWhenMissingOrUnknown) {
  Make();
  const std::string head = "SAVENAME \nAUTO 0\nCAMPAIGN " + campaign + "\n";
  struct TCase {
    std::string lines;
    int32_t progress;
  } cases[] = {
      {"TYPE 1\nCARRYMISSION three\n", 2},
      {"TYPE 1\n", 0},                       // no CARRYMISSION: the first scenario
      {"TYPE 1\nCARRYMISSION GONE\n", 0},    // a scenario the campaign lacks: a warning
  };
  for (const TCase& c : cases) {
    game->SetCampaignProgress(5);
    ASSERT_TRUE(Start(c.lines + head)) << c.lines;
    EXPECT_EQ(game->GetCampaignProgress(), c.progress) << c.lines;
    EXPECT_EQ(game->GetGameType(), 1);
  }
  ASSERT_TRUE(Start(head));
  EXPECT_EQ(game->GetGameType(), 0);  // no TYPE: single player
}

// Save and turn bodies come from other players: what they name must stay in our folders.
TEST_F(SavedGameTest, RefusesWhatItMayNotUseAndKeepsTheGame) {
  Make();
  SetUpCampaignGame(*game, campaign);
  game->SetGameType(0);
  const std::vector<std::string> refused = {
      "TYPE 0\n",                                            // no CAMPAIGN
      "TYPE 9\nCAMPAIGN CAMPAIGNS/SAMPLES\n",                 // no such game type
      "CAMPAIGN CAMPAIGNS/NOWHERE\n",                        // no such folder
      "CAMPAIGN ../CAMPAIGNS/SAMPLES\n",
      "CAMPAIGN CAMPAIGNS/../CAMPAIGNS/SAMPLES\n",
      "CAMPAIGN CAMPAIGNS/SAMPLES/SCENARIOS\n",
      "CAMPAIGN CORE\n",
      "CAMPAIGN /etc\n",
      "CAMPAIGN ::/../../etc\n",
      "CAMPAIGN \n",
      "CAMPAIGN ||SKIRMISH\n",                               // only a skirmish names the core data
      "CAMPAIGN CAMPAIGNS/SAMPLES\nCARRYMISSION ../X\n",
      "CAMPAIGN CAMPAIGNS/SAMPLES\n[BATTLE]\nSCE ../../X\n",
      "CAMPAIGN CAMPAIGNS/SAMPLES\n[BATTLE]\n",              // no scenario
  };
  for (const std::string& text : refused) {
    UI().SetObjectText("ERRORTEXT", u"");
    EXPECT_FALSE(Start(text)) << text;
    EXPECT_EQ(ErrorText(), u"This saved game could not be loaded.") << text;
  }
  // The game the refusals met is still there.
  EXPECT_EQ(std::string(game->SaveHeader().campaign), campaign);
  EXPECT_EQ(game->GetCampaignObject()->FindVar("Gold")[0], 100);
  EXPECT_EQ(game->GetCampaignProgress(), 1);

  // A broken value of the campaign's chunk is found once the campaign reads it.
  UI().SetObjectText("ERRORTEXT", u"");
  EXPECT_FALSE(Start("CAMPAIGN " + campaign + "\n[CAMPAIGN]\nC_S0000000\n"));
  EXPECT_EQ(ErrorText(), u"This saved game could not be loaded.");

  EXPECT_TRUE(IsSavedCampaignPathSafe("CAMPAIGNS/SAMPLES"));
  EXPECT_TRUE(IsSavedCampaignPathSafe("multiplayer/Some Map-2"));
  EXPECT_TRUE(IsSavedCampaignPathSafe((documents + "/MY GAMES/SALIENT/MULTIPLAYER/X").c_str()));
  EXPECT_FALSE(IsSavedCampaignPathSafe((documents + "/MY GAMES/SALIENT/SAVES/X").c_str()));
  EXPECT_FALSE(IsSavedCampaignPathSafe((documents + "/CAMPAIGNS/X").c_str()));
}

// A save refused only once the start has replaced the campaign (a bad value of its [CAMPAIGN]
// chunk, a battle that cannot be set up) brings back the campaign object the game had, as it
// was: its variables, carried units, script globals (INIT_CAMPAIGN does not run again) and
// strings, with the game's keys.
TEST_F(SavedGameTest, ARefusalAfterTheCampaignWasReplacedBringsTheOldOneBack) {
  testsupport::WriteFileBytes(campaign + "/CAMPAIGN.BSF",
                              "FUNCTION INIT_CAMPAIGN()\n{\nINT c\nc = GetGlobal(\"Runs\")\nc += 1\n"
                              "SetGlobal(\"Runs\", c)\nRETURN 0\n}\n");
  std::string table = "\xFF\xFE";
  for (char c : std::string("IDS_MINE,\"Mine\",\r\n")) table += std::string{c, '\0'};
  testsupport::WriteFileBytes(campaign + "/TEXT0.TXT", table);
  Make();
  SetUpCampaignGame(*game, campaign);
  game->SetGameType(0);
  CCampaign* before = game->GetCampaignObject();
  ASSERT_NE(before->GetScript(), nullptr);
  before->GetScript()->GetGlobals().SetGlobal("Kept", 42);
  before->GetCarriedSlot(1, 0, 0)[0] = 3;
  ASSERT_EQ(std::u16string(gStringStore->GetString("IDS_MINE")), u"Mine");
  game->SetBattleLoader([](const char*, const char*, int32_t) { return false; });
  for (const std::string& text : std::vector<std::string>{"TYPE 1\nCAMPAIGN CAMPAIGNS/SAMPLES\n[CAMPAIGN]\nC_S0000000\n",
                                  "TYPE 1\nCAMPAIGN " + campaign + "\n[CAMPAIGN]\nC_S0000000\n",
                                  "TYPE 1\nCAMPAIGN CAMPAIGNS/SAMPLES\n[BATTLE]\nSCE DUEL\n",
                                  "TYPE 1\nCAMPAIGN ||SKIRMISH\n[SKIRMISH]\n[BATTLE]\nSCE DUEL\n"}) {
    UI().SetObjectText("ERRORTEXT", u"");
    EXPECT_FALSE(Start(text)) << text;
    EXPECT_EQ(ErrorText(), u"This saved game could not be loaded.") << text;
    ASSERT_EQ(game->GetCampaignObject(), before) << text;
    EXPECT_EQ(GetCampaign(), before);
    ASSERT_NE(before->GetScript(), nullptr);
    EXPECT_EQ(game->GetBattleDisplay()->GetCampaignScript(), before->GetScript());
    EXPECT_EQ(before->GetScript()->GetGlobals().GetGlobal("Kept"), 42) << text;
    EXPECT_EQ(before->GetScript()->GetGlobals().GetGlobal("Runs"), 1) << text;
    EXPECT_EQ(before->FindVar("Gold")[7], 107);
    EXPECT_EQ(before->GetCarriedSlot(1, 0, 0)[0], 3);
    EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_MINE")), u"Mine");
    EXPECT_EQ(std::string(game->SaveHeader().campaign), campaign);
    EXPECT_EQ(game->SaveHeader().autoNumber, 7);
    EXPECT_EQ(game->GetCampaignProgress(), 1);
    EXPECT_EQ(game->GetGameType(), 0);
    EXPECT_FALSE(game->IsSkirmish());
  }
  // Accepted, the new campaign takes its place, strings and script id included.
  EXPECT_TRUE(Start("TYPE 1\nCAMPAIGN CAMPAIGNS/SAMPLES\n"));
  ASSERT_NE(game->GetCampaignObject(), nullptr);
  EXPECT_STREQ(game->GetCampaignObject()->GetFolder(), "CAMPAIGNS/SAMPLES");
  EXPECT_EQ(GetCampaign(), game->GetCampaignObject());
  EXPECT_EQ(std::u16string(gStringStore->GetString("IDS_MINE")), u"MISSING_IDS_MINE");
  EXPECT_EQ(game->GetGameType(), 1);
}

TEST_F(SavedGameTest, SaveWithABattleHandsItsSectionsToTheBattle) {
  Make();
  struct TAsked {
    std::string scenario;
    std::string mapPath;
    int32_t side = -2;
  } asked;
  const std::string text = "TYPE 0\nCAMPAIGN CAMPAIGNS/SAMPLES\n[BATTLE]\nSCE DUEL\n";
  EXPECT_FALSE(Start(text));  // no battle loader yet
  bool loads = false;
  game->SetBattleLoader([&](const char* scenario, const char* mapPath, int32_t side) {
    asked = TAsked{scenario, mapPath, side};
    return loads;
  });
  EXPECT_FALSE(Start(text));  // the loader could not set the battle up
  EXPECT_EQ(asked.scenario, "DUEL");
  EXPECT_EQ(asked.mapPath, "");
  EXPECT_EQ(asked.side, -1);
  loads = true;
  EXPECT_TRUE(Start(text, "OTHER"));
  EXPECT_EQ(asked.scenario, "OTHER");
}

// A skirmish save of the campaign path given: its [SKIRMISH] section packs its generated map,
// here the sample duel's.
std::string SkirmishSaveText(const std::string& campaign) {
  std::string text = "TYPE 0\nCAMPAIGN " + campaign + "\n[BATTLE]\nSCE SKIRMISH\n";
  const std::string map = testsupport::SourceDir() + "/data/CAMPAIGNS/SAMPLES/SCENARIOS/DUEL.RKM";
  std::FILE* in = std::fopen(map.c_str(), "rb");
  std::FILE* out = std::tmpfile();
  if (!in || !out || !WriteSkirmishBlocks(out, in, static_cast<uint32_t>(std::filesystem::file_size(map)))) {
    ADD_FAILURE() << "the skirmish blocks of " << map;
  }
  if (in) std::fclose(in);
  if (!out) return text;
  const long size = std::ftell(out);
  std::rewind(out);
  std::string blocks(static_cast<size_t>(size), '\0');
  blocks.resize(std::fread(blocks.data(), 1, blocks.size(), out));
  std::fclose(out);
  return text + blocks;
}

TEST_F(SavedGameTest, SkirmishSaveLeavesNoMapFileBehind) {
  Make();
  const std::string text = SkirmishSaveText("");
  // The map is checked against the squads of the data, as a campaign's set-up leaves them.
  LoadTerrainTypes("CAMPAIGNS/SAMPLES");
  new CSideArena("CAMPAIGNS/SAMPLES");  // the game deletes it
  bool mapThere = false;
  std::string mapPath;
  game->SetBattleLoader([&](const char*, const char* path, int32_t) {
    mapPath = path;
    mapThere = std::filesystem::exists(path);
    return true;
  });
  Start(text);
  EXPECT_TRUE(mapThere);
  EXPECT_EQ(mapPath, UserFile(SKIRMISH_MAP_FILE));
  EXPECT_FALSE(std::filesystem::exists(UserFile(SKIRMISH_MAP_FILE)));
  EXPECT_TRUE(game->IsSkirmish());
  EXPECT_EQ(game->GetCampaignObject(), nullptr);
}

// A program started afresh has no squads yet: the skirmish's data (the core's here) is set up
// before its map, which names them, is read.
TEST_F(SavedGameTest, ASkirmishSaveSetsUpTheDataItWasPlayedOnBeforeItsMap) {
  Make();
  delete gSideArena;
  ASSERT_EQ(gSideArena, nullptr);
  bool loaded = false;
  game->SetBattleLoader([&](const char*, const char*, int32_t) { return loaded = true; });
  Start(SkirmishSaveText("||SKIRMISH"));
  EXPECT_TRUE(loaded);
  ASSERT_NE(gSideArena, nullptr);
  EXPECT_GE(gSideArena->FindSquadTemplate("VR_RIFLES"), 0);
  EXPECT_STREQ(game->SaveHeader().campaign, "||SKIRMISH");
  EXPECT_TRUE(game->IsSkirmish());
}

TEST_F(SavedGameTest, WhatIsSavedWithoutACampaignAndWhenSavingFails) {
  Make();
  // A single-player game without a campaign has nothing to save; a skirmish is saved.
  EXPECT_FALSE(game->SaveGameToFile("SAVES/1.LSF", u"None")) << "nothing was written";
  EXPECT_FALSE(std::filesystem::exists(UserFile("SAVES/1.LSF")));
  game->SetSkirmish(true);
  ASSERT_TRUE(game->SaveGameToFile("SAVES/2.LSF", u"Skirmish"));
  const std::string skirmish = testsupport::ReadFileBytes(UserFile("SAVES/2.LSF"));
  EXPECT_NE(skirmish.find("\nCAMPAIGN \n\n[CAMPAIGN]\n"), std::string::npos) << skirmish;

  // A file in the way of the folder: the save fails, and the player is told.
  testsupport::WriteFileBytes(UserFile("BLOCKED"), "x");
  EXPECT_FALSE(game->SaveGameToFile("BLOCKED/4.LSF", u"Lost"));
  EXPECT_EQ(ErrorText(), u"The game could not be saved.");
}

TEST_F(SavedGameTest, TheBattleReadsTheCampaignThroughTheGameContext) {
  Make();
  CGameContext& context = game->GetBattleDisplay()->Game();
  EXPECT_EQ(context.GetMissionCount(), -1);
  EXPECT_STREQ(context.GetCampaignFolder(), "");
  EXPECT_EQ(context.FindCampaignVar("GOLD"), nullptr);
  SetUpCampaignGame(*game, campaign);
  EXPECT_EQ(context.GetMissionCount(), 3);
  EXPECT_STREQ(context.GetMissionName(2), "THREE");
  EXPECT_STREQ(context.GetMissionName(3), "");
  EXPECT_STREQ(context.GetCampaignFolder(), campaign.c_str());
  EXPECT_EQ(context.FindCampaignVar("gold"), game->GetCampaignObject()->FindVar("GOLD"));
  EXPECT_EQ(context.FindCampaignArray("$NONE"), nullptr);
  // Units carried into the current scenario (the second).
  EXPECT_EQ(context.GetCarryoverArea(1), game->GetCampaignObject()->GetCarriedSlot(1, 1, 0));
  EXPECT_EQ(context.GetCarryoverSlot(2, 0, 63), game->GetCampaignObject()->GetCarriedSlot(2, 0, 63));
  EXPECT_EQ(context.GetCarryoverSlot(3, 0, 0), nullptr);
  // The main menu lets the campaign go.
  game->ShowMainMenu();
  EXPECT_EQ(context.GetMissionCount(), -1);
  EXPECT_EQ(GetCampaign(), nullptr);
}

}  // namespace

TEST(CampaignEntryTest, TextFormsOfTheFourKinds) {
  struct Case {
    const char* text;
    bool parsed;
    std::uint32_t kind;
    const char* campaign;
    const char* scenario;
  };
  const Case cases[] = {
      {"Samples*duel", true, 0, "SAMPLES", "DUEL"},
      {"*mine*One", true, 1, "MINE", "ONE"},
      {"<AsterValley*Ridge", true, 2, "ASTERVALLEY", "RIDGE"},
      {">x*y*z", true, 3, "X", "Y*Z"},   // split at the first "*"
      {"no star", false, 0, "", ""},
      {"<", false, 2, "", ""},
  };
  for (const Case& c : cases) {
    TCampaignEntry entry;
    entry.kind = 9;
    EXPECT_EQ(ParseCampaignEntry(c.text, entry), c.parsed) << c.text;
    EXPECT_EQ(entry.kind, c.kind) << c.text;
    EXPECT_EQ(entry.campaign, c.campaign) << c.text;
    EXPECT_EQ(entry.scenario, c.scenario) << c.text;
    if (c.parsed) {
      TCampaignEntry again;
      ASSERT_TRUE(ParseCampaignEntry(FormatCampaignEntry(entry).c_str(), again));
      EXPECT_EQ(FormatCampaignEntry(again), FormatCampaignEntry(entry));
    }
  }
  EXPECT_EQ(FormatCampaignEntry(TCampaignEntry{4, "A", "B"}), "");
}

// A play-by-mail game starts from its campaign entry: new, or from the turn body the other
// player sent, which must be a game of the entry's campaign.
TEST_F(SavedGameTest, PlayByMailGamesStartFromTheirCampaignEntry) {
  Make();
  SetUpCampaignGame(*game, campaign);
  TCampaignEntry entry;
  const auto start = [&](const char* text, const std::string& body = {}) {
    UI().SetObjectText("ERRORTEXT", u"");
    return game->StartCampaignScenario(text, entry, body.empty() ? nullptr : body.data(), body.size(), 1, false);
  };
  for (const char* refused : {"../CAMPAIGNS*DUEL", "<SAMPLES*../../X", "<SAMPLES", "<SAMP/LES*DUEL", "<*DUEL"}) {
    EXPECT_FALSE(start(refused)) << refused;
    EXPECT_EQ(ErrorText(), u"This saved game could not be loaded.") << refused;
  }
  // The other player's copy of the campaign has a scenario this one lacks.
  EXPECT_FALSE(start("<SAMPLES*NOPE"));
  EXPECT_EQ(ErrorText(), u"This game's scenario is not in your copy of its campaign.");

  // A turn body of another campaign than the entry's, or a skirmish's, is refused.
  EXPECT_FALSE(start("<SAMPLES*DUEL", "TYPE 3\nCAMPAIGN CAMPAIGNS/ASTERVALLEY\n"));
  EXPECT_FALSE(start("<SAMPLES*DUEL", "TYPE 3\nCAMPAIGN ||SKIRMISH\n"));
  EXPECT_EQ(ErrorText(), u"This saved game could not be loaded.");
  EXPECT_TRUE(start("<SAMPLES*DUEL", "TYPE 3\nCAMPAIGN CAMPAIGNS/SAMPLES\n"));
  EXPECT_EQ(game->GetGameType(), 3);
  EXPECT_EQ(entry.campaign, "SAMPLES");

  // A new game: the scenario of the campaign folder its kind names, its options after "?".
  ASSERT_TRUE(start("<samples*duel?1=someone"));
  EXPECT_EQ(game->GetGameType(), 3);
  EXPECT_EQ(game->GetCampaignProgress(), game->GetCampaignObject()->FindScenario("DUEL"));
  EXPECT_STREQ(game->GetBattleDisplay()->GetScenarioName(), "DUEL");
  EXPECT_EQ(entry.kind, 2u);
  EXPECT_EQ(entry.scenario, "DUEL");
}
