// The skirmish set-up as a challenge's JSON keys: what is written in the short and the full
// form, and what is read back from another player's text, checked and clamped.
#include "game/skirmish/SkirmishFixture.h"
#include "support/FakeSkirmishLobby.h"

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skirmishtest {
namespace {

// Answers the sizes and preset it is given (turn limit 0: kept) and counts its calls.
constexpr const char* kEchoSize =
    "FUNCTION RandomMap_MapSize(PRESET, WIDTH, HEIGHT)\n{\n"
    "SetGlobal(\"SIZECALLS\", GetGlobal(\"SIZECALLS\") + 1)\nSetGlobal(\"WIDTH\", WIDTH)\nSetGlobal(\"HEIGHT\", HEIGHT)\n"
    "SetArray(0, WIDTH)\nSetArray(1, HEIGHT)\nSetArray(2, PRESET)\nSetArray(3, 0)\nRETURN 0\n}\n";

// True when the text yields an integer skType. On false the set-up isn't left as it was: it is
// back at the defaults, with mMapType -1 as the mark of a failed read.
bool Read(CSkirmishInfo& info, const std::string& text) { return info.ReadSettingsText(text.data(), text.size()); }

// The army list isn't kept per set-up: one loaded through info also resolves names for a second
// CSkirmishInfo and for the static ReadGameSummary.
class SkirmishSettingsKeysTest : public SkirmishFixture {
 protected:
  void SetUp() override {
    // The list has to be written before it is loaded. Its order fixes the indices the tests
    // expect: NORTH is army 0, SOUTH is army 1, and a campaign's own armies count on from 2.
    Write(SKIRMISH_CORE_ARMY_LIST, "[NORTH]\n[SOUTH]\nSIDE BRAVO\n");
    info.LoadArmyList(nullptr, false);
  }
  // The set-up with a value other than its default in every field the keys carry.
  void Change(CSkirmishInfo& s) {
    s.mMapType = 17;
    // A preset other than 99 means the size travels as skMSz. With 99 the width and height are
    // written in its place.
    s.mMapSizePreset = 4;
    std::snprintf(s.mStyleName, sizeof s.mStyleName, "%s", "WINTER");
    s.mOpenness = 33;
    s.mFortification = 44;
    s.mDamage = 55;
    s.mCustomOption = 3;
    s.mScenarioType = 6;
    s.mForceSizePreset = 1;
    // Base and extra points differ here on purpose: they go out as one sum, 600 + 50 = 650 in
    // skP0, so a reader gets the total and no extra points.
    s.mPoints[0] = 600;
    s.mExtraPoints[0] = 50;
    s.mPoints[1] = 700;
    s.mExtraPoints[1] = 0;
    // Dates count months, year * 12 + month: 43 * 12 + 2 = 518. The year lies within 41 to 45, so
    // reading it back doesn't clamp it.
    s.mDate = 43 * 12 + 2;
    s.mTurnLimit = 25;
    s.mReinforcements = 1;
    s.mForceSelection = 0;
    s.mSwapSides = 1;
    std::snprintf(s.mCampaignEntry, sizeof s.mCampaignEntry, "%s", "ASTERVALLEY");
    s.mCampaignKind = 1;
    // The armies are crossed against the list's order, so side 0 has SOUTH and side 1 NORTH. A
    // mix-up of the two keys would show.
    s.mArmy[0] = 1;
    s.mArmy[1] = 0;
  }
};

TEST_F(SkirmishSettingsKeysTest, TheShortFormLeavesOutTheFullFormsKeysAndSizesFollowThePreset) {
  Change(info);
  Json::Value brief;
  ASSERT_TRUE(info.WriteSettings(brief, false));
  const std::vector<std::string> always = {"skType", "skMSz", "skSt",  "skOpen", "skScen", "skFSz", "skDate",
                                           "skTLim", "skRein", "skFSel", "skSwap", "skCTyp", "skA0",  "skA1"};
  // The equal count together with the membership checks makes this an exact match: one key too
  // many fails here, one missing fails in the loop as well.
  EXPECT_EQ(brief.getMemberNames().size(), always.size());
  for (const std::string& key : always) EXPECT_TRUE(brief.isMember(key)) << key;
  EXPECT_TRUE(brief["skType"].isInt());
  EXPECT_TRUE(brief["skTLim"].isUInt());
  // The field holds the integer 1 but is written as true. isBool accepts no number, so this pins
  // the JSON type.
  EXPECT_TRUE(brief["skRein"].isBool());
  // Armies travel by name, not by index, because the reader looks them up again in its own lists:
  // index 1 becomes SOUTH.
  EXPECT_EQ(brief["skA0"].asString(), "SOUTH");

  Json::Value full;
  // 99 stands for a custom size, which no preset describes. The full form then has to carry skW
  // and skH, and skMSz is left out.
  info.mMapSizePreset = 99;
  info.mWidth = 40;
  info.mHeight = 50;
  info.WriteSettings(full, true);
  for (const char* key : {"skFort", "skDmg", "skCust", "skP0", "skP1", "skCamp", "skW", "skH"})
    EXPECT_TRUE(full.isMember(key)) << key;
  EXPECT_FALSE(full.isMember("skMSz"));
  EXPECT_EQ(full["skP0"].asInt(), 650);
  EXPECT_EQ(full["skW"].asUInt(), 40u);
  EXPECT_EQ(full["skCamp"].asString(), "ASTERVALLEY");

  // Armies are written only when both are set.
  info.mArmy[1] = -1;
  // A fresh value is needed: full already holds skA0 and skA1 from the call before, so their
  // absence could not be seen there. Army 0 is still set, yet its key is left out too.
  Json::Value one;
  info.WriteSettings(one, true);
  EXPECT_FALSE(one.isMember("skA0"));
  EXPECT_FALSE(one.isMember("skA1"));
}

TEST_F(SkirmishSettingsKeysTest, TheFullFormReadsBackIntoTheSameSetUp) {
  Change(info);
  Json::Value object;
  info.WriteSettings(object, true);
  // Compact, as a challenge carries it: one line.
  Json::StreamWriterBuilder compact;
  // With the default indentation the writer breaks lines after the opening brace, and the reader
  // stops at the first line feed, so it would see an unfinished object and fail.
  compact["indentation"] = "";
  const std::string text = Json::writeString(compact, object);

  // A second set-up starts without any of the values from Change, so whatever matches below must
  // have come through the text.
  CSkirmishInfo copy;
  ASSERT_TRUE(Read(copy, text));
  EXPECT_EQ(copy.mMapType, 17);
  EXPECT_EQ(copy.mMapSizePreset, 4);
  EXPECT_STREQ(copy.mStyleName, "WINTER");
  EXPECT_EQ(copy.mOpenness, 33);
  EXPECT_EQ(copy.mFortification, 44);
  EXPECT_EQ(copy.mDamage, 55);
  EXPECT_EQ(copy.mCustomOption, 3);
  EXPECT_EQ(copy.mScenarioType, 6);
  EXPECT_EQ(copy.mForceSizePreset, 1);
  // The total comes back in the points alone, 650 and 0 rather than 600 and 50. The sum survives
  // the trip, the split does not.
  EXPECT_EQ(copy.mPoints[0], 650);
  EXPECT_EQ(copy.mExtraPoints[0], 0);
  EXPECT_EQ(copy.mPoints[1], 700);
  EXPECT_EQ(copy.mDate, 43 * 12 + 2);
  EXPECT_EQ(copy.mTurnLimit, 25);
  EXPECT_EQ(copy.mReinforcements, 1);
  EXPECT_EQ(copy.mForceSelection, 0);
  EXPECT_EQ(copy.mSwapSides, 1);
  EXPECT_STREQ(copy.mCampaignEntry, "ASTERVALLEY");
  EXPECT_EQ(copy.mCampaignKind, 1);
  EXPECT_EQ(copy.mArmy[0], 1);
  EXPECT_EQ(copy.mArmy[1], 0);
}

TEST_F(SkirmishSettingsKeysTest, WithoutAnIntegerTypeTheSetUpIsTheDefaultsWithMapTypeMinusOne) {
  // The type must be written as an integer: 3.0 is refused although its value is whole, and so are
  // the string and the boolean. Text after a complete object also fails the whole read.
  for (const char* text : {"{}", "{\"skType\":\"3\"}", "{\"skType\":3.0}", "{\"skType\":true}", "[3]", "3",
                           "{\"skType\":", "", "{\"skType\":3} trailing"}) {
    SCOPED_TRACE(text);
    // Every round starts from changed values. Otherwise the defaults left by the round before
    // would satisfy the checks even if a failed read reset nothing.
    Change(info);
    EXPECT_FALSE(Read(info, text));
    // A successful read can't give -1, since a negative type is raised to 0, so the value tells
    // failure apart from any real map type.
    EXPECT_EQ(info.mMapType, -1);
    EXPECT_EQ(info.mMapSizePreset, 2);
    EXPECT_EQ(info.mFortification, 50);
    EXPECT_EQ(info.mArmy[0], -1);
    EXPECT_STREQ(info.mCampaignEntry, SKIRMISH_CORE_CAMPAIGN);
  }
  // Only the text before the first line feed is read: a challenge goes on after it.
  EXPECT_TRUE(Read(info, "{\"skType\":4}\n?0=PLAYER"));
  EXPECT_EQ(info.mMapType, 4);
  // Here the line feed falls inside the object: the text read ends at the colon, and the 4 on the
  // next line is never reached.
  EXPECT_FALSE(Read(info, "{\"skType\":\n4}"));
}

TEST_F(SkirmishSettingsKeysTest, WhatAPeerSendsIsClampedToItsRange) {
  using Field = std::function<std::int32_t(const CSkirmishInfo&)>;
  const Field type = [](const CSkirmishInfo& s) { return s.mMapType; };
  const Field preset = [](const CSkirmishInfo& s) { return s.mMapSizePreset; };
  const Field width = [](const CSkirmishInfo& s) { return s.mWidth; };
  const Field height = [](const CSkirmishInfo& s) { return s.mHeight; };
  const Field fort = [](const CSkirmishInfo& s) { return s.mFortification; };
  const Field open = [](const CSkirmishInfo& s) { return s.mOpenness; };
  const Field damage = [](const CSkirmishInfo& s) { return s.mDamage; };
  const Field scen = [](const CSkirmishInfo& s) { return s.mScenarioType; };
  const Field force = [](const CSkirmishInfo& s) { return s.mForceSizePreset; };
  const Field select = [](const CSkirmishInfo& s) { return s.mForceSelection; };
  const Field turns = [](const CSkirmishInfo& s) { return s.mTurnLimit; };
  const Field date = [](const CSkirmishInfo& s) { return s.mDate; };
  const Field points0 = [](const CSkirmishInfo& s) { return s.mPoints[0]; };
  const Field extra0 = [](const CSkirmishInfo& s) { return s.mExtraPoints[0]; };
  // Each case names one key, the field it lands in and the value expected there. The field is a
  // function of the set-up, so it is evaluated after the read.
  struct TCase {
    const char* keys;
    Field field;
    std::int32_t expected;
  };
  // Most values move to the nearest bound, but an unknown size preset such as 7 falls back to 2,
  // and a value of the wrong JSON type leaves the default. Dates clamp the year only: 363 = 30 *
  // 12 + 3 becomes 41 * 12 + 3 = 495. For -5 the month is 7, as -5 = -1 * 12 + 7.
  const TCase cases[] = {
      {"\"skType\":300", type, 255},
      {"\"skType\":-4", type, 0},
      {"\"skMSz\":7", preset, 2},
      {"\"skMSz\":-1", preset, 2},
      {"\"skMSz\":99", preset, 99},
      {"\"skMSz\":4", preset, 4},
      {"\"skW\":10", width, 16},
      {"\"skH\":100", height, 64},
      {"\"skH\":-3", height, 32},        // not unsigned: ignored
      {"\"skFort\":150", fort, 100},
      {"\"skOpen\":-3", open, 0},
      {"\"skDmg\":101", damage, 100},
      {"\"skScen\":256", scen, 255},
      {"\"skFSz\":9", force, 2},
      {"\"skFSel\":3", select, 2},
      {"\"skFSel\":-1", select, 0},
      {"\"skTLim\":1", turns, 4},
      {"\"skTLim\":40000", turns, 32766},
      {"\"skDate\":363", date, 41 * 12 + 3},   // year 30: the first year, the month kept
      {"\"skDate\":1191", date, 45 * 12 + 3},  // year 99: the last year
      {"\"skDate\":-5", date, 41 * 12 + 7},
      {"\"skDate\":530", date, 530},
      {"\"skP0\":-5", points0, -1},
      {"\"skP0\":2000000", points0, 1000000},
      {"\"skP0\":700", extra0, 0},
      {"\"skP0\":\"700\"", points0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // The type goes in front because a read without it fails and keeps none of the other keys. One
    // set-up serves all cases since each read begins from the defaults: the points are -1 again in
    // the last case, right after a case that sent 700.
    ASSERT_TRUE(Read(info, std::string("{\"skType\":1,") + c.keys + "}"));
    EXPECT_EQ(c.field(info), c.expected);
  }
}

TEST_F(SkirmishSettingsKeysTest, TheCampaignIsOnePlainFolderNameOrTheCoreData) {
  // A mapName, when present, decides instead of skCamp. From <Mine*SKIRMISH the part between the
  // first character and the star is taken in capitals, MINE, and OTHER is ignored. Without a star
  // the result is the core data, still not OTHER. A name taken from mapName passes the same folder
  // check, so *..*SKIRMISH gives the core data too.
  const struct {
    const char* keys;
    const char* campaign;
  } cases[] = {
      {"\"skCamp\":\"ASTERVALLEY\"", "ASTERVALLEY"},
      {"\"skCamp\":\"||SKIRMISH\"", "||SKIRMISH"},
      {"\"skCamp\":\"../../etc\"", "||SKIRMISH"},
      {"\"skCamp\":\"A/B\"", "||SKIRMISH"},
      {"\"skCamp\":\"..\"", "||SKIRMISH"},
      {"\"skCamp\":\"/tmp\"", "||SKIRMISH"},
      {"\"skCamp\":\"\"", "||SKIRMISH"},
      {"\"skCamp\":5", "||SKIRMISH"},
      {"\"mapName\":\"<Mine*SKIRMISH\",\"skCamp\":\"OTHER\"", "MINE"},
      {"\"mapName\":\"*..*SKIRMISH\"", "||SKIRMISH"},
      {"\"mapName\":\"no star\",\"skCamp\":\"OTHER\"", "||SKIRMISH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(Read(info, std::string("{\"skType\":1,") + c.keys + "}"));
    EXPECT_STREQ(info.mCampaignEntry, c.campaign);
  }
}

TEST_F(SkirmishSettingsKeysTest, ACustomSizeWithoutSizesIsTheDefaultSizeAsTheMapSizeHookSaysIt) {
  // The script has to be in place before the read, because the read itself calls the hook.
  UseRandomMapScript(kEchoSize);
  ASSERT_TRUE(Read(info, "{\"skType\":1,\"skMSz\":99}"));
  // Checked before the second read, so the count and the sizes can only come from the first. The
  // hook is handed the default 24 by 32, not zeros, for the sizes the text lacks.
  EXPECT_EQ(ScriptGlobal("SIZECALLS"), 1);
  EXPECT_EQ(ScriptGlobal("WIDTH"), 24);
  EXPECT_EQ(ScriptGlobal("HEIGHT"), 32);
  EXPECT_EQ(info.mMapSizePreset, 99);
  // No size key at all: a custom size too.
  ASSERT_TRUE(Read(info, "{\"skType\":1,\"skW\":40,\"skH\":20}"));
  // The missing skMSz doesn't leave the default preset 2 in force, which would override the sizes
  // sent.
  EXPECT_EQ(info.mMapSizePreset, 99);
  EXPECT_EQ(info.mWidth, 40);
  EXPECT_EQ(info.mHeight, 20);
}

TEST_F(SkirmishSettingsKeysTest, ArmyNamesAreFoundInTheCoreListThenInTheLobbysCampaignRecord) {
  // Nothing hands the lobby to the set-up: a read finds it by itself, so this object must stay
  // alive through the reads below.
  CFakeSkirmishLobby lobby;
  // The campaign's own armies follow the two core armies; its NORTH is not the core's.
  lobby.AddRecord("<MINE*SKIRMISH", {{"NORTH", u"Their North"}, {"SCOUTS", u"Scouts"}, {"raiders", u"Raiders"}});
  struct TCase {
    const char* armies;
    std::int32_t army0, army1;
    std::size_t asked;  // times the lobby's record was looked up
  };
  // The core has NORTH 0 and SOUTH 1, the record adds NORTH 2, SCOUTS 3 and raiders 4, and case is
  // ignored. The core is searched first, so NORTH is 0 and not 2. The record is looked up once at
  // most, even when both names miss the core list. With one key absent or empty neither army is
  // set and the lobby isn't asked.
  const TCase cases[] = {
      {"\"skA0\":\"south\",\"skA1\":\"NORTH\"", 1, 0, 0},
      {"\"skA0\":\"RAIDERS\",\"skA1\":\"NORTH\"", 4, 0, 1},
      {"\"skA0\":\"NOBODY\",\"skA1\":\"scouts\"", -1, 3, 1},
      {"\"skA0\":\"NORTH\"", -1, -1, 0},
      {"\"skA0\":\"NORTH\",\"skA1\":\"\"", -1, -1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.armies);
    // The fake keeps adding to this list, so without clearing it the count would include the
    // earlier cases.
    lobby.asked.clear();
    ASSERT_TRUE(Read(info, std::string("{\"skType\":1,\"skCamp\":\"MINE\",\"skCTyp\":2,") + c.armies + "}"));
    EXPECT_EQ(info.mArmy[0], c.army0);
    EXPECT_EQ(info.mArmy[1], c.army1);
    ASSERT_EQ(lobby.asked.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(lobby.asked[0], "<MINE*SKIRMISH");
    }
  }
  // A campaign the lobby has no record for: its armies are not found.
  ASSERT_TRUE(Read(info, "{\"skType\":1,\"skCamp\":\"THEIRS\",\"skCTyp\":2,\"skA0\":\"RAIDERS\",\"skA1\":\"NORTH\"}"));
  // Unlike a missing key, an unknown name costs only its own side: NORTH is still found in the
  // core list.
  EXPECT_EQ(info.mArmy[0], -1);
  EXPECT_EQ(info.mArmy[1], 0);
}

TEST_F(SkirmishSettingsKeysTest, WithoutALobbyOnlyTheCoreArmiesAreFound) {
  // A precondition: with a lobby left in place, RAIDERS might be looked up in its records and the
  // result would say nothing about the core list.
  ASSERT_EQ(gSkirmishLobby, nullptr);
  ASSERT_TRUE(Read(info, "{\"skType\":1,\"skA0\":\"RAIDERS\",\"skA1\":\"NORTH\"}"));
  EXPECT_EQ(info.mArmy[0], -1);
  EXPECT_EQ(info.mArmy[1], 0);
}

// The lobby lists a challenge of the campaign MINE (a co-operative one of the player's folder):
// its armies by the core list first, then by the lobby's record, else none, and their texts.
TEST_F(SkirmishSettingsKeysTest, AGameSummarysArmiesAreTheCoresThenTheLobbyRecordsElseNone) {
  CFakeSkirmishLobby lobby;
  lobby.AddRecord("<MINE*SKIRMISH", {{"SOUTH", u"Their South"}, {"RAIDERS", u"Raiders"}});
  // Taken after AddRecord, since the entry must exist first. It refers into the lobby's own
  // records, so it is valid only while the lobby lives.
  const TSkirmishCampaignRecord& record = lobby.records[0].second;
  struct TCase {
    const char* armies;
    std::int32_t army0, army1;
  };
  // SOUTH is in both lists and resolves to the core's 1, not the record's 2; raiders follows as 3.
  // One key alone again gives no army for either side.
  const TCase cases[] = {
      {"\"skA0\":\"SOUTH\",\"skA1\":\"raiders\"", 1, 3},
      {"\"skA0\":\"RAIDERS\",\"skA1\":\"NOBODY\"", 3, -1},
      {"\"skA0\":\"NOBODY\",\"skA1\":\"NOBODY\"", -1, -1},
      {"\"skA0\":\"RAIDERS\"", -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.armies);
    const std::string text = std::string("{\"skType\":1,\"skCamp\":\"MINE\",\"skCTyp\":2,") + c.armies + "}";
    Json::Value object;
    std::string errors;
    // newCharReader hands over ownership, hence the unique_ptr.
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &object, &errors));
    // Made anew for each case, so an army found in one can't pass for the result of the next.
    TSkirmishSummary summary;
    CSkirmishInfo::ReadGameSummary(summary, object);
    EXPECT_EQ(summary.army[0], c.army0);
    EXPECT_EQ(summary.army[1], c.army1);
  }
  // The record's army shows with the record's text; the core's with its own.
  EXPECT_EQ(info.GetArmyName(3, &record), u"Raiders");
  // Two core armies and two of the record give indices 0 to 3. Index 4 is past the end and shows
  // the same text as -1, no army.
  EXPECT_EQ(info.GetArmyName(4, &record), info.GetArmyName(-1, nullptr));
}

TEST_F(SkirmishSettingsKeysTest, AGameSummaryIsWhatTheLobbyListsOfTheKeys) {
  Json::Value object;
  std::string errors;
  const std::string text =
      "{\"skType\":9,\"skW\":30,\"skH\":40,\"skSt\":\"ARID\",\"skScen\":2,\"skDate\":530,\"skTLim\":12,\"skFSz\":99,"
      "\"skRein\":true,\"skOpen\":70,\"skFSel\":1,\"skSwap\":true,\"skP0\":800,\"skP1\":900,\"skA0\":\"NORTH\","
      "\"skA1\":\"SOUTH\"}";
  const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &object, &errors));
  TSkirmishSummary summary;
  // A static call on the parsed object: it fills the summary alone, which is why info still has
  // map type 0 afterwards although the keys say 9.
  CSkirmishInfo::ReadGameSummary(summary, object);
  EXPECT_EQ(summary.width, 30);
  EXPECT_EQ(summary.height, 40);
  EXPECT_EQ(summary.mapType, 9);
  EXPECT_EQ(summary.styleName, "ARID");
  EXPECT_EQ(summary.scenarioType, 2);
  EXPECT_EQ(summary.date, 530);
  EXPECT_EQ(summary.turnLimit, 12);
  EXPECT_EQ(summary.forceSizePreset, 99);
  // JSON booleans are stored as integers, true as 1; the same goes for skSwap.
  EXPECT_EQ(summary.reinforcements, 1);
  EXPECT_EQ(summary.openness, 70);
  EXPECT_EQ(summary.forceSelection, 1);
  EXPECT_EQ(summary.swapSides, 1);
  // No lobby exists in this test, so both names are resolved by the core list from SetUp.
  EXPECT_EQ(summary.army[0], 0);
  EXPECT_EQ(summary.army[1], 1);
  EXPECT_EQ(summary.points[0], 800);
  EXPECT_EQ(summary.points[1], 900);
  // The program's set-up is untouched.
  EXPECT_EQ(info.mMapType, 0);
}

}  // namespace
}  // namespace skirmishtest
