/*
 * Loads the product configuration and checks it on the way in. Read takes the file's bytes through
 * ReadWholeFile and PreloadDecode and passes the text to ReadText, which parses it and fills the
 * fields. A missing product or system name, or a system name that is not a plain file name, fails
 * the whole read and leaves the fields empty; an unusable message, content or lobby address costs
 * only its own field. Callers share one object through ProductConfig.
 */
#include "shell/core/ProductConfig.h"

#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "shell/core/PreloadFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file shorter than this cannot hold a configuration.
constexpr long kShortestFile = 5;

// strncpy writes no terminator when the text fills its limit, so the last byte is set here.
void CopyCut(char* out, uint32_t size, const char* text) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

bool ReadWholeFile(const char* path, std::string& bytes) {
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  // Each step runs only if the one before it worked, and a failure falls through to the fclose.
  // The largest file taken is 16 + 65536 = 65552 bytes, which bounds the resize.
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= kShortestFile && size <= static_cast<long>(PRELOAD_HEADER_SIZE + PRELOAD_MAX_TEXT) &&
       std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return ok;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A server address the configuration names: a wrong one is left out, so nothing goes to it.
void ReadServerAddress(CParserChunk& chunk, const char* key, char (&out)[PRODUCT_HOST_SIZE]) {
  const char* address = nullptr;
  if (!chunk.GetString(key, address)) return;
  // An address of 256 characters or more is refused, not cut, since a cut one could name another
  // place.
  if (std::strlen(address) < PRODUCT_HOST_SIZE && IsProductServerAddress(address)) {
    CopyCut(out, PRODUCT_HOST_SIZE, address);
  } else {
    KernelWarning("%s is not an HTTPS address; it is not used", key);
  }
}

}  // namespace

bool IsProductServerAddress(const char* address) {
  if (!address) return false;
  const char* host = nullptr;
  if (StartsWith(address, "https://")) {
    host = address + 8;
  } else if (StartsWith(address, "http://")) {
    host = address + 7;
    const bool loopback = (StartsWith(host, "127.0.0.1") && std::strchr(":/", host[9])) ||
                          (StartsWith(host, "localhost") && std::strchr(":/", host[9]));
    if (!loopback) return false;
  } else {
    return false;
  }
  if (!*host || *host == '/' || *host == ':') return false;
  for (const char* c = host; *c; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    if (u <= ' ' || u >= 0x7F || *c == '?' || *c == '#' || *c == '@' || *c == '\\') return false;
  }
  return true;
}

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
  // An 11-character name with "_pc" takes 14 of the tag's 15 characters, so the tag is never cut.
  std::snprintf(mProductTag, PRODUCT_TAG_SIZE, chunk->HasTag("NOPOSTFIX") ? "%s" : "%s_pc", mProductName);
  std::memcpy(mGameProductTag, mProductTag, PRODUCT_TAG_SIZE);
  CopyCut(mSystemName, PRODUCT_NAME_SIZE, system);
  // Set only after the required names are accepted, because IsRead takes a filled folder as the
  // sign of a successful read.
  std::snprintf(mUserFolder, PRODUCT_FOLDER_SIZE, "My Games/%s", mSystemName);
  const char* host = nullptr;
  if (chunk->GetString("METRICSURL", host)) CopyCut(mMetricsUrl, PRODUCT_HOST_SIZE, host);
  host = nullptr;
  if (chunk->GetString("FEEDHOST", host)) CopyCut(mFeedHost, PRODUCT_HOST_SIZE, host);
  ReadServerAddress(*chunk, "MESSAGEHOST", mMessageHost);
  ReadServerAddress(*chunk, "CONTENTHOST", mContentHost);
  const char* name = nullptr;
  if (chunk->GetString("CONTENTNAME", name)) {
    // There is room for 47 characters; a longer name is left out, as a cut one would be a
    // different folder.
    if (KernelIsPlainFileName(name) && std::strlen(name) < sizeof mContentName) {
      CopyCut(mContentName, sizeof mContentName, name);
    } else {
      KernelWarning("CONTENTNAME is not a plain folder name; no content is asked");
    }
  }
  ReadServerAddress(*chunk, "PBEMURL", mLobbyUrl);
  return true;
}

void CProductConfig::Free() { *this = CProductConfig(); }

CProductConfig& ProductConfig() {
  static CProductConfig config;
  return config;
}
