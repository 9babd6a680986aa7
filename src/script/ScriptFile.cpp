#include "script/ScriptFile.h"

#include "kernel/KernelFile.h"

namespace {

void CleanSource(std::string& text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
  }
}

bool ReadOne(const char* path, CCampaignAccess* /*archive*/, std::string& text) {
  return ReadScriptFileFromDisk(path, text);
}

}  // namespace

bool ReadScriptFileFromDisk(const char* path, std::string& text) {
  CKernelFile file;
  if (!file.Open(path)) return false;
  std::string bytes(file.GetSize(), '\0');
  bytes.resize(file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  // A NUL would end the text early for everything that reads it.
  bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
  CleanSource(bytes);
  text = std::move(bytes);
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
