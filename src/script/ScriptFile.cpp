#include "script/ScriptFile.h"

#include "data/CampaignAccess.h"
#include "data/FileBytes.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The text ends at its first NUL: the compiler, the checksum and the error reports all read
// it as a C string, so they must all stop at the same place.
void SetSource(const char* bytes, std::size_t size, std::string& text) {
  // An empty file may come with no buffer at all.
  if (size == 0) {
    text.clear();
    return;
  }
  const void* nul = std::memchr(bytes, 0, size);
  text.assign(bytes, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : size);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
  }
}

bool ReadOne(const char* path, CCampaignAccess* archive, std::string& text) {
  if (archive) {
    std::unique_ptr<char[]> data;
    uint32_t size = 0;
    archive->LoadFileData(path, &data, &size, 0);
    if (data) {
      SetSource(data.get(), size, text);
      return true;
    }
  }
  return ReadScriptFileFromDisk(path, text);
}

const TScriptIncludeReader* gIncludeReader = nullptr;

}  // namespace

CScriptIncludeScope::CScriptIncludeScope(const TScriptIncludeReader& reader) : mPrevious(gIncludeReader) {
  gIncludeReader = &reader;
}

CScriptIncludeScope::~CScriptIncludeScope() { gIncludeReader = mPrevious; }

bool ReadScriptInclude(const char* path, std::string& text) {
  if (!gIncludeReader) return ReadScriptFileFromDisk(path, text);
  std::string bytes;
  if (!(*gIncludeReader)(path, bytes)) return false;
  SetSource(bytes.data(), bytes.size(), text);
  return true;
}

bool ReadScriptFileFromDisk(const char* path, std::string& text) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  SetSource(bytes.data(), bytes.size(), text);
  return true;
}

bool ReadScriptFile(const char* path, CCampaignAccess* archive, const char* const* extraFiles, std::string& text) {
  bool found = ReadOne(path, archive, text);
  if (extraFiles) {
    for (const char* const* extra = extraFiles; *extra; ++extra) {
      std::string more;
      if (!ReadOne(*extra, archive, more)) continue;
      if (found) {
        text += '\n';
        text += more;
      } else {
        text = std::move(more);
        found = true;
      }
    }
  }
  return found;
}
