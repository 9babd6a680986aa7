/*
 * Loads font faces through FreeType and puts the glyphs of all of them into one square atlas with
 * two textures, the glyphs and their outline. LoadFace opens a font at one height and makes a cell
 * for each character the face has. Build then packs the cells of all fonts, renders the glyphs
 * into a one-byte coverage image and hands it to SetImage, which makes the textures. Load every
 * face before Build, which renders each glyph once and lets go of FreeType unless told to keep it.
 * The cells belong to the fonts; the atlas lists them by plain pointer.
 */
#include "engine/fonts/FontAtlas.h"

#include "data/FileBytes.h"
#include "engine/device/Device.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureFormat.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>

// The face's file stays in memory for as long as FreeType may read the face.
struct CFontFaceFile {
  std::vector<char> bytes;
};

CFontAtlas::CFontAtlas() = default;

// Fonts go first, because their destructors give back glyphs and faces, which needs the library
// running and the files still in memory.
CFontAtlas::~CFontAtlas() {
  mFonts.clear();
  mFaceFiles.clear();
  if (mTexture) mTexture->Release();
  if (mOutlineTexture) mOutlineTexture->Release();
  ReleaseFreeType();
}

// May run more than once. The fonts stay and draw from their cells, and a later LoadFace starts
// the library again because the pointer is null.
void CFontAtlas::ReleaseFreeType() {
  // Faces first: FreeType frees what is left of them with the library anyway, but a face
  // must not outlive its file.
  for (auto& font : mFonts) font->ReleaseFace();
  mFaceFiles.clear();
  if (mLibrary) FT_Done_FreeType(mLibrary);
  mLibrary = nullptr;
}

// A font is a path, ignoring case, plus a height, so one file at two heights makes two fonts.
FTBitmapFont* CFontAtlas::FindFont(const char* path, int32_t height) const {
  for (const auto& font : mFonts) {
    if (font->GetSize() == height && KernelStricmp(font->GetPath(), path) == 0) return font.get();
  }
  return nullptr;
}

void CFontAtlas::LoadFace(const char* path, int32_t height) {
  if (!path || !FileExists(path)) KernelFatalErrorF("Missing font file...: %s:", path ? path : "");
  if (!mLibrary && FT_Init_FreeType(&mLibrary) != 0) {
    mLibrary = nullptr;
    KernelFatalErrorF("FreeType could not be started for %s", path);
  }
  // Loading the same font twice changes nothing; otherwise its cells would take up atlas space a
  // second time.
  if (FindFont(path, height)) return;

  auto file = std::make_unique<CFontFaceFile>();
  if (!ReadWholeFile(path, file->bytes) || file->bytes.empty()) KernelFatalErrorF("Missing font file...: %s:", path);
  FT_Face face = nullptr;
  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY;
  // FreeType reads these bytes in place for as long as the face is open and makes no copy.
  args.memory_base = reinterpret_cast<const FT_Byte*>(file->bytes.data());
  args.memory_size = static_cast<FT_Long>(file->bytes.size());
  if (FT_Open_Face(mLibrary, &args, 0, &face) != 0) KernelFatalErrorF("Font file is not a face: %s", path);
  // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: a height of 16 is passed as
  // 1024.
  FT_Set_Char_Size(face, height * 64, height * 64, 72, 72);

  const int32_t lineHeight = static_cast<int32_t>(face->size->metrics.height >> 6);
  mFonts.push_back(std::make_unique<FTBitmapFont>(this, face, height, lineHeight, path));
  // Moving the pointer leaves the bytes where they are, so the face's view of them holds even when
  // this list grows.
  mFaceFiles.push_back(std::move(file));
  FTBitmapFont& font = *mFonts.back();

  // Counted beforehand because the font's block of cells has a fixed size. Index 0 means the face
  // has no glyph for the code. A glyph that fails to load below only leaves a cell unused.
  uint32_t count = 0;
  for (FT_ULong code = 0; code < FONT_CHAR_SLOTS; ++code) {
    if (FT_Get_Char_Index(face, code) >= 1) ++count;
  }
  font.AllocateCells(count);

  for (FT_ULong code = 0; code < FONT_CHAR_SLOTS; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index < 1 || font.GetChar(static_cast<uint32_t>(code))) continue;
    FT_Glyph glyph = nullptr;
    // FT_Get_Glyph takes a copy out of the face's slot, which the next load overwrites; Build
    // renders that copy later. Embedded bitmaps are refused, so the outline is what gets rendered.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    FTBitmapChar* cell = font.AddCell(static_cast<uint32_t>(code));
    // Metrics are in 64ths of a pixel: 640 is 10 pixels, and the cell is 12 wide with its border.
    // Build asserts that the rendered bitmap has exactly this size.
    cell->width = static_cast<uint16_t>((metrics.width >> 6) + 2);
    cell->height = static_cast<uint16_t>((metrics.height >> 6) + 2);
    cell->xOffset = static_cast<int16_t>(metrics.horiBearingX >> 6);
    // Only half of the sum; the shift after the loop adds the descender, which is negative. With a
    // line height of 20, a bearing of 14 and a descender of -4 this gives 6, then 2.
    cell->yOffset = static_cast<int16_t>(lineHeight - (metrics.horiBearingY >> 6));
    cell->advance = static_cast<int16_t>(metrics.horiAdvance >> 6);
    cell->glyph = glyph;
    mCells.push_back(cell);
  }
  // The baseline lies at line height + descender below the pen.
  font.ShiftCells(static_cast<int32_t>(face->size->metrics.descender >> 6));
}

// The smallest power of two, from 32 up, whose square holds the area: 70000 pixels need 512, as
// 256 * 256 is 65536. This is only a lower bound, since packing leaves gaps; Pack doubles it when
// needed.
int32_t CFontAtlas::StartSide(uint64_t totalArea) {
  int32_t side = 32;
  while (totalArea > static_cast<uint64_t>(side) * static_cast<uint64_t>(side)) {
    side *= 2;
    if (side > FONT_ATLAS_MAX_SIDE) KernelFatalErrorF("Too big for texture");
  }
  return side;
}

int32_t CFontAtlas::Pack(std::vector<FTBitmapChar*>& cells, int32_t side, CRectPackPool& pool) {
  // Large cells first, while there is still unbroken room. The stable sort keeps cells of equal
  // area in load order, so the same fonts give the same order each time.
  std::stable_sort(cells.begin(), cells.end(), [](const FTBitmapChar* a, const FTBitmapChar* b) {
    return static_cast<uint32_t>(a->width) * a->height > static_cast<uint32_t>(b->width) * b->height;
  });
  pool.Reserve(static_cast<uint32_t>(2 * cells.size() + 2));
  for (;;) {
    CRectPackNode* root = pool.Reset(side, side);
    bool fitted = true;
    // Positions are written before it is known whether all cells fit. A failed try does no harm,
    // as the next one places every cell again in an empty square.
    for (FTBitmapChar* cell : cells) {
      int32_t x = 0, y = 0;
      if (!pool.Insert(root, cell->width, cell->height, x, y)) {
        fitted = false;
        break;
      }
      cell->x = static_cast<uint16_t>(x);
      cell->y = static_cast<uint16_t>(y);
    }
    if (fitted) break;
    side *= 2;
    if (side > FONT_ATLAS_MAX_SIDE) KernelFatalErrorF("Too big for texture");
  }
  // Only now is the side final, and the coordinates are fractions of it.
  for (FTBitmapChar* cell : cells) {
    if (cell->width != 0 && cell->height != 0) cell->SetTextureCoordinates(side, side);
  }
  return side;
}

namespace {

// Sixteen pixels at a time: the compiler does not vectorise a loop of unknown length at -O2.
using TPixels16 = uint8_t __attribute__((vector_size(16)));

TPixels16 Load16(const uint8_t* from) {
  // Copied through memcpy because the addresses are rarely multiples of 16, which a direct vector
  // read would require.
  TPixels16 pixels;
  std::memcpy(&pixels, from, sizeof pixels);
  return pixels;
}

// The comparison works byte by byte, so each of the sixteen results is chosen on its own.
TPixels16 Max16(TPixels16 a, TPixels16 b) { return a > b ? a : b; }

// The outline of one row's inner pixels 1..w-2: the largest of left, right, above and below.
void OutlineInnerPixels(const uint8_t* row, const uint8_t* above, const uint8_t* below, uint8_t* out, size_t w) {
  size_t x = 1;
  // A block at x reads the row up to x + 16, which must lie within w - 1. With w = 18 one block
  // reads pixels 2 to 17 and writes 1 to 16; the loop after it takes what is left.
  for (; x + 1 + sizeof(TPixels16) <= w; x += sizeof(TPixels16)) {
    const TPixels16 pixels = Max16(Max16(Load16(row + x - 1), Load16(row + x + 1)), Max16(Load16(above + x), Load16(below + x)));
    std::memcpy(out + x, &pixels, sizeof pixels);
  }
  for (; x + 1 < w; ++x) out[x] = std::max(std::max(row[x - 1], row[x + 1]), std::max(above[x], below[x]));
}

}  // namespace

// A pixel's own value does not count, so a single lit pixel gives four lit neighbours around an
// empty centre. The output must be a separate buffer, since each row is still read as a neighbour
// of the next.
void CFontAtlas::OutlineInto(const uint8_t* coverage, int32_t width, int32_t height, uint8_t* outline) {
  // Row by row, each pixel the largest of the pixels left, right, above and below it; an edge
  // row reads a row of zeros beyond it. Megabytes at every start, so the inner pixels go
  // sixteen at a time.
  if (width <= 0 || height <= 0) return;
  const size_t w = static_cast<size_t>(width);
  const std::vector<uint8_t> zeros(w, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = coverage + static_cast<size_t>(y) * w;
    const uint8_t* above = y > 0 ? row - w : zeros.data();
    const uint8_t* below = y + 1 < height ? row + w : zeros.data();
    uint8_t* out = outline + static_cast<size_t>(y) * w;
    // With a single column there is no left or right neighbour, and row[1] would lie outside the
    // row.
    if (w == 1) {
      out[0] = std::max(above[0], below[0]);
      continue;
    }
    out[0] = std::max(std::max(row[1], above[0]), below[0]);
    OutlineInnerPixels(row, above, below, out, w);
    out[w - 1] = std::max(std::max(row[w - 2], above[w - 1]), below[w - 1]);
  }
}

std::vector<uint8_t> CFontAtlas::Outline(const std::vector<uint8_t>& coverage, int32_t width, int32_t height) {
  std::vector<uint8_t> outline(coverage.size());
  if (!coverage.empty()) OutlineInto(coverage.data(), width, height, outline.data());
  return outline;
}

std::unique_ptr<CMTexture> CFontAtlas::MakeTexture(const uint8_t* coverage, bool outline) const {
  // One byte a pixel where the device holds alpha alone: a quarter of the memory to fill,
  // copy and sample, drawn as the same white with the same alpha. The coverage then goes to
  // the device straight from where it lies (the cache file's bytes), the outline from one
  // image made for it: a few megabytes of fresh memory less to touch at every start.
  CMDevice* device = CMDevice::GetSystemDevice();
  // Without a device this is false, and the four-byte image below is built but not handed on.
  const bool alphaOnly = device && device->OffersExactly(ENGINE_ALPHA_ONLY);
  const size_t pixels = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
  std::vector<uint8_t> lines;
  if (outline) {
    lines.resize(pixels);
    OutlineInto(coverage, mWidth, mHeight, lines.data());
    coverage = lines.data();
  }
  if (alphaOnly) {
    auto texture = std::make_unique<CMTexture>();
    texture->mWidth = static_cast<uint32_t>(mWidth);
    texture->mHeight = static_cast<uint32_t>(mHeight);
    texture->mPixelFormat = ENGINE_ALPHA_ONLY;
    device->CreateTexture(texture.get(), coverage);
    return texture;
  }
  auto texture = std::make_unique<CMTexture>(static_cast<uint32_t>(mWidth), static_cast<uint32_t>(mHeight), 0x8888u);
  uint8_t* pixel = texture->GetImage();
  for (size_t i = 0; i < pixels; ++i) {
    // Blue, green, red, alpha: white with the coverage as alpha.
    pixel[0] = pixel[1] = pixel[2] = 0xFF;
    pixel[3] = coverage[i];
    pixel += 4;
  }
  if (device) device->CreateTexture(texture.get(), true);
  return texture;
}

void CFontAtlas::Build() {
  uint64_t area = 0;
  for (const FTBitmapChar* cell : mCells) area += static_cast<uint64_t>(cell->width) * cell->height;
  CRectPackPool pool;
  // Packing sorts this copy, so mCells keeps its load order; both lists point at the same cells
  // and see the positions.
  std::vector<FTBitmapChar*> order = mCells;
  const int32_t side = Pack(order, StartSide(area), pool);

  std::vector<uint8_t> coverage(static_cast<size_t>(side) * side, 0);
  for (FTBitmapChar* cell : mCells) {
    if (cell->width == 0 || cell->height == 0 || !cell->glyph) continue;
    // The last argument makes FreeType destroy the outline glyph and put the bitmap glyph in its
    // place, which is why the cast below holds and one FT_Done_Glyph is enough.
    if (FT_Glyph_To_Bitmap(&cell->glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
      KernelFatalErrorF("A glyph could not be rendered into the font atlas");
    }
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(cell->glyph)->bitmap;
    KASSERT(bitmap.width == static_cast<unsigned>(cell->width - 2) && "bitmap.width == m_width-2");
    KASSERT(bitmap.rows == static_cast<unsigned>(cell->height - 2) && "bitmap.rows == m_height-2");
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      // Rows lie `pitch` bytes apart, which need not equal the width.
      const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
      // The two added ones skip the empty border: for a cell at (32, 0) in an atlas of 256, the
      // first pixel goes to 1 * 256 + 33 = 289.
      uint8_t* to = &coverage[static_cast<size_t>(cell->y + 1 + r) * side + cell->x + 1];
      std::copy(row, row + bitmap.width, to);
    }
    FT_Done_Glyph(cell->glyph);
    cell->glyph = nullptr;
  }
  // All glyphs are rendered by now, so the faces and their files can leave memory before the
  // textures are made.
  if (!mKeepFreeType) ReleaseFreeType();
  SetImage(side, coverage.data());
}

// Expects side * side bytes and leaves the cells alone: their texture coordinates must already
// belong to an image of this side.
void CFontAtlas::SetImage(int32_t side, const uint8_t* coverage) {
  mWidth = mHeight = side;
  if (mTexture) mTexture->Release();
  if (mOutlineTexture) mOutlineTexture->Release();
  mTexture = MakeTexture(coverage, false);
  mOutlineTexture = MakeTexture(coverage, true);
  if (mKeepImages) {
    mCoverage.assign(coverage, coverage + static_cast<size_t>(side) * side);
    mOutlineCoverage = Outline(mCoverage, side, side);
  }
  // A cell over the whole image with no offsets, which lets the atlas be drawn like a single
  // glyph.
  mWholeAtlas = FTBitmapChar{};
  mWholeAtlas.width = static_cast<uint16_t>(side);
  mWholeAtlas.height = static_cast<uint16_t>(side);
  mWholeAtlas.SetTextureCoordinates(side, side);
}

// Turning it on copies nothing from textures already made; it takes effect at the next SetImage.
void CFontAtlas::KeepImages(bool keep) {
  mKeepImages = keep;
  if (!keep) {
    mCoverage = {};
    mOutlineCoverage = {};
  }
}

std::string CFontAtlas::RendererVersion() {
  // Uses a library of its own, so it works before any face is loaded and after FreeType was
  // released, and leaves mLibrary alone.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "none";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
