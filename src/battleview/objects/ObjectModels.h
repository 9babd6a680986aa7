#pragma once
// The models of map objects as the engine loaded them: a definition's frame tree, and the
// damaged texture that stands beside its own ("_D"), found once per definition.
#include <cstdint>
#include <vector>

class CMFrame;
class CMTexture;
class CMWorldAssetLoader;
struct CObjectDef;

class CObjectModels {
 public:
  // `textureOf` resolves the loader's texture handles; a null loader is the one installed for
  // the world at the time of use (none when the world's assets are not the engine's).
  CObjectModels(CMWorldAssetLoader* loader, CMTexture* (*textureOf)(std::uint32_t))
      : mLoader(loader), mTextureOf(textureOf) {}

  CMFrame* FrameOf(const CObjectDef& def);
  // Null when the model's first texture has no damaged picture beside it.
  CMTexture* DamagedOf(const CObjectDef& def);

 private:
  CMWorldAssetLoader* Loader() const;

  CMWorldAssetLoader* mLoader;
  CMTexture* (*mTextureOf)(std::uint32_t);
  // Per definition of the store: 0 not looked for yet, else the handle + 1 (1: none).
  std::vector<std::uint32_t> mDamaged;
};
