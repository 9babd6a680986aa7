/*
 * Loads the product's names and host addresses from an encoded file into one shared object. Read
 * takes the file's bytes, decodes them and passes the text to ReadText, which parses it and fills
 * the fields. Both start with Free, so a failed load leaves default values, not those of an
 * earlier one.
 */
#include "shell/ProductConfig.h"

#include "data/ParserFile.h"
#include "kernel/KernelFileSystem.h"
#include "kernel/KernelPath.h"
#include "shell/PreloadFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file shorter than this cannot hold a configuration.
constexpr long kShortestFile = 5;

// strncpy adds no terminator when the text fills the space, so the last byte is set by hand. The
// size must be at least 1.
void CopyCut(char* out, uint32_t size, const char* text) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

bool ReadWholeFile(const char* path, std::string& bytes) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  // The size is checked before the buffer is allocated, which also turns away the -1 of a failed
  // ftell. Each later step runs only while `ok` holds, so the file is closed in one place.
  ok = ok && size >= kShortestFile && size <= static_cast<long>(PRELOAD_HEADER_SIZE + PRELOAD_MAX_TEXT) &&
       std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

}  // namespace

bool CProductConfig::Read(const char* path) {
  Free();
  std::string bytes;
  std::string text;
  if (!ReadWholeFile(path, bytes) || !PreloadDecode(bytes, text)) return false;
  return ReadText(text.data(), static_cast<uint32_t>(text.size()));
}

bool CProductConfig::ReadText(const char* text, uint32_t length) {
  Free();
  CParserFile file(text, length, false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) return false;
  CParserChunk* chunk = file.GetDefaultChunk();
  const char* product = nullptr;
  const char* system = nullptr;
  // Both names are required, unlike the host entries below, which keep their defaults when absent.
  if (!chunk->GetString("PRODUCT", product) || !chunk->GetString("SYSNAME", system)) {
    Free();
    return false;
  }
  // The system name becomes a folder name: one plain path component, never a way out.
  if (!KernelIsPlainFileName(system)) {
    Free();
    return false;
  }
  CopyCut(mProductName, PRODUCT_NAME_SIZE, product);
  // Built from the name already cut to size. A product "abc" gives "abc_pc", or plain "abc" when
  // the NOPOSTFIX tag is present.
  std::snprintf(mProductTag, PRODUCT_TAG_SIZE, chunk->HasTag("NOPOSTFIX") ? "%s" : "%s_pc", mProductName);
  std::memcpy(mGameProductTag, mProductTag, PRODUCT_TAG_SIZE);
  CopyCut(mSystemName, PRODUCT_NAME_SIZE, system);
  std::snprintf(mUserFolder, PRODUCT_FOLDER_SIZE, "My Games/%s", mSystemName);
  const char* host = nullptr;
  if (chunk->GetString("METRICSURL", host)) CopyCut(mMetricsUrl, PRODUCT_HOST_SIZE, host);
  host = nullptr;
  if (chunk->GetString("FEEDHOST", host)) CopyCut(mFeedHost, PRODUCT_HOST_SIZE, host);
  host = nullptr;
  if (chunk->GetString("CONTENTURL", host)) CopyCut(mContentUrl, PRODUCT_HOST_SIZE, host);
  host = nullptr;
  if (chunk->GetString("PBEMURL", host)) CopyCut(mLobbyUrl, PRODUCT_HOST_SIZE, host);
  return true;
}

void CProductConfig::Free() { *this = CProductConfig(); }

CProductConfig& ProductConfig() {
  // Made on the first call and shared by every caller, so a later Read changes what all of them
  // see.
  static CProductConfig config;
  return config;
}
