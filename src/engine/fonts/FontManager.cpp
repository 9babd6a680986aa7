/*
 * Turns a font text file into a list of records, each tied to a glyph font in one shared atlas,
 * and answers lookups and measurements from that list. LoadFonts empties the old state, parses the
 * file, fills the atlas from the cache or by building it, and only then connects and measures the
 * records. A font index is a position in that list, so it holds only until the next Clear or
 * LoadFonts. The atlas owns the glyph fonts and textures; the pointers kept here are borrowed and
 * end with it.
 */
#include "engine/fonts/FontManager.h"

#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "engine/device/ScreenGlobals.h"
#include "engine/fonts/FontAtlas.h"
#include "engine/fonts/FontAtlasCache.h"
#include "engine/fonts/TextTarget.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelLanguage.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A face is a file of the CORE folder: no folder parts, no way out of it.
bool IsPlainFileName(const char* name) {
  return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strchr(name, ':') && !std::strstr(name, "..");
}

std::string Upper(std::string text) {
  KernelStrUpr(text.data());
  return text;
}

}  // namespace

CFontManager::CFontManager() : mAtlasCachePath(CFontAtlasCache::DefaultPath()) {}
// Defined here, where CFontAtlas is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
CFontManager::~CFontManager() = default;

float CFontManager::ScreenScale(uint32_t width, uint32_t height) {
  const float hs = static_cast<float>(height) / 768.0f;
  const float ws = static_cast<float>(width) / 1024.0f;
  // At 1920 x 1080 the height ratio 1.40625 is below the width ratio 1.875 and is used as it is;
  // at 1280 x 1024 the width ratio 1.25 is below 1.333, giving 1.125.
  return ws < hs ? ws * 0.9f : hs;
}

void CFontManager::LoadFonts(const char* base) {
  Clear();
  mAtlas = std::make_unique<CFontAtlas>();
  const float scale = ScreenScale(gScreenWidth, gScreenHeight);
  mTextScale = 1.0f;
  gGlyphScale = 1.0f;

  std::string fileName = std::string(base) + ".TXT";
  const char* language = GetLanguageCode();
  if (std::strlen(language) == 3) {
    std::string localised = Upper(std::string(base) + "_" + language + ".TXT");
    if (FileExists(localised.c_str())) fileName = localised;
  }
  fileName = Upper(fileName);

  {
    // The parser lives only inside this block, so the records copy names and paths into their own
    // arrays instead of keeping its pointers.
    CParserFile file(fileName.c_str());
    CParserChunk* global = file.GetDefaultChunk();
    const char* custom = nullptr;
    while (global && global->GetString("CUSTOM", custom)) {
      if (std::strlen(custom) >= FONT_PATH_SIZE) {
        KernelFatalErrorF("Custom font name is too large, max 63 chars:\n%s", custom);
      }
      if (!IsPlainFileName(custom)) KernelFatalErrorF("Custom font must be a file of the CORE folder:\n%s", custom);
      TFontPath entry;
      std::snprintf(entry.path, sizeof entry.path, "CORE/%s", custom);
      mCustomFonts.add(entry);
    }

    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
      const char* chunkName = chunk->GetName();
      if (std::strlen(chunkName) >= FONT_NAME_SIZE) {
        KernelFatalErrorF("Font name %s is too long.  Max is 31 chars.", chunkName);
      }
      TFontRecord record;
      std::snprintf(record.name, sizeof record.name, "%s", chunkName);
      record.renderMode = chunk->HasTag("ALIASED") ? 4 : 3;
      int32_t height = 0;
      if (!chunk->GetValue("HEIGHT", height)) KernelFatalErrorF("Font %s has no height value.", chunkName);
      const char* face = nullptr;
      if (!chunk->GetString("NAME", face)) KernelFatalErrorF("Font %s has no name value.", chunkName);
      if (!IsPlainFileName(face)) KernelFatalErrorF("Font %s must name a face of the CORE folder: %s", chunkName, face);
      chunk->GetValue("WEIGHT", record.weight);
      // The cast drops the fraction: HEIGHT 20 at scale 1.40625 is 28.125 and becomes 28.
      record.height = static_cast<int32_t>(static_cast<float>(height) * scale);

      std::string path = Upper("CORE/" + std::string(face) + ".TTF");
      // The record keeps the fallback's path, so the cache key, LoadFace and FindFont all work
      // with the face really used.
      if (!FileExists(path.c_str())) path = FONT_FALLBACK_FACE;
      std::snprintf(record.file, sizeof record.file, "%s", path.c_str());
      mFonts.add(record);
    }
  }

  // The atlas of the last start when the faces and heights are the same: no glyph rendered.
  CFontAtlasCache cache(mAtlasCachePath);
  // Every record goes into the key before Load, in list order, including repeats of the same face
  // and height.
  for (uint32_t i = 0; i < mFonts.mArrayCount; ++i) cache.AddFace(mFonts[i].file, mFonts[i].height);
  if (!cache.Load(*mAtlas)) {
    for (uint32_t i = 0; i < mFonts.mArrayCount; ++i) mAtlas->LoadFace(mFonts[i].file, mFonts[i].height);
    // This has to come before Build: Save returns nothing without the coverage image, and Store
    // would then write no file.
    mAtlas->KeepImages(true);
    mAtlas->Build();
    cache.Store(*mAtlas);
    // Drops the coverage images once stored; at 4096 x 4096 each takes 16 MiB.
    mAtlas->KeepImages(false);
  }
  mTexture = mAtlas->GetTexture();
  mOutlineTexture = mAtlas->GetOutlineTexture();
  // Without a string store the identifier itself is measured, so extentHeight still gets a value.
  const char16_t* extentText = gStringStore ? gStringStore->GetString("IDS_EXTENTSTRING") : u"IDS_EXTENTSTRING";
  for (uint32_t i = 0; i < mFonts.mArrayCount; ++i) {
    TFontRecord& record = mFonts[i];
    record.appleFont = mAtlas->FindFont(record.file, record.height);
    KASSERT(record.appleFont && "mFonts[i].appleFont");
    int32_t width = 0;
    // GetExtent draws through appleFont, so the pointer must be set first; the width is not kept.
    GetExtent(static_cast<int32_t>(i), extentText, 0, width, record.extentHeight);
  }
}

int32_t CFontManager::FindFontIndex(const char* name) const {
  for (uint32_t i = 0; i < mFonts.mArrayCount; ++i) {
    if (KernelStricmp(mFonts[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t CFontManager::FindFont(const char* name) const {
  const int32_t index = FindFontIndex(name ? name : "");
  if (index >= 0) return index;
  KernelWarning("Missing font %s", name ? name : "");
  // Index 0 comes back even when the list is empty, and GetFont then treats it as out of range.
  return 0;
}

const TFontRecord& CFontManager::GetFont(int32_t index) const {
  // The negative test comes first because the cast would turn -1 into a huge unsigned number.
  if (index < 0 || static_cast<uint32_t>(index) >= mFonts.mArrayCount) {
    KernelFatalError("index<mFonts.NumElements()", "FontManager", 0);
  }
  return mFonts[static_cast<uint32_t>(index)];
}

void CFontManager::GetExtent(int32_t index, const char16_t* text, uint32_t flags, int32_t& width,
                             int32_t& height) const {
  KernelRect rect{0, 0, 1024, 1024};
  GetFont(index).appleFont->DrawString(text, rect, flags | FONT_MEASURE, 0, nullptr);
  width = rect.right - rect.left + 1;
  // Both edges count as inside: top 0 and bottom 19 give a height of 20.
  height = rect.bottom - rect.top + 1;
}

void CFontManager::Clear() {
  mAtlas.reset();
  // Both textures went with the atlas, so these pointers are nulled to keep the getters from
  // returning freed objects.
  mTexture = mOutlineTexture = nullptr;
  mFonts.reset(0);
  mCustomFonts.reset(0);
}
