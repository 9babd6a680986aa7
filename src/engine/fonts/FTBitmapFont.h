#pragma once
// FTBitmapFont: one TrueType face at one pixel height, its glyph cells in the atlas, and the
// drawing of text with it: markup, line breaks, word wrap, alignment, vertical centring,
// bold and italic, clipping, measuring, and the caret query of edit boxes. Every glyph is one
// quad of the current text target's batch, flushed once at the end of the call.
//
// Markup and the bold and italic state belong to each call. A literal call takes the text as
// typed: no tags, and no formatting codes; only line breaks act (chat and player names).
#include "engine/fonts/FTBitmapChar.h"
#include "kernel/maths/KernelRect.h"

#include <cstdint>
#include <memory>

class CFontAtlas;
typedef struct FT_FaceRec_* FT_Face;

inline constexpr uint32_t FONT_CHAR_SLOTS = 1310;
inline constexpr uint32_t FONT_PATH_SIZE = 64;
// The pixel width of text without a width limit.
inline constexpr int32_t FONT_UNLIMITED_WIDTH = 102400;

// Layout flags.
inline constexpr uint32_t FONT_CENTRE = 0x1;
inline constexpr uint32_t FONT_RIGHT = 0x2;
inline constexpr uint32_t FONT_VCENTRE = 0x4;
inline constexpr uint32_t FONT_WORD_WRAP = 0x10;
inline constexpr uint32_t FONT_SINGLE_LINE = 0x20;
inline constexpr uint32_t FONT_MEASURE = 0x400;
inline constexpr uint32_t FONT_LITERAL = 0x1000;
inline constexpr uint32_t FONT_SKIP_LAST = 0x80000000u;
// Pass bit: the outline texture, without bold.
inline constexpr uint32_t FONT_PASS_OUTLINE = 1;

// Which characters the caret query follows.
inline constexpr int32_t TEXT_CARET_EVERY = -2;  // every character: the result is the last one
inline constexpr int32_t TEXT_CARET_START = -1;  // only the start of the text

// The caret query: where the character at `target` (an index into the text) was placed,
// with its advance (0 when it has no cell), and the font's line height.
struct TTextCaret {
  int32_t target = TEXT_CARET_START;
  int32_t x = 0;
  int32_t y = 0;
  int32_t advance = 0;
  int32_t lineHeight = 0;
};

// What a layout reached: the widest pen x, the final pen y and the lines laid out.
struct TTextExtent {
  int32_t maxX = 0;
  int32_t bottom = 0;
  int32_t lines = 0;
};

class FTBitmapFont {
 public:
  // A font without glyphs yet; `face` may be null (a font made by hand). A path of 64
  // characters or more is fatal.
  FTBitmapFont(CFontAtlas* atlas, FT_Face face, int32_t size, int32_t lineHeight, const char* path);
  ~FTBitmapFont();
  FTBitmapFont(const FTBitmapFont&) = delete;
  FTBitmapFont& operator=(const FTBitmapFont&) = delete;

  // Lays the text out in the rectangle and draws it, or with FONT_MEASURE only measures it
  // and writes the rectangle back: the bottom becomes the final pen y, and when two or more
  // lines were laid out or the rectangle has no width, the right edge becomes the widest pen
  // x + 1 (kept within a right edge that lay beyond the left). `clip` (the rectangle when
  // null) narrows the target's clip while drawing.
  void DrawString(const char16_t* text, KernelRect& rect, uint32_t flags, uint32_t pass, const KernelRect* clip,
                  TTextCaret* caret = nullptr);
  // The layout alone, as DrawString runs it.
  TTextExtent Layout(const char16_t* text, const KernelRect& rect, uint32_t flags, uint32_t pass,
                     TTextCaret* caret);
  // One quad at pen (x, y) moved by (dx, dy); italic leans the top corners right.
  void DrawGlyph(const FTBitmapChar* cell, int32_t x, int32_t y, bool italic, int32_t dx, int32_t dy) const;

  // The cell of a character code, or null (no glyph, or a code of 1310 or more).
  const FTBitmapChar* GetChar(uint32_t code) const { return code < FONT_CHAR_SLOTS ? mSlots[code] : nullptr; }
  // Makes the block of `count` cells; it may be made once.
  void AllocateCells(uint32_t count);
  // The next cell of the block, put in the code's slot.
  FTBitmapChar* AddCell(uint32_t code);
  // Adds to every cell's y offset.
  void ShiftCells(int32_t dy);

  CFontAtlas* GetAtlas() const { return mAtlas; }
  void ReleaseFace();
  int32_t GetSize() const { return mSize; }
  int32_t GetLineHeight() const { return mLineHeight; }
  const char* GetPath() const { return mPath; }
  FTBitmapChar* GetCells() const { return mBitmapCharStore.get(); }
  uint32_t GetCellCount() const { return mBitmapCharStoreCount; }

 private:
  int32_t Advance(char16_t code) const;

  CFontAtlas* mAtlas;
  FT_Face mFace;
  const FTBitmapChar* mSlots[FONT_CHAR_SLOTS] = {};
  std::unique_ptr<FTBitmapChar[]> mBitmapCharStore;
  uint32_t mBitmapCharStoreCount = 0;
  uint32_t mCellsUsed = 0;
  int32_t mSize;
  int32_t mLineHeight;
  char mPath[FONT_PATH_SIZE] = {};
};
