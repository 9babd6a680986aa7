// Text layout and drawing with the test face at 16 pixels: every glyph advances 8, every
// line is 16 high, and a glyph's quad is its 8 x 12 cell, 1 right of and 2 below the pen.
#include "engine/fonts/FontAtlas.h"
#include "engine/fonts/TextMarkup.h"

#include "FontTestFolder.h"
#include "RecordingTextTarget.h"
#include "engine/device/ScreenGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas.LoadFace("CORE/BOX.TTF", 16);
    atlas.Build();
    font = atlas.FindFont("CORE/BOX.TTF", 16);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gGlyphScale = 1.0f;
  }

  // Draws and returns the pen positions of the quads (glyph top-left less the cell offset, the
  // cell drawn a row up so that its rim row lies above the ink).
  std::vector<std::pair<int32_t, int32_t>> Pens(const char16_t* text, KernelRect rect, uint32_t flags,
                                                uint32_t pass = 0) {
    target.glyphs.clear();
    font->DrawString(text, rect, flags, pass, nullptr);
    std::vector<std::pair<int32_t, int32_t>> pens;
    for (const auto& g : target.glyphs) pens.emplace_back(g.Left() - 1, g.Top() - 1);
    return pens;
  }
  KernelRect Measure(const char16_t* text, KernelRect rect, uint32_t flags = 0) {
    font->DrawString(text, rect, flags | FONT_MEASURE, 0, nullptr);
    return rect;
  }

  FontTestFolder folder{"text-drawing"};
  CFontAtlas atlas;
  FTBitmapFont* font = nullptr;
  RecordingTextTarget target;
};

using PenList = std::vector<std::pair<int32_t, int32_t>>;

TEST(TextMarkup, TagsBecomeCodesAndAnythingElseStaysAsTyped) {
  const struct {
    const char16_t* text;
    std::u16string codes;
  } cases[] = {
      {u"X<b>Y</b>Z", u"X\x01Y\x02Z"},
      {u"<i>a</i>", u"\x03" u"a\x04"},
      {u"a<br>b<br/>c</br>d", u"a\rb\rc\rd"},
      {u"<p>t</p>", u"\x05t\x06"},
      {u"<h1>T</h5>", u"\x0ET\x14\x13"},
      {u"</h6>", u"\x14\x13"},
      {u"<hr>", u"\x07"},
      {u"<x>", u"<x>"},
      {u"<B>", u"<B>"},    // case counts
      {u"<h6>", u"<h6>"},  // no such opening tag
      {u"a<b", u"a<b"},
      {u"<<b>>", u"<\x01>"},
  };
  for (const auto& c : cases) {
    std::u16string out(std::char_traits<char16_t>::length(c.text) + 1, u'?');
    const uint32_t length = PreprocessMarkup(c.text, out.data());
    EXPECT_EQ(out.substr(0, length), c.codes);
    EXPECT_EQ(out[length], 0);
  }
}

TEST_F(TextDrawing, BoldDrawsEachGlyphFourTimesExceptInTheOutlinePass) {
  EXPECT_EQ(Pens(u"X<b>Y</b>Z", {0, 0, 200, 50}, 0),
            (PenList{{0, 0}, {8, 0}, {8, 1}, {9, 1}, {9, 0}, {16, 0}}));
  EXPECT_EQ(target.flushes, (std::vector<uint32_t>{0}));
  EXPECT_EQ(Pens(u"X<b>Y</b>Z", {0, 0, 200, 50}, 0, FONT_PASS_OUTLINE), (PenList{{0, 0}, {8, 0}, {16, 0}}));
  EXPECT_EQ(target.flushes.back(), FONT_PASS_OUTLINE);
  // Headings are bold until their end, and end the line.
  EXPECT_EQ(Pens(u"<h2>H</h2>x", {0, 0, 200, 50}, 0), (PenList{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 16}}));
}

TEST_F(TextDrawing, UnknownTagsAndLiteralTextShowAsTyped) {
  EXPECT_EQ(Pens(u"<x>", {0, 0, 200, 50}, 0).size(), 3u);
  // A peer's "<b>" in a literal text: four plain glyphs, and the break still breaks.
  EXPECT_EQ(Pens(u"<b>Y\nZ", {0, 0, 200, 50}, FONT_LITERAL),
            (PenList{{0, 0}, {8, 0}, {16, 0}, {24, 0}, {0, 16}}));
}

TEST_F(TextDrawing, BreaksEndLinesAndACarriageReturnLineFeedPairIsOne) {
  const struct {
    const char16_t* text;
    PenList pens;
  } cases[] = {
      {u"AB<br>C", {{0, 0}, {8, 0}, {0, 16}}},
      {u"AB\r\nC", {{0, 0}, {8, 0}, {0, 16}}},
      {u"AB\n\rC", {{0, 0}, {8, 0}, {0, 16}}},
      {u"A\r\n\r\nC", {{0, 0}, {0, 32}}},
      {u"A\n\nC", {{0, 0}, {0, 32}}},
      {u"A</p>C", {{0, 0}, {0, 5}}},  // a paragraph's end: the gap makes the line 5 high
  };
  for (const auto& c : cases) EXPECT_EQ(Pens(c.text, {0, 0, 200, 100}, 0), c.pens) << std::string(c.text, c.text + 1);
}

TEST_F(TextDrawing, WordWrapBreaksBeforeTheWordThatDoesNotFit) {
  // 64 pixels hold seven glyphs: the eighth reaches the limit.
  EXPECT_EQ(Pens(u"hello world", {0, 0, 64, 100}, FONT_WORD_WRAP),
            (PenList{{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {0, 16}, {8, 16}, {16, 16}, {24, 16}, {32, 16}}));
  // Several spaces: the line ends at the first of them and the next starts after the last.
  EXPECT_EQ(Pens(u"ab   cdefgh", {0, 0, 64, 100}, FONT_WORD_WRAP),
            (PenList{{0, 0}, {8, 0}, {0, 16}, {8, 16}, {16, 16}, {24, 16}, {32, 16}, {40, 16}}));
  // One long word breaks inside; without 0x10 every text breaks at the character.
  EXPECT_EQ(Pens(u"helloworld", {0, 0, 64, 100}, FONT_WORD_WRAP).back(), (std::pair<int32_t, int32_t>{16, 16}));
  EXPECT_EQ(Pens(u"hello world", {0, 0, 64, 100}, 0).back(), (std::pair<int32_t, int32_t>{24, 16}));
  // A glyph wider than the rectangle still makes a line.
  EXPECT_EQ(Pens(u"AB", {0, 0, 4, 100}, FONT_WORD_WRAP), (PenList{{0, 0}, {0, 16}}));
  // Single-line: nothing wraps, and 10 and 13 are characters (without cells here). The
  // space's empty 2 x 2 cell is drawn too, at its own offset.
  EXPECT_EQ(Pens(u"A B\nC", {0, 0, 16, 100}, FONT_SINGLE_LINE | FONT_WORD_WRAP),
            (PenList{{0, 0}, {7, 10}, {16, 0}, {24, 0}}));
}

TEST_F(TextDrawing, AParagraphStartMovesTheLineDownByFivePixelsPer768Lines) {
  EXPECT_EQ(Pens(u"<p>A", {0, 0, 200, 100}, 0), (PenList{{0, 5}}));
  gScreenHeight = 1536;
  EXPECT_EQ(Pens(u"<p>A", {0, 0, 200, 100}, 0), (PenList{{0, 10}}));
}

TEST_F(TextDrawing, AlignmentAndVerticalCentring) {
  EXPECT_EQ(Pens(u"AB", {10, 20, 110, 120}, FONT_CENTRE), (PenList{{52, 20}, {60, 20}}));
  EXPECT_EQ(Pens(u"AB", {10, 20, 110, 120}, FONT_RIGHT), (PenList{{94, 20}, {102, 20}}));
  EXPECT_EQ(Pens(u"AB", {10, 20, 110, 120}, FONT_VCENTRE), (PenList{{10, 62}, {18, 62}}));
  // A line wider than the rectangle is not moved left of it.
  EXPECT_EQ(Pens(u"ABC", {10, 20, 14, 120}, FONT_RIGHT | FONT_SINGLE_LINE).front(),
            (std::pair<int32_t, int32_t>{10, 20}));
  // Each line is centred on its own.
  EXPECT_EQ(Pens(u"AB<br>ABCD", {0, 0, 100, 100}, FONT_CENTRE).front(), (std::pair<int32_t, int32_t>{42, 0}));
  EXPECT_EQ(Pens(u"AB<br>ABCD", {0, 0, 100, 100}, FONT_CENTRE).back(), (std::pair<int32_t, int32_t>{58, 16}));
  // A last letter whose ink reaches past its advance (2 pixels here) moves the line left by
  // that much, so the right edge does not cut it.
  auto* narrow = const_cast<FTBitmapChar*>(font->GetChar(u'B'));
  narrow->advance = 6;
  EXPECT_EQ(Pens(u"AB", {10, 20, 110, 120}, FONT_RIGHT), (PenList{{94, 20}, {102, 20}}));
  // Its ink: the cell less the one-pixel rim the atlas leaves around each glyph.
  EXPECT_EQ(target.glyphs.back().Left() + narrow->width - 1, 110);
}

TEST_F(TextDrawing, MeasuringWritesTheBottomAndForSeveralLinesTheWidestEnd) {
  EXPECT_EQ(Measure(u"A", {0, 0, 1024, 1024}), (KernelRect{0, 0, 1024, 16}));
  EXPECT_EQ(Measure(u"AB<br>ABC", {0, 0, 1024, 1024}), (KernelRect{0, 0, 25, 32}));
  // No width: no limit, and the right edge follows the text.
  EXPECT_EQ(Measure(u"hello world", {5, 5, 5, 5}, FONT_WORD_WRAP), (KernelRect{5, 5, 94, 21}));
  // Wrapped lines never make the rectangle wider than it was.
  EXPECT_EQ(Measure(u"aaaa aaaa", {0, 0, 40, 0}, FONT_WORD_WRAP), (KernelRect{0, 0, 33, 32}));
  EXPECT_EQ(Measure(u"", {0, 0, 40, 40}), (KernelRect{0, 0, 40, 0}));
  EXPECT_TRUE(target.glyphs.empty());
  EXPECT_TRUE(target.flushes.empty());
}

TEST_F(TextDrawing, TheCaretFollowsItsCharacter) {
  TTextCaret caret;
  KernelRect rect{10, 20, 110, 120};
  caret.target = TEXT_CARET_START;
  font->DrawString(u"AB", rect, FONT_CENTRE, 0, nullptr, &caret);
  EXPECT_EQ((std::vector<int32_t>{caret.x, caret.y, caret.advance, caret.lineHeight}),
            (std::vector<int32_t>{60, 20, 0, 16}));
  caret.target = 1;
  font->DrawString(u"AB", rect, 0, 0, nullptr, &caret);
  EXPECT_EQ((std::vector<int32_t>{caret.x, caret.y, caret.advance}), (std::vector<int32_t>{18, 20, 8}));
  caret.target = TEXT_CARET_EVERY;
  font->DrawString(u"ABC", rect, 0, 0, nullptr, &caret);
  EXPECT_EQ((std::vector<int32_t>{caret.x, caret.y, caret.advance}), (std::vector<int32_t>{26, 20, 8}));
  // At a break the caret goes to the start of the next line.
  caret.target = 1;
  font->DrawString(u"A\nB", rect, 0, 0, nullptr, &caret);
  EXPECT_EQ((std::vector<int32_t>{caret.x, caret.y, caret.advance}), (std::vector<int32_t>{10, 36, 0}));
  // A character without a cell gives advance 0.
  caret.target = 1;
  font->DrawString(u"A~B", rect, 0, 0, nullptr, &caret);
  EXPECT_EQ((std::vector<int32_t>{caret.x, caret.advance}), (std::vector<int32_t>{18, 0}));
}

TEST_F(TextDrawing, ItalicLeansTheTopCornersAndTheScaleSizesTheQuad) {
  Pens(u"<i>A", {0, 0, 200, 50}, 0);
  ASSERT_EQ(target.glyphs.size(), 1u);
  const auto& g = target.glyphs[0];
  const float lean = 2.0f * 1024 * 12 / 10240.0f;
  EXPECT_FLOAT_EQ(g.x[0], 1.0f + lean);
  EXPECT_FLOAT_EQ(g.x[1], 9.0f + lean);
  EXPECT_FLOAT_EQ(g.x[2], 9.0f);
  EXPECT_FLOAT_EQ(g.x[3], 1.0f);
  EXPECT_FLOAT_EQ(g.u[0], g.u[3]);
  EXPECT_FLOAT_EQ(g.v[0], g.v[1]);

  gGlyphScale = 2.0f;
  EXPECT_EQ(Pens(u"AB", {0, 0, 200, 50}, 0), (PenList{{0, 0}, {8, 0}}));  // advances stay
  EXPECT_FLOAT_EQ(target.glyphs[0].x[1] - target.glyphs[0].x[0], 16.0f);
  EXPECT_FLOAT_EQ(target.glyphs[0].y[2] - target.glyphs[0].y[0], 24.0f);
}

TEST_F(TextDrawing, DrawingClipsToTheTextOrTheClipGivenAndPutsTheClipBack) {
  KernelRect rect{10, 10, 50, 50};
  font->DrawString(u"A", rect, 0, 0, nullptr);
  const KernelRect clip{30, 0, 200, 40};
  font->DrawString(u"A", rect, 0, 0, &clip);
  const KernelRect outside{2000, 2000, 2100, 2100};
  font->DrawString(u"A", rect, 0, 0, &outside);
  EXPECT_EQ(target.clips, (std::vector<KernelRect>{{10, 10, 50, 50},
                                                   {0, 0, 1024, 768},
                                                   {30, 0, 200, 40},
                                                   {0, 0, 1024, 768},
                                                   {2000, 2000, 2000, 2000},
                                                   {0, 0, 1024, 768}}));
}

TEST_F(TextDrawing, TheLastCharacterCanBeLeftOutAndLongTextsLayOutWhole) {
  EXPECT_EQ(Pens(u"AB", {0, 0, 200, 50}, FONT_SKIP_LAST), (PenList{{0, 0}}));
  const std::u16string text(600, u'a');
  EXPECT_EQ(Pens(text.c_str(), {0, 0, 10, 50}, FONT_SINGLE_LINE).size(), 600u);
  const std::u16string tagged = std::u16string(300, u'a') + u"<b>" + std::u16string(300, u'a');
  EXPECT_EQ(Pens(tagged.c_str(), {0, 0, 10, 50}, FONT_SINGLE_LINE).size(), 300u + 4 * 300u);
}

}  // namespace
