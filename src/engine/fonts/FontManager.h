#pragma once
// CFontManager: the game's fonts, defined by a font file, opened at pixel heights scaled to
// the screen, rendered into one glyph atlas and found by name or index.
//
// The font file is a text data file. Its global chunk may list "CUSTOM" face files; every
// named chunk is one font: NAME (the face, "CORE/NAME.TTF"; required), HEIGHT (the pixel
// height on a 768-line screen; required), WEIGHT (default 400) and ALIASED. Faces are read
// from the data folder only: NAME is a file name, never a path. A face that is missing falls
// back to "CORE/FONT2_ITAL.TTF".
#include "engine/fonts/FTBitmapFont.h"
#include "kernel/containers/KernelArray.h"

#include <cstdint>
#include <memory>
#include <string>

class CFontAtlas;
class CMTexture;

inline constexpr uint32_t FONT_NAME_SIZE = 32;
inline constexpr const char* FONT_FALLBACK_FACE = "CORE/FONT2_ITAL.TTF";

struct TFontRecord {
  FTBitmapFont* appleFont = nullptr;  // owned by the atlas
  int32_t height = 0;                 // the pixel size the face was opened at
  int32_t extentHeight = 0;           // the height of the text "IDS_EXTENTSTRING" in this font
  char name[FONT_NAME_SIZE] = {};
  char file[FONT_PATH_SIZE] = {};
  int32_t weight = 400;
  int32_t renderMode = 3;  // 4 when ALIASED
};

struct TFontPath {
  char path[FONT_PATH_SIZE] = {};
};

class CFontManager {
 public:
  CFontManager();
  ~CFontManager();
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;

  // Reads "BASE.TXT" (or, with a three-letter language code, "BASE_CODE.TXT" when it exists),
  // loads every face, builds the atlas and measures each font. Errors in the file are fatal.
  void LoadFonts(const char* base);
  // The first font whose name equals `name` without regard to case; when none, the warning
  // "Missing font %s" and font 0.
  int32_t FindFont(const char* name) const;
  // The same without the warning: -1 when none.
  int32_t FindFontIndex(const char* name) const;
  const TFontRecord& GetFont(int32_t index) const;
  int32_t GetFontCount() const { return static_cast<int32_t>(mFonts.mArrayCount); }
  // Measures the text in a 1024 x 1024 box: width = right - left + 1, height = bottom - top + 1.
  void GetExtent(int32_t index, const char16_t* text, uint32_t flags, int32_t& width, int32_t& height) const;
  // Deletes the atlas (every face, glyph and texture) and empties both lists.
  void Clear();

  // The scale of font heights on a screen of that size: by the height against 768 lines, or
  // by 0.9 x the width against 1024 when the screen is narrower than 4:3.
  static float ScreenScale(uint32_t width, uint32_t height);

  CFontAtlas* GetAtlas() const { return mAtlas.get(); }
  CMTexture* GetTexture() const { return mTexture; }
  CMTexture* GetOutlineTexture() const { return mOutlineTexture; }
  const CKArray<TFontPath>& GetCustomFonts() const { return mCustomFonts; }
  float mTextScale = 1.0f;

 private:
  std::unique_ptr<CFontAtlas> mAtlas;
  CMTexture* mTexture = nullptr;
  CMTexture* mOutlineTexture = nullptr;
  CKArray<TFontRecord> mFonts{0, 32};
  CKArray<TFontPath> mCustomFonts{0, 32};
  std::string mAtlasCachePath;
};
