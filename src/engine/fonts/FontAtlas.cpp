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

// The face's file stays in memory for as long as FreeType may read the face.
struct CFontFaceFile {
  std::vector<char> bytes;
};

CFontAtlas::CFontAtlas() = default;

CFontAtlas::~CFontAtlas() {
  mFonts.clear();
  mFaceFiles.clear();
  if (mTexture) mTexture->Release();
  if (mOutlineTexture) mOutlineTexture->Release();
  ReleaseFreeType();
}

void CFontAtlas::ReleaseFreeType() {
  // Faces first: FreeType frees what is left of them with the library anyway, but a face
  // must not outlive its file.
  for (auto& font : mFonts) font->ReleaseFace();
  mFaceFiles.clear();
  if (mLibrary) FT_Done_FreeType(mLibrary);
  mLibrary = nullptr;
}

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
  if (FindFont(path, height)) return;

  auto file = std::make_unique<CFontFaceFile>();
  if (!ReadWholeFile(path, file->bytes) || file->bytes.empty()) KernelFatalErrorF("Missing font file...: %s:", path);
  FT_Face face = nullptr;
  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY;
  args.memory_base = reinterpret_cast<const FT_Byte*>(file->bytes.data());
  args.memory_size = static_cast<FT_Long>(file->bytes.size());
  if (FT_Open_Face(mLibrary, &args, 0, &face) != 0) KernelFatalErrorF("Font file is not a face: %s", path);
  FT_Set_Char_Size(face, height * 64, height * 64, 72, 72);

  const int32_t lineHeight = static_cast<int32_t>(face->size->metrics.height >> 6);
  mFonts.push_back(std::make_unique<FTBitmapFont>(this, face, height, lineHeight, path));
  mFaceFiles.push_back(std::move(file));
  FTBitmapFont& font = *mFonts.back();

  uint32_t count = 0;
  for (FT_ULong code = 0; code < FONT_CHAR_SLOTS; ++code) {
    if (FT_Get_Char_Index(face, code) >= 1) ++count;
  }
  font.AllocateCells(count);

  for (FT_ULong code = 0; code < FONT_CHAR_SLOTS; ++code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index < 1 || font.GetChar(static_cast<uint32_t>(code))) continue;
    FT_Glyph glyph = nullptr;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    FTBitmapChar* cell = font.AddCell(static_cast<uint32_t>(code));
    cell->width = static_cast<uint16_t>((metrics.width >> 6) + 2);
    cell->height = static_cast<uint16_t>((metrics.height >> 6) + 2);
    cell->xOffset = static_cast<int16_t>(metrics.horiBearingX >> 6);
    cell->yOffset = static_cast<int16_t>(lineHeight - (metrics.horiBearingY >> 6));
    cell->advance = static_cast<int16_t>(metrics.horiAdvance >> 6);
    cell->glyph = glyph;
    mCells.push_back(cell);
  }
  // The baseline lies at line height + descender below the pen.
  font.ShiftCells(static_cast<int32_t>(face->size->metrics.descender >> 6));
}

int32_t CFontAtlas::StartSide(uint64_t totalArea) {
  int32_t side = 32;
  while (totalArea > static_cast<uint64_t>(side) * static_cast<uint64_t>(side)) {
    side *= 2;
    if (side > FONT_ATLAS_MAX_SIDE) KernelFatalErrorF("Too big for texture");
  }
  return side;
}

int32_t CFontAtlas::Pack(std::vector<FTBitmapChar*>& cells, int32_t side, CRectPackPool& pool) {
  std::stable_sort(cells.begin(), cells.end(), [](const FTBitmapChar* a, const FTBitmapChar* b) {
    return static_cast<uint32_t>(a->width) * a->height > static_cast<uint32_t>(b->width) * b->height;
  });
  pool.Reserve(static_cast<uint32_t>(2 * cells.size() + 2));
  for (;;) {
    CRectPackNode* root = pool.Reset(side, side);
    bool fitted = true;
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
  for (FTBitmapChar* cell : cells) {
    if (cell->width != 0 && cell->height != 0) cell->SetTextureCoordinates(side, side);
  }
  return side;
}

std::vector<uint8_t> CFontAtlas::Outline(const std::vector<uint8_t>& coverage, int32_t width, int32_t height) {
  std::vector<uint8_t> outline(coverage.size(), 0);
  auto raise = [&](int32_t x, int32_t y, uint8_t value) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t& at = outline[static_cast<size_t>(y) * width + x];
    at = std::max(at, value);
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t value = coverage[static_cast<size_t>(y) * width + x];
      if (value == 0) continue;
      raise(x - 1, y, value);
      raise(x + 1, y, value);
      raise(x, y + 1, value);
      raise(x, y - 1, value);
    }
  }
  return outline;
}

std::unique_ptr<CMTexture> CFontAtlas::MakeTexture(const std::vector<uint8_t>& coverage) const {
  // One byte a pixel where the device holds alpha alone: a quarter of the memory to fill,
  // copy and sample, drawn as the same white with the same alpha.
  CMDevice* device = CMDevice::GetSystemDevice();
  const bool alphaOnly = device && device->OffersExactly(ENGINE_ALPHA_ONLY);
  auto texture = std::make_unique<CMTexture>(static_cast<uint32_t>(mWidth), static_cast<uint32_t>(mHeight),
                                             alphaOnly ? ENGINE_ALPHA_ONLY : 0x8888u);
  uint8_t* pixel = texture->GetImage();
  if (alphaOnly) {
    std::copy(coverage.begin(), coverage.end(), pixel);
  } else {
    for (uint8_t value : coverage) {
      // Blue, green, red, alpha: white with the coverage as alpha.
      pixel[0] = pixel[1] = pixel[2] = 0xFF;
      pixel[3] = value;
      pixel += 4;
    }
  }
  if (device) device->CreateTexture(texture.get(), true);
  return texture;
}

void CFontAtlas::Build() {
  uint64_t area = 0;
  for (const FTBitmapChar* cell : mCells) area += static_cast<uint64_t>(cell->width) * cell->height;
  CRectPackPool pool;
  std::vector<FTBitmapChar*> order = mCells;
  const int32_t side = Pack(order, StartSide(area), pool);

  std::vector<uint8_t> coverage(static_cast<size_t>(side) * side, 0);
  for (FTBitmapChar* cell : mCells) {
    if (cell->width == 0 || cell->height == 0 || !cell->glyph) continue;
    if (FT_Glyph_To_Bitmap(&cell->glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
      KernelFatalErrorF("A glyph could not be rendered into the font atlas");
    }
    const FT_Bitmap& bitmap = reinterpret_cast<FT_BitmapGlyph>(cell->glyph)->bitmap;
    KASSERT(bitmap.width == static_cast<unsigned>(cell->width - 2) && "bitmap.width == m_width-2");
    KASSERT(bitmap.rows == static_cast<unsigned>(cell->height - 2) && "bitmap.rows == m_height-2");
    for (unsigned r = 0; r < bitmap.rows; ++r) {
      const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
      uint8_t* to = &coverage[static_cast<size_t>(cell->y + 1 + r) * side + cell->x + 1];
      std::copy(row, row + bitmap.width, to);
    }
    FT_Done_Glyph(cell->glyph);
    cell->glyph = nullptr;
  }
  if (!mKeepFreeType) ReleaseFreeType();
  SetImage(side, std::move(coverage));
}

void CFontAtlas::SetImage(int32_t side, std::vector<uint8_t> coverage) {
  mWidth = mHeight = side;
  std::vector<uint8_t> outline = Outline(coverage, side, side);
  if (mTexture) mTexture->Release();
  if (mOutlineTexture) mOutlineTexture->Release();
  mTexture = MakeTexture(coverage);
  mOutlineTexture = MakeTexture(outline);
  if (mKeepImages) {
    mCoverage = std::move(coverage);
    mOutlineCoverage = std::move(outline);
  }
  mWholeAtlas = FTBitmapChar{};
  mWholeAtlas.width = static_cast<uint16_t>(side);
  mWholeAtlas.height = static_cast<uint16_t>(side);
  mWholeAtlas.SetTextureCoordinates(side, side);
}

void CFontAtlas::KeepImages(bool keep) {
  mKeepImages = keep;
  if (!keep) {
    mCoverage = {};
    mOutlineCoverage = {};
  }
}

std::string CFontAtlas::RendererVersion() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "none";
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  FT_Done_FreeType(library);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
