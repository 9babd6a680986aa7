// The game object's files: the seen server messages, the settings files, award images, and
// the requests start-up sends.
#include "game/GameFixture.h"

#include "data/UserFile.h"
#include "game/downloads/GameServer.h"
#include "shell/core/ProductConfig.h"
#include "support/RecordingTextureSource.h"
#include "support/ScopedEnv.h"
#include "support/TempDataFolder.h"

#include <filesystem>

namespace {

using gametest::GameFixture;

// EXPECT is used because ASSERT returns without a value, which a function returning a string
// cannot do.
std::string MessagesPath() {
  char path[KERNEL_MAX_PATH];
  EXPECT_TRUE(UserFilePath(GAME_MESSAGES_FILE, path));
  return path;
}

class SeenMessagesTest : public GameFixture {
 protected:
  // The folder is made here because a test may write the file before any game exists. Removing a
  // file that is not there is no error.
  SeenMessagesTest() {
    std::filesystem::remove(MessagesPath());
    std::filesystem::create_directories(std::filesystem::path(MessagesPath()).parent_path());
  }
};

// An id takes four bytes, lowest first, and a file whose length is no multiple of four gives no
// ids at all: the cut file holds a complete 7 in its first four bytes, yet the list stays empty.
TEST_F(SeenMessagesTest, AreReadOnlyFromAFileOfWholeIds) {
  struct TCase {
    const char* what;
    bool present;
    std::string bytes;
    std::vector<int32_t> ids;
  };
  // The byte strings need their lengths spelled out, since a plain literal would end at its first
  // zero. In the last row the bytes 01 02 00 80 make 0x80000201, a negative id.
  const TCase cases[] = {
      {"missing", false, "", {}},
      {"empty", true, "", {}},
      {"cut", true, std::string("\x07\x00\x00\x00\x09\x00", 6), {}},
      {"three bytes", true, std::string("\x07\x00\x00", 3), {}},
      {"one id", true, std::string("\x07\x00\x00\x00", 4), {7}},
      {"two ids", true, std::string("\x07\x00\x00\x00\x01\x02\x00\x80", 8), {7, static_cast<int32_t>(0x80000201u)}},
  };
  for (const TCase& c : cases) {
    std::filesystem::remove(MessagesPath());
    if (c.present) testsupport::WriteFileBytes(MessagesPath(), c.bytes);
    Make();
    EXPECT_EQ(game->GetSeenMessageIds(), c.ids) << c.what;
    // A game writes the file at teardown, so it must go before the next row puts its own bytes
    // there.
    game.reset();
  }
}

TEST_F(SeenMessagesTest, AreWrittenAtTeardownAndReadBackByTheNextGame) {
  Make();
  game->AddSeenMessageId(12);
  game->AddSeenMessageId(-3);
  // The file is written only now, so the bytes are checked after the reset. The ids keep the order
  // they were added in: 12 is 0c 00 00 00 and -3 is fd ff ff ff.
  game.reset();
  EXPECT_EQ(testsupport::ReadFileBytes(MessagesPath()), std::string("\x0c\x00\x00\x00\xfd\xff\xff\xff", 8));
  Make();
  EXPECT_EQ(game->GetSeenMessageIds(), (std::vector<int32_t>{12, -3}));
}

TEST(GameSettingsTest, ACampaignFileOverridesOnlyTheKeysItHolds) {
  struct TCase {
    const char* what;
    const char* core;      // null: no file
    const char* campaign;  // null: no file
    bool use2D;
  };
  // The core file is taken first and the campaign's over it, so a campaign file without the key
  // leaves the core's value. Letter case does not matter in the word true, and any other word,
  // such as yes, means off.
  const TCase cases[] = {
      {"core only", "USE2D true\n", nullptr, true},
      {"campaign without the key", "USE2D TRUE\n", "// nothing here\nOTHER 1\n", true},
      {"campaign turns it off", "USE2D true\n", "USE2D false\n", false},
      {"campaign turns it on", "USE2D false\n", "USE2D True\n", true},
      {"no files", nullptr, nullptr, false},
      {"campaign alone", nullptr, "USE2D true\n", true},
      {"anything but true", "USE2D yes\n", nullptr, false},
  };
  for (const TCase& c : cases) {
    testsupport::CTempDataFolder folder;
    if (c.core) folder.Write("CORE/SETTINGS.TXT", c.core);
    if (c.campaign) folder.Write("CAMPAIGNS/ONE/SETTINGS.TXT", c.campaign);
    gUse2D = true;  // every load starts from off
    CGame::LoadSettings(c.campaign ? "CAMPAIGNS/ONE/SETTINGS.TXT" : nullptr);
    EXPECT_EQ(gUse2D, c.use2D) << c.what;
  }
  // The flag is global, so it is put back to off for the tests that follow.
  gUse2D = false;
}

TEST(GameSettingsTest, TheGamesOwnSettingsDrawBattlesWithModels) {
  testsupport::ScopedWorkingFolder folder(testsupport::SourceDir() + "/data");
  // A missing file would also end with the flag off, and the test would pass without having read
  // anything.
  ASSERT_TRUE(std::filesystem::exists("CORE/SETTINGS.TXT"));
  // Set against the expected result, so that only the load can turn it off.
  gUse2D = true;
  CGame::LoadSettings(nullptr);
  EXPECT_FALSE(gUse2D);
}

// The search goes from the highest set bit down to one whose folder holds the picture. Mask 5 has
// bits 2 and 0: folder 2 wins when both hold it, folder 0 serves when 2 has none, and folder 1 is
// passed over because its bit is not set.
TEST_F(GameFixture, AwardImagesComeFromTheHighestAwardBitThatHasThem) {
  Make();
  struct TCase {
    const char* what;
    std::vector<int> folders;  // award folders that hold the picture
    uint32_t mask;
    const char* found;         // the folder the picture came from, null for none
  };
  const TCase cases[] = {
      {"both", {0, 2}, 5, "CORE/AWARDS/2"},
      {"lower only", {0}, 5, "CORE/AWARDS/0"},
      {"higher only", {2}, 5, "CORE/AWARDS/2"},
      {"a bit not set", {1}, 5, nullptr},
      {"no awards", {0, 2}, 0, nullptr},
      {"bit 31", {31, 0}, 0x80000001u, "CORE/AWARDS/31"},
  };
  for (const TCase& c : cases) {
    testsupport::CTempDataFolder folder;
    for (int bit : c.folders) folder.Write("CORE/AWARDS/" + std::to_string(bit) + "/MEDAL.TGA", "x");
    testsupport::CRecordingTextureSource textures;
    // Every row has other files under the same names, so lookups from the row before must not be
    // reused.
    ResetSystemLookups();
    game->SetAwardMask(c.mask);
    // Neither value is one the search should give, so a 0 afterwards was written by the call.
    uint32_t texture = 99;
    uint32_t second = 99;
    // No row holds RIBBON.TGA, so the second texture is 0 even when the first is found, and the
    // result depends on the first alone.
    const bool found = game->FindAwardTextures(0, 0, "MEDAL.TGA", texture, "RIBBON.TGA", &second);
    EXPECT_EQ(found, c.found != nullptr) << c.what;
    EXPECT_EQ(second, 0u) << c.what;
    if (c.found) {
      ASSERT_FALSE(textures.loads.empty()) << c.what;
      // The recorder numbers its textures by load, so this says that the search ended with the
      // picture it found.
      EXPECT_EQ(texture, textures.loads.size()) << c.what;
      EXPECT_NE(textures.loads.back().find(c.found), std::string::npos) << c.what << ": " << textures.loads.back();
    } else {
      EXPECT_EQ(texture, 0u) << c.what;
    }
  }
  // The last row's folder is gone, so its lookups must not reach later tests.
  ResetSystemLookups();
}

TEST_F(GameFixture, OnlyTheLocalPlayersSideOfASinglePlayerGameHasAwards) {
  Make();
  game->SetAwardMask(6);
  struct TCase {
    int32_t gameType;
    int32_t side;
    uint32_t mask;
  };
  // Only game type 0 with side 0 gets the mask of 6; the other side and the other game types get
  // 0, although the game holds the same mask throughout.
  for (const TCase c : {TCase{0, 0, 6}, TCase{0, 1, 0}, TCase{1, 0, 0}, TCase{2, 0, 0}, TCase{3, 1, 0}}) {
    game->SetGameType(c.gameType);
    EXPECT_EQ(game->GetAwardMask(c.side, 0), c.mask) << c.gameType << " " << c.side;
  }
}

// A fresh configuration has empty addresses, and each request depends on one.
TEST(GameServerTest, StartUpAsksNothingWithoutServerAddresses) {
  CProductConfig config;
  EXPECT_TRUE(GameStartupRequests(config).empty());
}

TEST(GameServerTest, StartUpAsksTheVersionMessagesAndContentListButNoAwardsWithoutAPlayer) {
  CProductConfig config;
  std::snprintf(config.mMessageHost, sizeof config.mMessageHost, "https://messages.example:8443/salient");
  std::snprintf(config.mContentHost, sizeof config.mContentHost, "https://content.example");
  std::snprintf(config.mGameProductTag, sizeof config.mGameProductTag, "Salient_pc");
  std::snprintf(config.mLobbyUrl, sizeof config.mLobbyUrl, "https://pbem.example:8443");
  // The version is the play-by-mail server's to tell, not the message host's: at the address
  // the lobby makes (a stand-in here), none without it.
  SetGameVersionUrlMaker([](const CProductConfig& c) { return std::string(c.mLobbyUrl) + "/info"; });
  std::vector<TGameServerRequest> requests = GameStartupRequests(config);
  // The maker is global and is taken away once the list is built. The requests already hold their
  // addresses as text, so the checks below still stand, while a new list has only two.
  SetGameVersionUrlMaker(nullptr);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].id, 544u);
  EXPECT_EQ(requests[0].url, "https://pbem.example:8443/info");
  EXPECT_EQ(GameStartupRequests(config).size(), 2u);
  EXPECT_EQ(requests[1].id, 512u);
  // The host's own path is kept, and the product tag names the folder under ServerMessages.
  EXPECT_EQ(requests[1].url, "https://messages.example:8443/salient/ServerMessages/Salient_pc/messages_list_main.php");
  EXPECT_EQ(requests[2].id, 256u);
  // No content name is set yet, so the product tag serves as the folder.
  EXPECT_EQ(requests[2].url, "https://content.example/Salient_pc/list.txt");
  for (const TGameServerRequest& request : requests)
    EXPECT_EQ(request.url.find("get_awards.php"), std::string::npos) << "awards before any login: " << request.url;

  // The content has a folder of its own when the configuration names one; without a message
  // host and a play-by-mail server only the list is asked.
  std::snprintf(config.mContentName, sizeof config.mContentName, "Packs");
  // A zero in the first place makes the text empty, which counts as no address.
  config.mMessageHost[0] = 0;
  config.mLobbyUrl[0] = 0;
  requests = GameStartupRequests(config);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].url, "https://content.example/Packs/list.txt");
}

TEST(GameServerTest, ReadsTheServerAddressesFromTheProductConfiguration) {
  const char text[] =
      "PRODUCT Salient\nSYSNAME Salient\n#MESSAGEHOST https://messages.example/x\n"
      "#CONTENTHOST http://127.0.0.1:8080\nCONTENTNAME Packs\n";
  CProductConfig config;
  // The size leaves out the literal's closing zero.
  ASSERT_TRUE(config.ReadText(text, sizeof text - 1));
  EXPECT_STREQ(config.mMessageHost, "https://messages.example/x");
  EXPECT_STREQ(config.mContentHost, "http://127.0.0.1:8080");
  EXPECT_STREQ(config.mContentName, "Packs");
}

// Each address is tried twice, by the check itself and through the configuration's reader, so that
// the two cannot drift apart. The host is judged whole: a name that merely begins with the
// loopback number is refused, and so is localhost before an @, where it is a user name and the
// host comes after.
TEST(GameServerTest, ConfiguredHostsMustBeHttpsUnlessOnThisMachine) {
  struct TCase {
    const char* address;
    bool taken;
  };
  for (const TCase c : {TCase{"https://content.example", true}, TCase{"https://content.example:8443/a/b", true},
                        TCase{"http://127.0.0.1:8080/x", true}, TCase{"http://localhost", true},
                        TCase{"http://content.example", false}, TCase{"http://127.0.0.1.evil.example", false},
                        TCase{"http://localhost@evil.example", false}, TCase{"ftp://content.example", false},
                        TCase{"https://", false}, TCase{"https://a b", false}, TCase{"content.example", false},
                        TCase{"https://content.example/?q", false}}) {
    EXPECT_EQ(IsProductServerAddress(c.address), c.taken) << c.address;
    const std::string text = std::string("PRODUCT Salient\nSYSNAME Salient\n#CONTENTHOST ") + c.address + "\n";
    CProductConfig config;
    // A refused address does not fail the reading; its field just stays empty.
    ASSERT_TRUE(config.ReadText(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(config.mContentHost[0] != 0, c.taken) << c.address;
  }
  // A content name becomes a folder in the request's address, so one that climbs upwards is
  // dropped, again without failing the reading.
  const char badName[] = "PRODUCT Salient\nSYSNAME Salient\nCONTENTNAME ../up\n";
  CProductConfig config;
  ASSERT_TRUE(config.ReadText(badName, sizeof badName - 1));
  EXPECT_STREQ(config.mContentName, "");
}

TEST(GameServerTest, ALoopbackTestServerReplacesBothHosts) {
  CProductConfig config;
  std::snprintf(config.mMessageHost, sizeof config.mMessageHost, "https://messages.example");
  std::snprintf(config.mGameProductTag, sizeof config.mGameProductTag, "Salient_pc");
  {
    // The inner block ends this setting before the next one is made for the same variable.
    testsupport::ScopedEnv local("SALIENT_TEST_SERVER", "http://127.0.0.1:5000");
    const TGameServerHosts hosts = GameServerHosts(config);
    EXPECT_EQ(hosts.messageHost, "http://127.0.0.1:5000");
    // The configuration names no content host, yet the test server supplies one; the content name
    // still falls back to the product tag.
    EXPECT_EQ(hosts.contentHost, "http://127.0.0.1:5000");
    EXPECT_EQ(hosts.contentName, "Salient_pc");
  }
  // This host is not the local machine, so the variable is ignored: the configured message host
  // stays and the content host stays empty.
  testsupport::ScopedEnv remote("SALIENT_TEST_SERVER", "http://evil.example:5000");
  const TGameServerHosts hosts = GameServerHosts(config);
  EXPECT_EQ(hosts.messageHost, "https://messages.example");
  EXPECT_EQ(hosts.contentHost, "");
}

// IsFolder() is static, so no game is made. The lower-case path must be found even where the file
// system tells cases apart, and null is simply no folder.
TEST_F(GameFixture, IsFolderTellsFoldersFromFilesAndMissingPaths) {
  EXPECT_TRUE(CGame::IsFolder("CORE/UI"));
  EXPECT_TRUE(CGame::IsFolder("core/ui"));
  EXPECT_FALSE(CGame::IsFolder("CORE/UI/MAINMENU.TXT"));
  EXPECT_FALSE(CGame::IsFolder("CORE/NOSUCHFOLDER"));
  EXPECT_FALSE(CGame::IsFolder(nullptr));
}

}  // namespace

namespace {

TEST(GameServerTest, TellsTheServerOfAShownPrivateMessageOnlyWithAnAddress) {
  CProductConfig config;
  // An empty result tells the caller that there is nothing to send.
  EXPECT_EQ(GameMessageViewedUrl(config, 5), "");
  std::snprintf(config.mMessageHost, sizeof config.mMessageHost, "https://content.example");
  std::snprintf(config.mGameProductTag, sizeof config.mGameProductTag, "Salient_pc");
  // The message's id goes in as a decimal number at the end, and the product tag picks the folder
  // as it does for the main message list.
  EXPECT_EQ(GameMessageViewedUrl(config, 5),
            "https://content.example/ServerMessages/Salient_pc/messages_list_private.php?SetViewed=1&MessageID=5");
}

}  // namespace
