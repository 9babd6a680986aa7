#pragma once
// CMWorldAssetLoader: the world's pictures and models as the engine loads them. Textures get
// the UI's texture handles, so that the battle's drawing resolves a tile's or an object's
// texture as it resolves any UI texture; models are read (without their S4F cache) only for
// the names of their textures, which stand beside the model file.
#include "world/content/WorldAssets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class C3DTxtLoader;
class CMFrame;
class CMUITextureTable;

class CMWorldAssetLoader : public CWorldAssets {
 public:
  explicit CMWorldAssetLoader(CMUITextureTable& textures);
  ~CMWorldAssetLoader() override;
  CMWorldAssetLoader(const CMWorldAssetLoader&) = delete;
  CMWorldAssetLoader& operator=(const CMWorldAssetLoader&) = delete;

  // "FOLDER/NAME.TGA" as the UI's handle of NAME.TGA in FOLDER.
  std::uint32_t FindTexture(const char* path, bool keep) override;
  std::uint32_t LoadModel(const char* path) override;
  std::vector<std::string> GetModelTextures(std::uint32_t model) override;
  // The frame tree of a loaded model, its meshes made ready for the device on the first ask;
  // null for no model.
  CMFrame* GetModelFrame(std::uint32_t model);
  void FreeModel(std::uint32_t model) override;

 private:
  struct TModel {
    std::string folder;
    std::unique_ptr<C3DTxtLoader> loaded;
    bool built = false;
  };
  CMUITextureTable& mTextures;
  std::vector<TModel> mModels;
};
