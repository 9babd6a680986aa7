#pragma once
// The texture source seam's recording cache: every path asked for gets a handle of its own
// (1, 2, 3 ... in asking order), and the folder stack is checked for balance.
#include "shell/core/TextureLookup.h"

#include <string>
#include <vector>

namespace testsupport {

class CRecordingTextureSource final : public ITextureSource {
 public:
  CRecordingTextureSource() { SetTextureSource(this); }
  ~CRecordingTextureSource() override { SetTextureSource(nullptr); }
  CRecordingTextureSource(const CRecordingTextureSource&) = delete;
  CRecordingTextureSource& operator=(const CRecordingTextureSource&) = delete;

  void PushFolder(const char* folder) override { folders.push_back(folder); }
  void PopFolder() override {
    if (!folders.empty()) folders.pop_back();
  }
  uint32_t GetTexture(const char* path) override {
    loads.push_back(path);
    return static_cast<uint32_t>(loads.size());
  }

  std::vector<std::string> folders;
  std::vector<std::string> loads;
};

}  // namespace testsupport
