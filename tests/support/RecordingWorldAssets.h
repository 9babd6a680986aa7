#pragma once
// A world assets loader that loads nothing: it hands out handles and remembers what was
// asked for. Models get the textures a test gives them by path.
#include "world/content/WorldAssets.h"

#include <map>
#include <string>
#include <vector>

class RecordingWorldAssets : public CWorldAssets {
 public:
  RecordingWorldAssets() { SetWorldAssets(this); }
  ~RecordingWorldAssets() override { SetWorldAssets(nullptr); }

  std::uint32_t FindTexture(const char* path, bool keep) override {
    textures.push_back(path);
    kept.push_back(keep);
    auto found = handles.find(path);
    if (found != handles.end()) return found->second;
    return handles[path] = static_cast<std::uint32_t>(handles.size() + 1);
  }
  std::uint32_t LoadModel(const char* path) override {
    models.push_back(path);
    return static_cast<std::uint32_t>(models.size());
  }
  std::vector<std::string> GetModelTextures(std::uint32_t model) override {
    if (model == 0 || model > models.size()) return {};
    auto found = modelTextures.find(models[model - 1]);
    return found == modelTextures.end() ? std::vector<std::string>{} : found->second;
  }
  void FreeModel(std::uint32_t model) override { freed.push_back(model); }

  std::vector<std::string> textures;   // every FindTexture, in order
  std::vector<bool> kept;
  std::map<std::string, std::uint32_t> handles;
  std::vector<std::string> models;
  std::map<std::string, std::vector<std::string>> modelTextures;
  std::vector<std::uint32_t> freed;
};
