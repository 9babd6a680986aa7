/*
 * Turns text into glyph quads for the current text target, or only measures it. DrawString narrows
 * the target's clip, runs Layout and flushes the batch; for measuring it runs the same Layout and
 * writes the rectangle back. Layout takes the text line by line: one scan finds where the line
 * ends and how wide it is, a second places its glyphs and answers the caret query. Glyphs come
 * from a block of cells that must be allocated once, before cells are added to it. Drawing needs a
 * target set beforehand and does nothing without one, while measuring needs none.
 */
#include "engine/fonts/FTBitmapFont.h"

#include "engine/device/ScreenGlobals.h"
#include "engine/fonts/TextMarkup.h"
#include "engine/fonts/TextTarget.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/maths/KernelRect.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>

namespace {

CMTextTarget* gTextTarget = nullptr;

// Accepts a null caret, so callers need no check. TEXT_CARET_START is -1 and matches no index;
// Layout answers it separately.
bool IsCaretAt(const TTextCaret* caret, int32_t index) {
  return caret && (caret->target == TEXT_CARET_EVERY || caret->target == index);
}

void SetCaret(TTextCaret* caret, int32_t x, int32_t y, int32_t advance, int32_t lineHeight) {
  caret->x = x;
  caret->y = y;
  caret->advance = advance;
  caret->lineHeight = lineHeight;
}

}  // namespace

// Scales only the size of a quad, not its offsets or the advance, so pen positions and measured
// widths stay the same whatever its value.
float gGlyphScale = 1.0f;

void SetTextTarget(CMTextTarget* target) { gTextTarget = target; }
CMTextTarget* GetTextTarget() { return gTextTarget; }

// The half texel puts the edges on the centres of the outermost texels: a cell at x 10, 12 wide,
// in an atlas of 256 runs from 10.5/256 to 21.5/256.
void FTBitmapChar::SetTextureCoordinates(int32_t atlasWidth, int32_t atlasHeight) {
  const float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
  uMin = static_cast<float>(x) / w + 0.5f / w;
  vMin = static_cast<float>(y) / h + 0.5f / h;
  uMax = static_cast<float>(x + width) / w - 0.5f / w;
  vMax = static_cast<float>(y + height) / h - 0.5f / h;
}

FTBitmapFont::FTBitmapFont(CFontAtlas* atlas, FT_Face face, int32_t size, int32_t lineHeight, const char* path)
    : mAtlas(atlas), mFace(face), mSize(size), mLineHeight(lineHeight) {
  if (!path) path = "";
  if (std::strlen(path) >= FONT_PATH_SIZE) KernelFatalErrorF("Filename too long in FontAtlas");
  // Copies at most 63 characters; the last byte stays zero from the member's initialiser and ends
  // the string.
  std::strncpy(mPath, path, FONT_PATH_SIZE - 1);
}

// A cell still holds a glyph only if the atlas was not rendered. FreeType's library must still be
// alive at this point, for the glyphs as well as for the face.
FTBitmapFont::~FTBitmapFont() {
  for (uint32_t i = 0; i < mCellsUsed; ++i) {
    if (mBitmapCharStore[i].glyph) FT_Done_Glyph(mBitmapCharStore[i].glyph);
  }
  ReleaseFace();
}

// May be called again, since the pointer is cleared. Layout and drawing use only the cells, so the
// font keeps working without its face.
void FTBitmapFont::ReleaseFace() {
  if (mFace) FT_Done_Face(mFace);
  mFace = nullptr;
}

// The block never grows: the slots, and the atlas's own list, hold plain pointers into it, which a
// move would break. The count must therefore cover every later AddCell.
void FTBitmapFont::AllocateCells(uint32_t count) {
  KASSERT(mBitmapCharStore == nullptr && "mBitmapCharStore == NULL");
  mBitmapCharStore = std::make_unique<FTBitmapChar[]>(count);
  mBitmapCharStoreCount = count;
  mCellsUsed = 0;
}

FTBitmapChar* FTBitmapFont::AddCell(uint32_t code) {
  KASSERT(mBitmapCharStore && "mBitmapCharStore");
  KASSERT(mCellsUsed < mBitmapCharStoreCount && "index<(u4)mBitmapCharStoreCount");
  KASSERT(code < FONT_CHAR_SLOTS && "character code");
  FTBitmapChar* cell = &mBitmapCharStore[mCellsUsed++];
  mSlots[code] = cell;
  return cell;
}

// Reaches only the cells added so far, so it belongs after the last AddCell.
void FTBitmapFont::ShiftCells(int32_t dy) {
  for (uint32_t i = 0; i < mCellsUsed; ++i) {
    mBitmapCharStore[i].yOffset = static_cast<int16_t>(mBitmapCharStore[i].yOffset + dy);
  }
}

int32_t FTBitmapFont::Advance(char16_t code) const {
  const FTBitmapChar* cell = GetChar(code);
  return cell ? cell->advance : 0;
}

void FTBitmapFont::DrawGlyph(const FTBitmapChar* cell, int32_t x, int32_t y, bool italic, int32_t dx,
                             int32_t dy) const {
  CMTextTarget* target = gTextTarget;
  if (!target || !cell || cell->width == 0 || cell->height == 0) return;
  const float s = gGlyphScale;
  const float x0 = static_cast<float>(x + cell->xOffset + dx);
  // A cell's first row is the rim its outline fills, and the ink starts a row below it: the
  // cell goes up by that row, so that the ink stands where the face puts it. A row lower, a
  // small size's descenders (8 pixels: the line's last row) reached past the line and its clip.
  const float y0 = static_cast<float>(y + cell->yOffset - 1 + dy);
  const float w = static_cast<float>(cell->width) * s;
  const float h = static_cast<float>(cell->height) * s;
  // The lean grows with the screen's width, as the glyphs do.
  const float lean =
      italic ? 2.0f * static_cast<float>(gScreenWidth) * static_cast<float>(cell->height) / 10240.0f : 0.0f;
  // Corners run top left, top right, bottom right, bottom left, in the same order in all four
  // arrays. Only the top two get the lean: on a screen 1024 wide, a cell 20 high leans by 2 * 1024
  // * 20 / 10240 = 4 pixels.
  const float xs[4] = {x0 + lean, x0 + w + lean, x0 + w, x0};
  const float ys[4] = {y0, y0, y0 + h, y0 + h};
  const float us[4] = {cell->uMin, cell->uMax, cell->uMax, cell->uMin};
  const float vs[4] = {cell->vMin, cell->vMin, cell->vMax, cell->vMax};
  target->AddGlyph(xs, ys, us, vs);
}

TTextExtent FTBitmapFont::Layout(const char16_t* text, const KernelRect& rect, uint32_t flags, uint32_t pass,
                                 TTextCaret* caret) {
  const bool measuring = (flags & FONT_MEASURE) != 0;
  const bool single = (flags & FONT_SINGLE_LINE) != 0;
  const bool literal = (flags & FONT_LITERAL) != 0;
  const bool wrapAtSpaces = (flags & FONT_WORD_WRAP) != 0;
  const bool outline = (pass & FONT_PASS_OUTLINE) != 0;
  const int32_t rectWidth = rect.right - rect.left;

  int32_t vOffset = 0;
  if (flags & FONT_VCENTRE) {
    // Measures without FONT_VCENTRE, which ends the recursion after one level, and without the
    // caret, so that only the real run answers it. Text 40 high in a rectangle of 100 starts 30
    // down; taller text gets a negative offset and sticks out on both sides.
    TTextExtent measured = Layout(text, rect, (flags & ~FONT_VCENTRE) | FONT_MEASURE, pass, nullptr);
    vOffset = ((rect.bottom - rect.top) - (measured.bottom - rect.top)) / 2;
  }

  CTextMarkupBuffer buffer(text, literal);
  const char16_t* buf = buffer.Get();
  const int32_t lastIndex = static_cast<int32_t>(buffer.Length()) - 1;

  int32_t limit = rectWidth;
  // A rectangle without width means no limit when measuring. When drawing it stays a limit of 0,
  // and each line takes one character.
  if (single || (measuring && limit == 0)) limit = FONT_UNLIMITED_WIDTH;
  const int32_t paragraph = 5 * static_cast<int32_t>(gScreenHeight) / 768;

  TTextExtent extent{rect.left, rect.top, 0};
  int32_t penY = rect.top;
  // Answered before the line loop, so that empty text gets a caret too. Centred text has it in the
  // middle of the rectangle.
  if (caret && caret->target == TEXT_CARET_START) {
    int32_t x = rect.left;
    if (flags & FONT_CENTRE) x += std::max(0, rectWidth / 2);
    if (flags & FONT_RIGHT) x += std::max(0, rectWidth);
    SetCaret(caret, x, rect.top + vOffset, 0, mLineHeight);
  }

  // Declared outside the line loop, so formatting carries over line breaks and wraps.
  bool bold = false, italic = false;
  int32_t pos = 0;
  while (buf[pos] != 0) {
    const int32_t start = pos;
    int32_t end = pos, next = pos, width = 0, gap = 0;
    bool onBreak = false, wrapped = false;
    // Finds `end`, one past the line's last character, and `next`, where the following line
    // starts; the two differ when a break is passed over.
    for (int32_t i = start;; ++i) {
      const char16_t c = buf[i];
      if (c == 0) {
        end = next = i;
        break;
      }
      if (!literal && c == TEXT_CODE_PARAGRAPH) penY += paragraph;
      // Cancels the line height added after the line: at a screen height of 768 and a line height
      // of 16 the gap is 5 - 16 = -11, and the pen moves down 5 in all.
      if (!literal && c == TEXT_CODE_PARAGRAPH_END) gap = paragraph - mLineHeight;
      if (!single && (c == TEXT_CODE_BREAK || c == TEXT_CODE_LINE_FEED ||
                      (!literal && (c == TEXT_CODE_PARAGRAPH_END || c == TEXT_CODE_HEADING_END)))) {
        end = i;
        next = i + 1;
        // A break and a line feed side by side, in either order, count as one line end; two of the
        // same kind make two.
        if ((c == TEXT_CODE_LINE_FEED && buf[next] == TEXT_CODE_BREAK) ||
            (c == TEXT_CODE_BREAK && buf[next] == TEXT_CODE_LINE_FEED)) {
          ++next;
        }
        onBreak = true;
        break;
      }
      const int32_t advance = Advance(c);
      // Reaching the limit already wraps: with a limit of 100, a line of 90 does not take a
      // character of 10.
      if (!single && width + advance >= limit) {
        wrapped = true;
        if (i == start) {
          // A line takes at least one character, however wide.
          width += advance;
          end = next = i + 1;
          break;
        }
        end = next = i;
        if (wrapAtSpaces) {
          // Goes back to the last space, then over the whole run of spaces before it. If "ab  cd"
          // overflows at d, the line becomes "ab" and the widths of both spaces and c are taken
          // off again. A word that fills the line from its start is cut where it overflows.
          int32_t space = i;
          while (space > start && buf[space] != u' ') --space;
          if (space > start) {
            int32_t run = space;
            while (run > start && buf[run - 1] == u' ') --run;
            if (run > start) {
              for (int32_t k = run; k < i; ++k) width -= Advance(buf[k]);
              end = next = run;
            }
          }
        }
        break;
      }
      width += advance;
    }
    // The spaces at a wrap belong to neither line. After a typed break they stay, since `wrapped`
    // is false there.
    if (wrapped && wrapAtSpaces) {
      while (buf[next] == u' ') ++next;
    }

    int32_t offset = 0;
    if (flags & FONT_CENTRE) {
      offset = std::max(0, (rectWidth - width) / 2);
    } else if (flags & FONT_RIGHT) {
      // The last letter's ink may reach past its advance (a small size's rounding): the line
      // moves left by that much, so the letter is drawn whole instead of cut at the edge.
      const FTBitmapChar* last = end > start ? GetChar(buf[end - 1]) : nullptr;
      // The 1 taken off is the cell's empty right column: offset 1, width 10 and advance 7 give an
      // overhang of 3.
      const int32_t overhang = last && last->width > 0 ? last->xOffset + last->width - 1 - last->advance : 0;
      offset = std::max(0, rectWidth - width - std::max(0, overhang));
    }
    const int32_t y = penY + vOffset;
    // Needed for an empty line, where the loop below does not run; otherwise that loop overwrites
    // it with the character's own advance.
    if (IsCaretAt(caret, start)) SetCaret(caret, rect.left + offset, y, 0, mLineHeight);

    // Runs without the alignment offset, which is added only on placing, so the measured width
    // does not depend on alignment.
    int32_t penX = rect.left;
    for (int32_t k = start; k < end; ++k) {
      const char16_t c = buf[k];
      if (!literal) {
        if ((c == TEXT_CODE_BOLD_ON || c == TEXT_CODE_HEADING) && !outline) bold = true;
        if ((c == TEXT_CODE_BOLD_OFF || c == TEXT_CODE_HEADING_BOLD_OFF) && !outline) bold = false;
        if (c == TEXT_CODE_ITALIC_ON) italic = true;
        if (c == TEXT_CODE_ITALIC_OFF) italic = false;
      }
      const FTBitmapChar* cell = GetChar(c);
      const int32_t advance = cell ? cell->advance : 0;
      if (cell && !measuring && !((flags & FONT_SKIP_LAST) && k == lastIndex)) {
        DrawGlyph(cell, penX + offset, y, italic, 0, 0);
        if (bold) {
          // Bold is the same glyph three more times, one pixel down, right and both. The advance
          // stays, so bold text measures as wide as plain.
          DrawGlyph(cell, penX + offset, y, italic, 0, 1);
          DrawGlyph(cell, penX + offset, y, italic, 1, 1);
          DrawGlyph(cell, penX + offset, y, italic, 1, 0);
        }
      }
      if (IsCaretAt(caret, k)) SetCaret(caret, penX + offset, y, advance, mLineHeight);
      penX += advance;
    }

    extent.maxX = std::max(extent.maxX, penX);
    penY += mLineHeight + gap;
    ++extent.lines;
    // `end` is the break itself, which the loop above never reaches. The pen has already moved
    // down, so a caret after a final break stands on the new line.
    if (onBreak && IsCaretAt(caret, end)) SetCaret(caret, rect.left + offset, penY + vOffset, 0, mLineHeight);
    pos = next;
  }
  extent.bottom = penY;
  return extent;
}

void FTBitmapFont::DrawString(const char16_t* text, KernelRect& rect, uint32_t flags, uint32_t pass,
                              const KernelRect* clip, TTextCaret* caret) {
  if (flags & FONT_MEASURE) {
    TTextExtent extent = Layout(text, rect, flags, pass, caret);
    if (extent.lines >= 2 || rect.left == rect.right) {
      int32_t right = extent.maxX + 1;
      if (rect.right > rect.left && right > rect.right) right = rect.right;
      rect.right = right;
    }
    rect.bottom = extent.bottom;
    return;
  }
  CMTextTarget* target = gTextTarget;
  if (!target) return;
  const KernelRect previous = target->GetClip();
  // Intersected with the clip already set, so text never draws outside what the caller allowed.
  // The batch is flushed before the old clip returns, because its quads belong under this one.
  target->SetClip(KernelIntersectRect(clip ? *clip : rect, previous));
  Layout(text, rect, flags, pass, caret);
  target->FlushGlyphs(pass);
  target->SetClip(previous);
}
