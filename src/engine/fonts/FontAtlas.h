#pragma once
// CFontAtlas: every glyph of every loaded TrueType face, at every height asked for, in one
// texture pair: the glyphs (white, alpha = coverage) and a one-pixel outline of them (each
// pixel the largest coverage of its four neighbours). Faces are opened through FreeType and
// cut into cells when loaded; Build packs the cells into the smallest square power-of-two
// image that holds them (at most 4096), renders them and uploads both textures. Nothing is
// rasterised while drawing. What Build made can be saved as bytes and restored without
// FreeType (FontAtlasFile.cpp), the same cells and the same images.
#include "engine/fonts/FTBitmapFont.h"
#include "engine/fonts/RectPackNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMTexture;
struct CFontFaceFile;
typedef struct FT_LibraryRec_* FT_Library;

inline constexpr int32_t FONT_ATLAS_MAX_SIDE = 4096;

class CFontAtlas {
 public:
  CFontAtlas();
  // Every font (its slots, cells and face), both textures and FreeType when still held.
  ~CFontAtlas();
  CFontAtlas(const CFontAtlas&) = delete;
  CFontAtlas& operator=(const CFontAtlas&) = delete;

  // Opens the face at `path` (a game path, read whole) at the pixel height and makes its cells;
  // a face already loaded at that height is kept. A missing file or a path of 64 characters
  // or more is fatal.
  void LoadFace(const char* path, int32_t height);
  // The font of that height whose path equals `path` without regard to case, or null.
  FTBitmapFont* FindFont(const char* path, int32_t height) const;
  // Packs, renders and uploads; once, after every face. Cells that do not fit at 4096 x 4096
  // stop the program with "Too big for texture".
  void Build();

  // The fonts, their cells and the coverage image as bytes (little-endian, FontAtlasFile.cpp),
  // after a Build or Restore that kept its images; empty otherwise.
  std::vector<uint8_t> Save() const;
  // An empty atlas takes the fonts, cells and images of Save's bytes and uploads both textures,
  // with no face opened. False, the atlas left empty, when the bytes are not a whole atlas.
  bool Restore(const uint8_t* bytes, size_t size);
  // The FreeType that renders glyphs, as "major.minor.patch": a different one may render them
  // differently.
  static std::string RendererVersion();

  // The side the packing starts from: 32 doubled while the area is larger than a side squared.
  static int32_t StartSide(uint64_t totalArea);
  // Packs the cells (largest area first, stable) into a square of `side`, doubling it until all
  // fit; their positions and texture coordinates are set. Returns the side used.
  static int32_t Pack(std::vector<FTBitmapChar*>& cells, int32_t side, CRectPackPool& pool);
  // The outline of an 8-bit coverage image: each pixel the largest of its four neighbours.
  static std::vector<uint8_t> Outline(const std::vector<uint8_t>& coverage, int32_t width, int32_t height);
  // The same, written into `outline` (width x height bytes, every one written).
  static void OutlineInto(const uint8_t* coverage, int32_t width, int32_t height, uint8_t* outline);

  int32_t GetWidth() const { return mWidth; }
  int32_t GetHeight() const { return mHeight; }
  CMTexture* GetTexture() const { return mTexture.get(); }
  CMTexture* GetOutlineTexture() const { return mOutlineTexture.get(); }
  const FTBitmapChar& GetWholeAtlas() const { return mWholeAtlas; }
  const std::vector<FTBitmapChar*>& GetCells() const { return mCells; }
  // The coverage images of the next Build or Restore, kept when asked for (to save them, or for
  // tests); not keeping them drops those held.
  void KeepImages(bool keep);
  const std::vector<uint8_t>& GetCoverage() const { return mCoverage; }
  const std::vector<uint8_t>& GetOutlineCoverage() const { return mOutlineCoverage; }

 private:
  // The texture of the coverage image (mWidth x mHeight), or of its outline.
  std::unique_ptr<CMTexture> MakeTexture(const uint8_t* coverage, bool outline) const;
  // The textures of a coverage image of side x side, its outline made from it.
  void SetImage(int32_t side, const uint8_t* coverage);
  void ReleaseFreeType();

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  FT_Library mLibrary = nullptr;
  std::vector<FTBitmapChar*> mCells;
  std::vector<std::unique_ptr<FTBitmapFont>> mFonts;
  std::vector<std::unique_ptr<CFontFaceFile>> mFaceFiles;
  std::unique_ptr<CMTexture> mTexture;
  std::unique_ptr<CMTexture> mOutlineTexture;
  FTBitmapChar mWholeAtlas;
  bool mKeepFreeType = false;
  bool mKeepImages = false;
  std::vector<uint8_t> mCoverage;
  std::vector<uint8_t> mOutlineCoverage;
};
