/*
 * Pins down the byte formats of lobby text, game descriptions, challenge and kick messages, and
 * packed turns. Fixed strings check what the writers produce, and round trips through the matching
 * readers check that nothing is lost. A packed turn is a tag, the entry, a NUL, four size bytes
 * and the compressed stream, so the turn tests reach into a body by adding up those lengths. The
 * refusal test packs one good body, damages copies of it and compares heap counts around the call.
 */
#include "kernel/hash/KernelHash.h"
#include "kernel/files/ZlibRes.h"
#include "lobby/LobbyBodies.h"
#include "lobby/LobbyText.h"
#include "support/CountingNew.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The 0x55 filling makes a missing end mark visible: EscapeWideText has to write the NUL itself,
// at the index it returns, and does not count it.
std::string Escape(const std::u16string& text, size_t size = 64) {
  std::vector<char> out(size, '\x55');
  const size_t written = EscapeWideText(text, out.data(), size);
  EXPECT_LT(written, size);
  EXPECT_EQ(out[written], 0);
  return std::string(out.data(), written);
}

TEST(LobbyText, EscapeKeepsPlainAsciiAndWritesTheRestAsCaretSequences) {
  struct Row {
    std::u16string text;
    const char* escaped;
  };
  // 0x7F is still kept as it is, 0x80 is escaped. In the third row two blanks follow E9: the first
  // closes the sequence, the second belongs to the text.
  const Row rows[] = {
      {u"50%", "50^25 "},
      {u"a\\b^c", "a^5C b^5E c"},
      {u"caf\u00E9 \u4E2D", "caf^E9  ^4E2D "},
      {u"\u007F\u0080", "\x7F^80 "},
      {u"", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Escape(row.text), row.escaped);
    EXPECT_EQ(UnescapeWideText(row.escaped), row.text);
  }
}

TEST(LobbyText, ASequenceThatDoesNotFitIsDroppedWholeAndTheWalkGoesOn) {
  // 64 units that all need escaping: only whole four-byte sequences within 63 bytes stay.
  const std::u16string all(64, u'\u00E9');
  // Each unit becomes four bytes. One of the 64 is kept for the NUL, so 15 sequences take 60 and a
  // 16th would need 64 where 63 are usable.
  const std::string escaped = Escape(all);
  EXPECT_EQ(escaped.size(), 60u);
  EXPECT_EQ(UnescapeWideText(escaped), std::u16string(15, u'\u00E9'));
  // A short unit after a dropped one still fits.
  EXPECT_EQ(Escape(u"abc\u4E2D\u00E9", 9), "abc^E9 ");
  EXPECT_EQ(Escape(u"abcdef\u4E2Dgh", 10), "abcdefgh");
  EXPECT_EQ(Escape(u"abc", 1), "");
}

TEST(LobbyText, UnescapeSkipsOnlyABlankAfterTheDigits) {
  struct Row {
    const char* text;
    std::u16string unescaped;
  };
  // A caret without digits gives the unit 0 and takes nothing after it, so ^zz becomes three
  // units. Those rows pass a length because a bare literal would end at its first NUL.
  const Row rows[] = {
      {"^41x", u"Ax"},           // the character after the digits is text when it is no blank
      {"^41  x", u"A x"},        // one blank closes the sequence
      {"^1F600 ", u"\uF600"},    // kept to 16 bits
      {"^FFFF a", u"a"},         // 0xFFFF is dropped
      {"^", std::u16string(u"\0", 1)},
      {"x^", std::u16string(u"x\0", 2)},
      {"^zz", std::u16string(u"\0zz", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(UnescapeWideText(row.text), row.unescaped);
  }
}

TEST(LobbyBodies, MiscDataIsCompactWithKeysInByteOrderAndOnlyTheKeysItHas) {
  TMiscData scenario;
  scenario.mapName = "<DUNES*RIDGE";
  scenario.hasMapCRC = true;
  scenario.mapCRC = 0xAB12;
  scenario.coop = true;
  scenario.comment = "hi there";
  const std::string text = WriteMiscData(scenario);
  EXPECT_EQ(text, "{\"comment\":\"hi there\",\"coop\":true,\"mapCRC\":\"0000AB12\",\"mapName\":\"<DUNES*RIDGE\"}");

  TMiscData skirmish;
  skirmish.mapName = "SKIRM*SKIRMISH";
  // Z is 0x5A and c is 0x63, so Zed comes before coop; an order that ignored case would put it
  // last.
  skirmish.skirmishKeys["skType"] = 1;
  skirmish.skirmishKeys["Zed"] = "a\nb";
  const std::string skirmishText = WriteMiscData(skirmish);
  EXPECT_EQ(skirmishText, "{\"Zed\":\"a\\nb\",\"coop\":false,\"mapName\":\"SKIRM*SKIRMISH\",\"skType\":1}");
  EXPECT_EQ(skirmishText.find_first_of(" \n"), std::string::npos);
}

TEST(LobbyBodies, ChallengeAndKickBodiesAreCheckedOverExactlyTheBytesSent) {
  const std::string game = MakeNewGameBody("*MP*ALAMO", 1, "bob");
  EXPECT_EQ(game, "NEWGAME#*MP*ALAMO?1=bob");
  const std::string skirmish = MakeNewSkirmishBody("{\"skType\":1}\n", 0, "ann");
  EXPECT_EQ(skirmish, "NEWSKRM#{\"skType\":1}\n?0=ann");
  const std::string kick = MakeKickBody("carl");
  EXPECT_EQ(kick, "KICKING#carl");
  for (const std::string* body : {&game, &skirmish, &kick}) {
    const TLobbyBodyCheck check = CheckLobbyBody(*body);
    EXPECT_EQ(check.fileSize, body->size());
    EXPECT_EQ(check.crc32, CRC32(body->data(), static_cast<uint32_t>(body->size())));
  }
  // The loop uses the same CRC32 function for its expected value, so a known answer is needed too:
  // this is the standard CRC-32 check value for these nine digits.
  EXPECT_EQ(CheckLobbyBody("123456789").crc32, 0xCBF43926u);
}

// std::mt19937 is fully specified, so a size and a seed give the same bytes on every platform.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(LobbyBodies, ATurnPacksBehindItsEntryAndUnpacksToTheSameBytes) {
  const std::string text = "[SAVE]\nTURN 3\n";
  std::vector<uint8_t> turn;
  for (int i = 0; i < 2000; ++i) turn.insert(turn.end(), text.begin(), text.end());
  std::string body;
  TTurnPackReport report;
  ASSERT_TRUE(PackTurnBody("MP*ALAMO", turn.data(), static_cast<uint32_t>(turn.size()), body, &report));
  EXPECT_EQ(report.level, 9);
  EXPECT_EQ(report.room, LOBBY_TURN_ROOM);
  // 17 is 8 bytes of tag, 8 of entry and the NUL, which is compared too because the length is
  // given. The size read behind it is 2000 times 14, or 28000.
  ASSERT_EQ(body.compare(0, 17, std::string("RUNNING#MP*ALAMO\0", 17)), 0);
  EXPECT_EQ(ZlibRes::GetUncompressedSize(body.data() + 17, static_cast<uint32_t>(body.size() - 17)), turn.size());
  std::string entry;
  std::vector<uint8_t> back;
  ASSERT_EQ(UnpackTurnBody(body.data(), body.size(), entry, back), ETurnUnpack::Ok);
  EXPECT_EQ(entry, "MP*ALAMO");
  EXPECT_EQ(back, turn);
}

TEST(LobbyBodies, RoomGrowsBy64KiBWhileZlibRunsOutOfIt) {
  // Noise does not shrink: 300000 bytes need more than the first 256 KiB.
  const std::vector<uint8_t> turn = Noise(300000, 7);
  std::string body;
  TTurnPackReport report;
  ASSERT_TRUE(PackTurnBody("MP*ALAMO", turn.data(), static_cast<uint32_t>(turn.size()), body, &report));
  // 262144 bytes are too few for 300000 and one step makes 327680, so exactly one growth is
  // expected.
  EXPECT_EQ(report.room, LOBBY_TURN_ROOM + LOBBY_TURN_ROOM_STEP);
  std::string entry;
  std::vector<uint8_t> back;
  ASSERT_EQ(UnpackTurnBody(body.data(), body.size(), entry, back), ETurnUnpack::Ok);
  EXPECT_EQ(back, turn);
}

TEST(LobbyBodies, ABlobThatFailsItsTestIsPackedAgainAtLevel6ThenGivenUp) {
  const std::vector<uint8_t> turn = Noise(1000, 3);
  std::string body;
  TTurnPackReport report;
  int tests = 0;
  // The first call fails by the count alone, without looking at the blob; the second runs the real
  // test.
  const auto failsOnce = [&](const void* blob, uint32_t length) {
    return ++tests > 1 && ZlibRes::TestCompressedData(blob, length);
  };
  ASSERT_TRUE(PackTurnBody("E*S", turn.data(), 1000, body, &report, failsOnce));
  EXPECT_EQ(report.level, 6);
  EXPECT_EQ(tests, 2);
  const auto neverPasses = [](const void*, uint32_t) { return false; };
  // body still holds the turn packed above, so finding it empty shows that a failed pack clears
  // it.
  EXPECT_FALSE(PackTurnBody("E*S", turn.data(), 1000, body, &report, neverPasses));
  EXPECT_TRUE(body.empty());
}

TEST(LobbyBodies, UnpackRefusesABodyItCannotTrustBeforeMakingRoom) {
  std::string good;
  const std::string turn(5000, 'x');
  ASSERT_TRUE(PackTurnBody("A*B", turn.data(), 5000, good));
  const size_t blob = 8 + 3 + 1;
  std::string tooBig = good;
  const uint32_t huge = 1000000;  // below the cap, far above what 20 bytes inflate to
  std::memcpy(tooBig.data() + blob, &huge, 4);
  std::string overCap = std::string("RUNNING#A*B\0", 12) + std::string(4, '\0') + std::string(70000, 'z');
  const uint32_t cap = LOBBY_TURN_MAX_SIZE + 1;
  std::memcpy(overCap.data() + blob, &cap, 4);
  std::string corrupt = good;
  // Offset 10 lies past the four size bytes, so the stated size stays 5000 and the flipped bit
  // damages the stream alone.
  corrupt[blob + 10] = static_cast<char>(corrupt[blob + 10] ^ 0x40);
  struct Row {
    const char* name;
    std::string body;
    ETurnUnpack result;
  };
  // In the second row the NUL is at index 6, inside the eight-byte tag, and must not count as the
  // end of the entry. The third has three bytes after its NUL, one short of a size.
  const Row rows[] = {
      {"no NUL", "RUNNING#A*B", ETurnUnpack::NoEntryEnd},
      {"NUL only in the tag", std::string("RUNNIN\0#A*B", 11), ETurnUnpack::NoEntryEnd},
      {"three size bytes", std::string("RUNNING#A*B\0\1\2\3", 15), ETurnUnpack::NoSize},
      {"size above what the blob can give", tooBig, ETurnUnpack::TooLarge},
      {"size above the cap", overCap, ETurnUnpack::TooLarge},
      {"damaged stream", corrupt, ETurnUnpack::Corrupt},
      {"cut stream", good.substr(0, good.size() - 6), ETurnUnpack::Corrupt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both outputs start filled, so the last two checks prove that a refusal clears them. They are
    // built before the heap count is read, which keeps their own allocations out of it.
    std::string entry = "old";
    std::vector<uint8_t> out(3, 1);
    // A size that is refused gets no room at all.
    const unsigned long before = testsupport::HeapAllocations();
    EXPECT_EQ(UnpackTurnBody(row.body.data(), row.body.size(), entry, out), row.result);
    // The two Corrupt rows state a believable size, so their damage shows only on inflating and
    // allocations are allowed for them.
    if (row.result != ETurnUnpack::Corrupt) {
      EXPECT_EQ(testsupport::HeapAllocations(), before);
    }
    EXPECT_TRUE(entry.empty());
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
