// What the lobby reads from disk: a scenario's checksum and side ids, and the debug turn.
#include "data/ParserFile.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyScenario.h"
#include "tools/support/RecordingLobby.h"
#include "support/ScopedEnv.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(LobbyScenarioCRC, TheMapsChecksumAndItsSideIds) {
  testsupport::CTempDataFolder data;
  const std::string map = "NAME Ridge\nSIDEID0 3\nSIDEID1 5\nRAIN 0\n[UNITS]\nA 1\n";
  data.Write("MULTIPLAYER/TMP/SCENARIOS/MAP1.RKM", map);
  TCampaignEntry entry;
  // The entry text is in lower case and the file on disk in upper case, so the map must be found
  // without regard to case.
  ASSERT_TRUE(ParseCampaignEntry("tmp*map1", entry));
  char expected[12];
  std::snprintf(expected, sizeof expected, "%08X", ParserFileCRC(map.data(), static_cast<uint32_t>(map.size())));
  EXPECT_EQ(GetScenarioMapCRC(entry), expected);
  int32_t sides[2] = {0, 0};
  EXPECT_EQ(GetScenarioMapCRC(entry, nullptr, sides).size(), 8u);
  EXPECT_EQ(sides[0], 3);
  EXPECT_EQ(sides[1], 5);
  // A map without side ids, and none at all.
  data.Write("MULTIPLAYER/TMP/SCENARIOS/MAP2.RKM", "NAME Plain\n");
  ASSERT_TRUE(ParseCampaignEntry("TMP*MAP2", entry));
  // The array still holds 3 and 5 from the first map, so reading -1 shows that the call writes
  // both sides even when the file names none.
  GetScenarioMapCRC(entry, nullptr, sides);
  EXPECT_EQ(sides[0], -1);
  EXPECT_EQ(sides[1], -1);
  // GONE has no file: the checksum text is then eight zeros, not an empty string, so it keeps the
  // width of a real one.
  ASSERT_TRUE(ParseCampaignEntry("TMP*GONE", entry));
  EXPECT_EQ(GetScenarioMapCRC(entry, nullptr, sides), "00000000");
}

class LobbyDebugTurnTest : public ::testing::Test {
 protected:
  LobbyDebugTurnTest()
      : docs(testsupport::MakeTempDir("pbem_debug")),
        env("SALIENT_DOCUMENTS", docs.c_str()),
        lobby(host, transport, TLobbyServer{"https://pbem.example", "SALIENT_pc"}) {}

  void Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFileBytes(docs + "/My Games/Salient/SAVES/" + name, bytes);
  }

  // The order of these members matters: they are built from top to bottom, env takes its value
  // from docs, and lobby is given host and transport, which are built before it and destroyed
  // after it.
  std::string docs;
  testsupport::ScopedEnv env;
  testsupport::CRecordingLobbyHost host;
  testsupport::CRecordingLobbyTransport transport;
  CLanLobby lobby;
};

TEST_F(LobbyDebugTurnTest, AGameFileOfTheUserFolderIsOpenedAsIfDownloaded) {
  Write("DEBUG.TXT", "LOGIN bob\nPLAYER1 ann\nPLAYER2 BOB\nFILENAME game.bin\n");
  std::string running;
  ASSERT_TRUE(PackTurnBody("MP*ALAMO", "[SAVE]\n", 7, running));
  Write("game.bin", running);
  ASSERT_TRUE(lobby.LoadDebugTurn());
  // LOGIN bob matches PLAYER2 BOB whatever the case. The file counts players from 1 and the lobby
  // counts sides from 0, so he is side 1.
  EXPECT_EQ(lobby.GetLocalSide(), 1);
  EXPECT_STREQ(lobby.GetLocalPlayerName(), "bob");
  EXPECT_STREQ(lobby.GetPlayerName(0), "ann");
  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].entryText, "MP*ALAMO");
  EXPECT_EQ(host.started[0].turn, "[SAVE]\n");
  EXPECT_EQ(host.started[0].side, 1);
}

TEST_F(LobbyDebugTurnTest, TheFileMustBeAPlainNameAndEveryKeyThere) {
  Write("elsewhere.bin", "NEWGAME#MP*ALAMO?0=ann");
  // The first text leads to a file that does exist, so only the path in its name can get it
  // refused; the second has no PLAYER2; the third breaks off at a lone bracket.
  for (const char* text : {"LOGIN bob\nPLAYER1 ann\nPLAYER2 bob\nFILENAME ../SAVES/elsewhere.bin\n",
                           "LOGIN bob\nPLAYER1 ann\nFILENAME elsewhere.bin\n", "LOGIN bob\n[\n"}) {
    SCOPED_TRACE(text);
    Write("DEBUG.TXT", text);
    EXPECT_FALSE(lobby.LoadDebugTurn());
  }
  EXPECT_TRUE(host.started.empty());
  std::remove((docs + "/My Games/Salient/SAVES/DEBUG.TXT").c_str());
  EXPECT_FALSE(lobby.LoadDebugTurn());
}

}  // namespace
