// The product configuration, its stored form, and the objects the program has before its
// entry.
#include "shell/StaticObjects.h"
#include "data/Tweak.h"
#include "engine/device/DeviceParams.h"
#include "kernel/GamepadState.h"
#include "shell/core/PreloadFile.h"
#include "shell/core/ProductConfig.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes go to disk exactly as given, so a caller wanting a readable file passes them through
// PreloadEncode first, while the refusal cases hand over damaged or plain bytes.
std::string WriteStored(const std::string& name, const std::string& bytes) {
  const std::string path = testsupport::MakeTempDir("preload-" + name) + "/PRELOAD.DAT";
  testsupport::WriteFileBytes(path, bytes);
  return path;
}

TEST(ProductConfigTest, ProductAndSystemNamesGiveTheTagAndTheUserFolder) {
  CProductConfig config;
  const std::string text = "PRODUCT GAME\nSYSNAME MYSYS\n";
  ASSERT_TRUE(config.Read(WriteStored("plain", PreloadEncode(text)).c_str()));
  EXPECT_STREQ(config.mProductName, "GAME");
  EXPECT_STREQ(config.mProductTag, "GAME_pc");
  EXPECT_STREQ(config.mGameProductTag, "GAME_pc");
  EXPECT_STREQ(config.mSystemName, "MYSYS");
  EXPECT_STREQ(config.mUserFolder, "My Games/MYSYS");
  EXPECT_STREQ(config.mMetricsUrl, "");

  // The same object is read a second time, so this also shows that a new read replaces the earlier
  // tag: GAME_pc becomes GAME once NOPOSTFIX is present.
  ASSERT_TRUE(config.Read(WriteStored("nopostfix", PreloadEncode("PRODUCT GAME\nNOPOSTFIX\nSYSNAME MYSYS\n")).c_str()));
  EXPECT_STREQ(config.mProductTag, "GAME");

  // Names are cut to 11 characters; the servers are ours to name.
  const std::string full =
      "PRODUCT ABCDEFGHIJKLMNOP\nSYSNAME SystemNameTooLong\n#METRICSURL https://m.example/x\n#FEEDHOST https://f.example\n";
  // ReadText takes the plain text and its length, with no stored form around it. The cut comes
  // before the postfix is added: sixteen letters become ABCDEFGHIJK, and the tag is then 14
  // characters long. A leading # belongs to the server keywords here and does not turn the line
  // into a comment.
  ASSERT_TRUE(config.ReadText(full.data(), static_cast<uint32_t>(full.size())));
  EXPECT_STREQ(config.mProductTag, "ABCDEFGHIJK_pc");
  EXPECT_STREQ(config.mSystemName, "SystemNameT");
  EXPECT_STREQ(config.mMetricsUrl, "https://m.example/x");
  EXPECT_STREQ(config.mFeedHost, "https://f.example");
}

TEST(ProductConfigTest, ShortMalformedOrIncompleteFilesAreRefused) {
  const std::string good = PreloadEncode("PRODUCT GAME\nSYSNAME MYSYS\n");
  std::string flipped = good;
  // One bit changes while the length and the bytes altered by the next two cases stay as they
  // were, so the refusal cannot come from the size, the magic or the version.
  flipped[20] = static_cast<char>(flipped[20] ^ 1);
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badVersion = good;
  badVersion[4] = 2;
  // The first nine cases spoil the stored form or lack it. The other six are encoded properly, so
  // it is their text that must be refused.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"four bytes", good.substr(0, 4)},
      {"header only", good.substr(0, PRELOAD_HEADER_SIZE)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"one byte too many", good + "x"},
      {"a changed byte", flipped},
      {"wrong magic", badMagic},
      {"wrong version", badVersion},
      {"plain text", "PRODUCT GAME\nSYSNAME MYSYS\n"},
      {"no PRODUCT", PreloadEncode("SYSNAME MYSYS\n")},
      {"no SYSNAME", PreloadEncode("PRODUCT GAME\n")},
      {"an empty SYSNAME", PreloadEncode("PRODUCT GAME\nSYSNAME\n")},
      {"a SYSNAME that leaves its folder", PreloadEncode("PRODUCT GAME\nSYSNAME ..\n")},
      {"a SYSNAME with a slash", PreloadEncode("PRODUCT GAME\nSYSNAME a/b\n")},
      {"a broken text data file", PreloadEncode("[CHUNK\nPRODUCT GAME\nSYSNAME MYSYS\n")},
  };
  for (const auto& c : cases) {
    // A new object for each case, so nothing left by an earlier read can affect the checks.
    CProductConfig config;
    EXPECT_FALSE(config.Read(WriteStored("bad", c.bytes).c_str())) << c.what;
    EXPECT_FALSE(config.IsRead()) << c.what;
    // The tag stays empty even when PRODUCT itself was good, as in the case without SYSNAME: a
    // refused file leaves no half-filled tag.
    EXPECT_STREQ(config.mProductTag, "") << c.what;
  }
  CProductConfig config;
  // The folder is made but no file is written into it, so a missing file must give false as well.
  EXPECT_FALSE(config.Read((testsupport::MakeTempDir("preload-none") + "/PRELOAD.DAT").c_str()));
}

TEST(ProductConfigTest, TheShippedConfigurationNamesTheGame) {
  CProductConfig config;
  ASSERT_TRUE(config.Read((testsupport::SourceDir() + "/data/CORE/PRELOAD.DAT").c_str()));
  EXPECT_STREQ(config.mProductTag, "SALIENT_pc");
  // The program tests look for error.log and OPTIONS.TXT under this folder, so renaming it in the
  // shipped data breaks them too.
  EXPECT_STREQ(config.mUserFolder, "My Games/Salient");
  // No server is named in the shipped data: nothing is ever sent from it.
  EXPECT_STREQ(config.mMetricsUrl, "");
  EXPECT_STREQ(config.mFeedHost, "");
  // The version file holds the program's version in hexadecimal.
  EXPECT_EQ(testsupport::ReadFileBytes(testsupport::SourceDir() + "/data/CORE/V.TXT"), "10100\n");
}

TEST(StaticObjectsTest, BuiltOnceInTheirFixedOrder) {
  const std::vector<std::string> expected = {"product configuration", "gamepad state",
                                             "settings store",        "heading table",
                                             "device creation parameters", "engine matrix"};
  const std::vector<const char*>& built = BuildStaticObjects();
  // The names are turned into strings so that their text is compared, not their pointers.
  EXPECT_EQ(std::vector<std::string>(built.begin(), built.end()), expected);
  EXPECT_EQ(&BuildStaticObjects(), &built);
  // Their states after construction.
  EXPECT_FALSE(gGamepadState.AnyPadActive());
  EXPECT_EQ(gDeviceParams.mReserved, 1);
  EXPECT_EQ(gDeviceParams.mWindow, nullptr);
  EXPECT_EQ(&ProductConfig(), &ProductConfig());
}

// Whether any pad holds the control down.
bool Held(const CGamepadState& state, int32_t control) {
  // Looking at the held state uses up no press, unlike ButtonPressed. The control indexes the
  // array directly, so it must be within range.
  for (const CGamepadState::Pad& pad : state.mPads) {
    if (pad.held[control]) return true;
  }
  return false;
}

TEST(GamepadStateTest, AnEdgePerPressReadOnceOnAnyPad) {
  CGamepadState state;
  state.SetPadActive(1, true);
  EXPECT_TRUE(state.AnyPadActive());
  state.SetControl(1, 10, true);
  state.SetControl(1, 10, true);  // still held: no second edge
  EXPECT_TRUE(Held(state, 10));
  EXPECT_TRUE(state.ButtonPressed(10));
  // The first call consumed the edge, so this one is false although the control is still down.
  EXPECT_FALSE(state.ButtonPressed(10));
  state.SetControl(1, 10, false);
  // Release and press make a new edge, left unread on purpose so that switching the pad off has
  // something to clear.
  state.SetControl(1, 10, true);
  state.SetPadActive(1, false);  // the pad goes: nothing of it stays
  EXPECT_FALSE(state.ButtonPressed(10));
  EXPECT_FALSE(Held(state, 10));
  EXPECT_FALSE(state.AnyPadActive());
  EXPECT_FALSE(state.ButtonPressed(24));
  EXPECT_FALSE(state.ButtonPressed(-1));
  state.SetControl(7, 0, true);  // no such pad: ignored
  // Looks at every pad, so the ignored press did not land on another one either.
  EXPECT_FALSE(Held(state, 0));
}

}  // namespace
