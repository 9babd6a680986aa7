/*
 * Exercises CBattleTextManager, which keeps up to 64 texts placed in the battle, ages them in
 * Update and projects them to the screen in Draw. Texts come in two kinds, tag texts looked up in
 * the global string store and literal texts that carry their own words. The tests follow them
 * through drawing, removal, the map file and the saved battle state, with a fake renderer that
 * gives predictable sizes and records each draw. The string store has to be set before a tag text
 * is shown or read back, since the words are fetched at that moment.
 */
#include "support/Fatal.h"
#include "support/TestPaths.h"
#include "world/WorldFixtures.h"

#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/files/KernelEndian.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/map/BattleTextManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Measures 10 units a character and 16 high; keeps what is drawn.
class FakeTextRenderer : public CBattleTextRenderer {
 public:
  struct Drawn {
    std::u16string text;
    std::int32_t rect[4];
    std::uint32_t colour;
    std::uint32_t shadow;
    // Tells which of the two draw calls was used, as they take different arguments and the manager
    // chooses between them.
    bool unscaled;
  };
  void MeasureText(const char16_t* text, std::uint16_t font, std::int32_t (&rect)[4]) override {
    std::int32_t n = static_cast<std::int32_t>(std::u16string(text).size());
    rect[0] = rect[1] = 0;
    // The font number is added to the width so that a test can see which font was measured: five
    // characters in font 2 give 52.
    rect[2] = 10 * n + font;
    rect[3] = 16;
  }
  void DrawTextUnscaled(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t, std::uint32_t colour) override {
    drawn.push_back({text, {rect[0], rect[1], rect[2], rect[3]}, colour, 0, true});
  }
  void DrawTextEx(const char16_t* text, const std::int32_t (&rect)[4], std::uint16_t, std::uint32_t colour,
                  std::uint32_t shadow, float scale) override {
    EXPECT_EQ(scale, 1.0f);
    drawn.push_back({text, {rect[0], rect[1], rect[2], rect[3]}, colour, shadow, false});
  }
  std::vector<Drawn> drawn;
};

TBattleTextCamera IdentityCamera() {
  TBattleTextCamera camera{};
  // With both matrices the identity, a point's coordinates are already its normalised screen
  // position. The point (0.5, 0.5) on 800 x 600 lands at x = 1.5 / 2 * 800 = 600 and y = 0.5 / 2 *
  // 600 = 150, the numbers the drawing tests expect.
  for (int i = 0; i < 4; ++i) camera.view[i][i] = camera.projection[i][i] = 1.0f;
  camera.screenWidth = 800.0f;
  camera.screenHeight = 600.0f;
  return camera;
}

class BattleTextManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is a global the manager reads when it resolves a tag, so it is set here before any
    // test shows a marker and cleared again in TearDown.
    gStringStore = &strings;
    strings.SetString("IDS_HELLO", u"Hello");
    strings.SetString("IDS_BRIDGE", u"The bridge");
    texts.SetRenderer(&renderer);
  }
  void TearDown() override { gStringStore = nullptr; }

  const float here[3] = {0.5f, 0.5f, 0.5f};
  CStringStore strings{testsupport::MakeTempDir("no-tables").c_str()};
  FakeTextRenderer renderer;
  CBattleTextManager texts;
};

TEST_F(BattleTextManagerTest, EntriesTakeTheirTextAndSizeAndStopAtSixtyFour) {
  texts.ShowTextMarker(here, "IDS_HELLO", 2, 0xFF00FF00, 0.0f, -1, 1000);
  const TBattleText& marker = texts.GetEntry(0);
  EXPECT_EQ(std::u16string(marker.text), u"Hello");
  // Five characters at 10 units plus font 2. The size is measured when the text is shown and kept
  // in the entry. A life of -1 marks a text that does not age.
  EXPECT_EQ(marker.rect[2], 52);
  EXPECT_EQ(marker.flags, 0);
  EXPECT_EQ(marker.life, -1);

  std::u16string longText(200, u'x');
  std::string longTag(100, 'T');
  texts.ShowLiteralText(here, longText.c_str(), 0, 0, 1.0f, 30, 1);
  texts.ShowTextMarker(here, longTag.c_str(), 0, 0, 0.0f, 5, 2);
  // The fields hold 128 characters of text and 64 of tag, each with its terminator, so 127 and 63
  // remain. An unknown tag shows as MISSING_ followed by the tag as cut, which makes 63 T and not
  // 100.
  EXPECT_EQ(std::u16string(texts.GetEntry(1).text), std::u16string(127, u'x'));
  EXPECT_EQ(texts.GetEntry(1).flags, BATTLE_TEXT_LITERAL);
  EXPECT_STREQ(texts.GetEntry(1).tag, "");
  EXPECT_EQ(std::string(texts.GetEntry(2).tag), std::string(63, 'T'));
  EXPECT_EQ(std::u16string(texts.GetEntry(2).text), u"MISSING_" + std::u16string(63, u'T'));

  while (texts.GetCount() < MAX_BATTLE_TEXTS) texts.ShowLiteralText(here, u"x", 0, 0, 0.0f, -1, 7);
  // Past 64 a new text is dropped without an error. The last entry still carries id 7, so nothing
  // was overwritten to make room.
  texts.ShowTextMarker(here, "IDS_HELLO", 0, 0, 0.0f, -1, 99);
  texts.ShowLiteralText(here, u"y", 0, 0, 0.0f, -1, 99);
  EXPECT_EQ(texts.GetCount(), MAX_BATTLE_TEXTS);
  EXPECT_EQ(texts.GetEntry(MAX_BATTLE_TEXTS - 1).id, 7);

  // Switching between tag and literal text.
  TBattleText& entry = texts.GetEntry(1);
  // An entry is either a tag text or a literal one. Setting a tag clears the literal flag, and
  // setting literal text empties the tag, so that a later save does not treat the entry as the
  // other kind.
  texts.SetTextTag(entry, "IDS_BRIDGE");
  EXPECT_EQ(std::u16string(entry.text), u"The bridge");
  EXPECT_EQ(entry.flags, 0);
  texts.SetLiteralText(entry, u"Ford");
  EXPECT_EQ(std::u16string(entry.text), u"Ford");
  EXPECT_STREQ(entry.tag, "");
  EXPECT_EQ(entry.flags, BATTLE_TEXT_LITERAL);
}

TEST_F(BattleTextManagerTest, FloatingTextsRiseFadeAndGo) {
  texts.ShowLiteralText(here, u"Hit!", 0, 0x00FF0000, 1.0f, 30, 5);
  texts.ShowTextMarker(here, "IDS_HELLO", 0, 0x000000FF, 0.0f, -1, 1000);
  texts.SetVisibilityTextMarker(5, false);
  texts.Draw(IdentityCamera());
  ASSERT_EQ(renderer.drawn.size(), 1u);   // the hidden one is skipped
  texts.SetVisibilityTextMarker(5, true);

  for (int frame = 0; frame < 30; ++frame) {
    // Hidden for a while: it keeps ageing and keeps its place.
    bool hidden = frame >= 10 && frame < 20;
    texts.SetVisibilityTextMarker(5, !hidden);
    renderer.drawn.clear();
    texts.Draw(IdentityCamera());
    ASSERT_EQ(renderer.drawn.size(), hidden ? 1u : 2u);
    if (!hidden) {
      const auto& hit = renderer.drawn[0];
      // Alpha is 8 for each tick of life left: 240 at life 30, down to 8 at frame 29. The shadow
      // is black with a quarter of that alpha.
      std::uint32_t alpha = 240u - 8u * static_cast<std::uint32_t>(frame);
      EXPECT_EQ(hit.colour, alpha << 24 | 0xFF0000u) << frame;
      EXPECT_EQ(hit.shadow, (alpha / 4) << 24) << frame;
      EXPECT_FALSE(hit.unscaled);
      EXPECT_EQ(hit.rect[3], 150 - frame) << frame;   // rises one unit a frame
    }
    // A permanent marker is drawn at full alpha, behind its own shadow.
    EXPECT_EQ(renderer.drawn.back().colour, 0xFF0000FFu);
    EXPECT_EQ(texts.GetEntry(0).id, 5);
    texts.Update();
  }
  EXPECT_EQ(texts.GetCount(), 2u);
  // Life has reached 0 after 30 updates, yet the entry is still there; it is the next update that
  // finds it spent. Code that counts entries must allow for this extra tick.
  EXPECT_EQ(texts.GetEntry(0).life, 0);
  texts.Update();   // the 31st update removes it
  ASSERT_EQ(texts.GetCount(), 1u);
  // The marker has moved from slot 1 to slot 0, so indices and references into the list do not
  // survive an Update that removes something.
  EXPECT_EQ(texts.GetEntry(0).id, 1000);
  EXPECT_EQ(texts.GetEntry(0).life, -1);
}

// Ageing is battle state: a saved floating text comes back as high and as faded as it was and
// goes when its life is spent, and the places of spent texts take new ones, however many a
// battle shows over its course.
TEST_F(BattleTextManagerTest, FloatingTextsAgeInTheStateAndFreeTheirPlaces) {
  texts.ShowLiteralText(here, u"Wavering", 0, 0x00FF8040, 1.0f, 30, -1);
  texts.ShowTextMarker(here, "IDS_HELLO", 0, 0x000000FF, 0.0f, -1, 1000);
  for (int tick = 0; tick < 10; ++tick) texts.Update();

  BattleState store;
  texts.WriteState(store);
  CBattleTextManager loaded;
  loaded.SetRenderer(&renderer);
  loaded.ReadState(store);
  renderer.drawn.clear();
  loaded.Draw(IdentityCamera());
  ASSERT_EQ(renderer.drawn.size(), 2u);
  // Ten of 30 ticks have passed: 20 left times 8 gives alpha 160, and at one unit a tick the text
  // has risen 10. Both come from the life and drift in the record.
  EXPECT_EQ(renderer.drawn[0].colour, 160u << 24 | 0xFF8040u) << "20 ticks of life left";
  EXPECT_EQ(renderer.drawn[0].rect[3], 150 - 10) << "risen 10 units";
  EXPECT_EQ(std::u16string(renderer.drawn[1].text), u"Hello");
  // Twenty updates bring the remaining life to 0 and the twenty-first removes the entry.
  for (int tick = 0; tick < 21; ++tick) loaded.Update();
  ASSERT_EQ(loaded.GetCount(), 1u);
  EXPECT_EQ(loaded.GetEntry(0).id, 1000) << "the permanent marker stays";

  // A long battle's hits: each lasts 30 ticks, one every tick, 200 of them; never more than 31
  // stand at once, so none is refused.
  CBattleTextManager battle;
  std::uint32_t shown = 0;
  for (int tick = 0; tick < 200; ++tick) {
    const std::uint32_t before = battle.GetCount();
    battle.ShowLiteralText(here, u"Hit!", 0, 0, 1.0f, 30, tick);
    // ShowLiteralText is judged by the count, since a refused text leaves it unchanged. When a
    // text is added, the one from 30 ticks earlier is still present with life 0, which makes 31;
    // the Update that follows removes it. This manager has no renderer, so showing texts must work
    // without one.
    shown += battle.GetCount() > before ? 1u : 0u;
    battle.Update();
  }
  EXPECT_EQ(shown, 200u);
  EXPECT_LE(battle.GetCount(), 31u);
}

TEST_F(BattleTextManagerTest, DrawingCentresOnTheProjectedPointAndSkipsWhatIsBehind) {
  // Behind the camera here means a negative z after projection; with the identity camera that is
  // the point's own z.
  const float behind[3] = {0.0f, 0.0f, -0.5f};
  texts.ShowLiteralText(here, u"Still", 3, 0x123456, 0.0f, 40, 1);   // 53 units wide
  texts.ShowLiteralText(behind, u"Hidden", 0, 0, 0.0f, 40, 2);
  texts.Draw(IdentityCamera());
  ASSERT_EQ(renderer.drawn.size(), 1u);
  const auto& d = renderer.drawn[0];
  // With no drift the text goes through the unscaled call at full alpha, even though its life is
  // finite. The given colour has no alpha of its own, and 0xFF is put in.
  EXPECT_TRUE(d.unscaled);
  // Half of 53 is 26 in whole numbers, so the text spans 574 to 627. Its bottom edge sits on the
  // projected point at 150 and its top 16 higher.
  EXPECT_EQ(d.rect[0], 600 - 26);
  EXPECT_EQ(d.rect[2], 600 - 26 + 53);
  EXPECT_EQ(d.rect[3], 150);
  EXPECT_EQ(d.rect[1], 134);
  EXPECT_EQ(d.colour, 0xFF123456u);
  // The product of the two matrices is kept from the last Draw and can be asked for afterwards.
  EXPECT_FLOAT_EQ(texts.GetViewProjection()[3][3], 1.0f);
}

TEST_F(BattleTextManagerTest, RemovingMovesTheLastEntryIntoThePlace) {
  // Id 2 stands twice, the second time at the end. Removing slot 1 brings that last entry into the
  // same slot, so a forward scan has to look at the slot again before moving on, or one of the two
  // would stay.
  for (std::int32_t id : {1, 2, 3, 2}) texts.ShowLiteralText(here, u"a", 0, 0, 0.0f, -1, id);
  texts.HideTextMarker(2);
  ASSERT_EQ(texts.GetCount(), 2u);
  EXPECT_EQ(texts.GetEntry(0).id, 1);
  EXPECT_EQ(texts.GetEntry(1).id, 3);
  texts.HideTextMarker(1);
  EXPECT_EQ(texts.GetEntry(0).id, 3);
}

TEST_F(BattleTextManagerTest, OnlyScenarioMarkersWithTagsReachTheMapFile) {
  const float at[3] = {96.5f, 12.0f, -40.25f};
  // The same marker with ids 999 and 1000 shows where scenario markers begin: the lower one is
  // left out of the file. The literal text has a high enough id but no tag, so it is left out too.
  texts.ShowTextMarker(at, "IDS_HELLO", 2, 0xFF10A0C0, 0.0f, -1, 999);
  texts.ShowTextMarker(at, "IDS_HELLO", 2, 0xFF10A0C0, 0.0f, -1, 1000);
  texts.ShowLiteralText(at, u"Literal", 0, 0, 0.0f, -1, 1001);
  texts.ShowTextMarker(at, "IDS_BRIDGE", 1, 0x80FFFFFF, 0.0f, -1, 1002);
  std::string path = testsupport::MakeTempDir("btext") + "/MAP.TXT";
  // Binary mode keeps line ends as plain newlines on every platform, as the comparison below is
  // byte for byte.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  texts.WriteMarkers(file);
  std::fclose(file);
  // Sections are numbered by what is written and not by slot, so the entry in slot 3 becomes
  // BTEXT1. A number taken from the slot would leave a gap, at which reading stops.
  EXPECT_EQ(testsupport::ReadFileBytes(path),
            "\n[BTEXT0]\nID 1000\nPOS 96.500000 , 12.000000 , -40.250000\nFONT 2\nCOLOUR FF10A0C0\nTAG IDS_HELLO\n"
            "\n[BTEXT1]\nID 1002\nPOS 96.500000 , 12.000000 , -40.250000\nFONT 1\nCOLOUR 80FFFFFF\nTAG IDS_BRIDGE\n");

  CParserFile parsed(path.c_str());
  // Reading replaces the four texts present. The file has neither words, size nor life: words are
  // looked up by tag, the size is measured again (10 characters in font 1 make 101) and life
  // becomes -1.
  texts.ReadMarkers(parsed);
  ASSERT_EQ(texts.GetCount(), 2u);
  const TBattleText& second = texts.GetEntry(1);
  EXPECT_EQ(second.id, 1002);
  EXPECT_FLOAT_EQ(second.position[2], -40.25f);
  EXPECT_EQ(second.font, 1);
  EXPECT_EQ(second.colour, 0x80FFFFFFu);
  EXPECT_EQ(std::u16string(second.text), u"The bridge");
  EXPECT_EQ(second.rect[2], 101);
  EXPECT_EQ(second.life, -1);

  // Numbering stops at the first gap.
  std::string gap = "[BTEXT0]\nID 1000\nTAG IDS_HELLO\n[BTEXT1]\nID 1001\n[BTEXT3]\nID 1003\n";
  CParserFile gapped(gap.data(), gap.size(), false, nullptr);
  texts.ReadMarkers(gapped);
  ASSERT_EQ(texts.GetCount(), 2u);
  EXPECT_EQ(texts.GetEntry(1).id, 1001);
  EXPECT_STREQ(texts.GetEntry(1).tag, "");
  EXPECT_FLOAT_EQ(texts.GetEntry(1).position[0], 0.0f);
}

TEST_F(BattleTextManagerTest, StateRoundTripsInTheCurrentLanguage) {
  texts.ShowTextMarker(here, "IDS_HELLO", 1, 0xFF112233, 0.0f, -1, 1000);
  texts.ShowLiteralText(here, u"Literal", 0, 0x00445566, 0.5f, 12, 3);
  texts.Update();
  BattleState store;
  texts.WriteState(store);
  CBattleTextManager empty;
  // A second state follows the first in the same store. The manager that reads both in turn must
  // consume exactly its own bytes each time, and the empty state must clear what the first one
  // loaded.
  empty.WriteState(store);

  // Changing the string between writing and reading stands for a change of language: the tag text
  // returns as Bonjour with its width measured afresh, 7 * 10 + 1 = 71, while the literal text
  // keeps its words.
  strings.SetString("IDS_HELLO", u"Bonjour");
  CBattleTextManager loaded;
  loaded.SetRenderer(&renderer);
  loaded.ReadState(store);
  ASSERT_EQ(loaded.GetCount(), 2u);
  EXPECT_EQ(std::u16string(loaded.GetEntry(0).text), u"Bonjour");
  EXPECT_EQ(loaded.GetEntry(0).rect[2], 71);
  EXPECT_EQ(std::u16string(loaded.GetEntry(1).text), u"Literal");
  EXPECT_EQ(loaded.GetEntry(1).life, 11);
  EXPECT_FLOAT_EQ(loaded.GetEntry(1).drift, 0.5f);
  EXPECT_EQ(loaded.GetEntry(1).colour, 0x00445566u);
  EXPECT_EQ(loaded.GetEntry(1).flags, BATTLE_TEXT_LITERAL);
  loaded.ReadState(store);
  EXPECT_EQ(loaded.GetCount(), 0u);
}

// Two machines with the same battle, one in another language and without fonts: their battle
// states are the same bytes. A state written with the words and sizes in it (as stores were
// before) still reads, in the reader's language.
TEST_F(BattleTextManagerTest, TheStateIsTheSameBytesWhateverTheLanguageAndFonts) {
  auto play = [this](CBattleTextManager& on) {
    on.ShowTextMarker(here, "IDS_HELLO", 1, 0xFF112233, 0.0f, -1, 1000);
    on.ShowTextMarker(here, "IDS_NOWHERE", 2, 0xFF112233, 1.0f, 20, -1);
    on.ShowLiteralText(here, u"Literal", 0, 0x00445566, 0.5f, 12, 3);
    on.Update();
  };
  auto bytes = [](const CBattleTextManager& from) {
    BattleState store;
    from.WriteState(store);
    // A state is a four-byte count followed by records of fixed size, here three of them.
    std::vector<std::uint8_t> out(4 + 3 * BATTLE_TEXT_RECORD_SIZE);
    store.Read(out.data(), 4);
    store.Read(out.data() + 4, 3 * BATTLE_TEXT_RECORD_SIZE);
    return out;
  };
  play(texts);
  CStringStore french{testsupport::MakeTempDir("no-tables").c_str()};
  french.SetString("IDS_HELLO", u"Bonjour");
  // The global store is switched just while the second manager shows its texts. That manager also
  // has no renderer, so it differs in both words and measured sizes.
  gStringStore = &french;
  CBattleTextManager elsewhere;
  play(elsewhere);
  gStringStore = &strings;
  // Makes sure the two managers really hold different words; otherwise equal bytes would prove
  // nothing.
  ASSERT_NE(std::u16string(elsewhere.GetEntry(0).text), std::u16string(texts.GetEntry(0).text));
  const std::vector<std::uint8_t> written = bytes(texts);
  EXPECT_EQ(written, bytes(elsewhere));
  // Offset 4 skips the count, and 112 is where the words start in a record. Offset 20 below is the
  // third value of the rectangle, its right edge, which would hold a literal text's width.
  EXPECT_EQ(KernelReadLE16(&written[4 + 112]), 0u) << "a tag text keeps no words";
  EXPECT_EQ(KernelReadLE32(&written[4 + 2 * BATTLE_TEXT_RECORD_SIZE + 20]), 0u) << "no measured size";
  EXPECT_EQ(KernelReadLE16(&written[4 + 2 * BATTLE_TEXT_RECORD_SIZE + 112]), u'L') << "a literal text keeps its own";

  std::vector<std::uint8_t> older(written.begin() + 4, written.begin() + 4 + BATTLE_TEXT_RECORD_SIZE);
  // Builds an older record from a new one by filling the rectangle with 99 and the words with a
  // stale text. The reader must ignore both for a tag text and work them out from the tag: Hello,
  // 51 wide.
  for (std::uint32_t i = 0; i < 4; ++i) KernelWriteLE32(&older[12 + 4 * i], 99);
  for (std::uint32_t i = 0; i < 5; ++i) KernelWriteLE16(&older[112 + 2 * i], u"Words"[i]);
  BattleState store;
  std::uint8_t count[4];
  KernelWriteLE32(count, 1);
  store.Write(count, 4);
  store.Write(older.data(), BATTLE_TEXT_RECORD_SIZE);
  CBattleTextManager loaded;
  loaded.SetRenderer(&renderer);
  loaded.ReadState(store);
  ASSERT_EQ(loaded.GetCount(), 1u);
  EXPECT_EQ(std::u16string(loaded.GetEntry(0).text), u"Hello");
  EXPECT_EQ(loaded.GetEntry(0).rect[2], 51);
  EXPECT_EQ(loaded.GetEntry(0).rect[0], 0);
}

TEST_F(BattleTextManagerTest, TheStateRecordKeepsItsBytesAtFixedOffsets) {
  const float at[3] = {1.0f, -2.0f, 0.5f};
  texts.ShowLiteralText(at, u"AB", 3, 0x11223344, 0.25f, 9, 77);
  BattleState store;
  texts.WriteState(store);
  std::uint8_t count[4];
  // The count has to be read first, since each Read carries on where the last one ended.
  store.Read(count, 4);
  EXPECT_EQ(KernelReadLE32(count), 1u);
  std::vector<std::uint8_t> r(BATTLE_TEXT_RECORD_SIZE);
  store.Read(r.data(), BATTLE_TEXT_RECORD_SIZE);
  // Floats are stored as their IEEE 754 bit patterns in little-endian order, so 1.0 reads as
  // 0x3F800000.
  EXPECT_EQ(KernelReadLE32(&r[0]), 0x3F800000u);
  EXPECT_EQ(KernelReadLE32(&r[4]), 0xC0000000u);
  EXPECT_EQ(KernelReadLE32(&r[8]), 0x3F000000u);
  EXPECT_EQ(KernelReadLE32(&r[32]), 9u);           // life
  EXPECT_EQ(KernelReadLE16(&r[36]), 3u);           // font
  EXPECT_EQ(KernelReadLE16(&r[38]), BATTLE_TEXT_LITERAL);
  EXPECT_EQ(KernelReadLE32(&r[40]), 0x11223344u);  // colour
  EXPECT_EQ(KernelReadLE32(&r[44]), 0x3E800000u);  // drift speed
  // The tag takes 64 bytes from 48 and the words 128 two-byte units from 112, which leads to the
  // id at 368. Moving or resizing a field would make existing states unreadable.
  EXPECT_EQ(r[48], 0) << "a literal text has no tag";
  EXPECT_EQ(KernelReadLE16(&r[112]), u'A');
  EXPECT_EQ(KernelReadLE16(&r[114]), u'B');
  EXPECT_EQ(KernelReadLE16(&r[116]), 0u);
  EXPECT_EQ(KernelReadLE32(&r[368]), 77u);         // id, the last field
}

TEST_F(BattleTextManagerTest, DamagedStatesAreRefusedOrMadeSafe) {
  BattleState tooMany;
  std::uint8_t count[4];
  KernelWriteLE32(count, 65);
  tooMany.Write(count, 4);
  // Supplies the bytes for all 65 records, so it is the count that is refused and not a short
  // store.
  std::vector<std::uint8_t> records(65 * BATTLE_TEXT_RECORD_SIZE);
  tooMany.Write(records.data(), static_cast<std::uint32_t>(records.size()));
  EXPECT_FATAL(texts.ReadState(tooMany), "Too many battle texts in the saved state: 65, max is 64");

  // Tag and text run to the end of their fields: both are cut to end inside them.
  BattleState unterminated;
  KernelWriteLE32(count, 1);
  unterminated.Write(count, 4);
  // Filling the record with one byte leaves no terminator in either string field. The literal flag
  // is needed, since a tag text would have its words looked up and the stored ones would go
  // untested.
  std::vector<std::uint8_t> record(BATTLE_TEXT_RECORD_SIZE, 'A');
  KernelWriteLE16(&record[36], 0);   // font
  KernelWriteLE16(&record[38], BATTLE_TEXT_LITERAL);
  unterminated.Write(record.data(), BATTLE_TEXT_RECORD_SIZE);
  texts.ReadState(unterminated);
  ASSERT_EQ(texts.GetCount(), 1u);
  EXPECT_EQ(std::string(texts.GetEntry(0).tag), std::string(63, 'A'));
  EXPECT_EQ(std::u16string(texts.GetEntry(0).text).size(), 127u);

  // From outside, a damaged state is refused and the texts stay as they were.
  std::string reason;
  BattleState tooManyAgain;
  KernelWriteLE32(count, 65);
  tooManyAgain.Write(count, 4);
  tooManyAgain.Write(records.data(), static_cast<std::uint32_t>(records.size()));
  // The same count that is fatal in ReadState gives false and the same message here, so the caller
  // can carry on.
  EXPECT_FALSE(texts.ReadUntrustedState(tooManyAgain, reason));
  EXPECT_EQ(reason, "Too many battle texts in the saved state: 65, max is 64");
  BattleState cut;
  KernelWriteLE32(count, 1);
  cut.Write(count, 4);   // one text promised, none follows
  EXPECT_FALSE(texts.ReadUntrustedState(cut, reason));
  // The cut state had a valid count, so it fails while its record is being read. The earlier text
  // must survive that, which means the list may be replaced only after the whole state has been
  // read.
  ASSERT_EQ(texts.GetCount(), 1u);
  EXPECT_EQ(std::string(texts.GetEntry(0).tag), std::string(63, 'A'));
}

}  // namespace

namespace {

TEST(BattleTextShift, AResizedMapMovesItsMarkersAndKeepsThemOnIt) {
  worldtest::FakeMapHost host;
  CBattleTextManager texts;
  // ResizeMap is not given the text manager; it reaches the markers through the host, so the link
  // has to be set before the map is resized.
  host.texts = &texts;
  CBattleMap map;
  ASSERT_TRUE(map.ResizeMap(20, 20, 0, 0, "", false, 0));
  const float inside[3] = {100.0f, 5.0f, -100.0f};
  const float nearEdge[3] = {10.0f, 0.0f, -600.0f};
  texts.ShowLiteralText(inside, u"a", 0, 0, 0.0f, -1, 1000);
  texts.ShowLiteralText(nearEdge, u"b", 0, 0, 0.0f, -1, 1001);
  // The content moves two tiles left and one down on a 10 x 10 map.
  ASSERT_TRUE(map.ResizeMap(10, 10, 2, -1, "", true, 0));
  // Two tiles of 32 units come off x, 100 - 64 = 36. An offset of -1 moves the content one tile
  // down, which is further into negative z: -100 - 32 = -132. The height is not changed.
  EXPECT_FLOAT_EQ(texts.GetEntry(0).position[0], 36.0f);
  EXPECT_FLOAT_EQ(texts.GetEntry(0).position[1], 5.0f);
  EXPECT_FLOAT_EQ(texts.GetEntry(0).position[2], -132.0f);
  // This marker would land at (-54, -632), outside the new map. Each axis is held to the map by
  // itself, giving 0 and -320, the far edge of ten tiles.
  EXPECT_FLOAT_EQ(texts.GetEntry(1).position[0], 0.0f);
  EXPECT_FLOAT_EQ(texts.GetEntry(1).position[2], -320.0f);
}

}  // namespace
