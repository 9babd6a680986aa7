/*
 * Finds the frame tree and the damaged texture of a model definition through the world asset
 * loader, remembering each damaged texture lookup by definition index.
 */
#include "battleview/objects/ObjectModels.h"

#include "engine/uidraw/WorldAssetLoader.h"
#include "kernel/files/KernelFileSystem.h"
#include "world/content/ObjectManager.h"
#include "world/content/WorldAssets.h"

#include <string>

// Null when the world assets are of another type; both callers check.
CMWorldAssetLoader* CObjectModels::Loader() const {
  return mLoader ? mLoader : dynamic_cast<CMWorldAssetLoader*>(GetWorldAssets());
}

CMFrame* CObjectModels::FrameOf(const CObjectDef& def) {
  CMWorldAssetLoader* loader = Loader();
  return loader && def.model ? loader->GetModelFrame(def.model) : nullptr;
}

CMTexture* CObjectModels::DamagedOf(const CObjectDef& def) {
  CMWorldAssetLoader* loader = Loader();
  if (!loader || !def.model || !gObjectManager) return nullptr;
  // The definition must be an element of the store's array, as its index comes from its address.
  const auto index = static_cast<std::size_t>(&def - gObjectManager->mDefs);
  if (index >= MAX_OBJECT_DEFS) return nullptr;
  if (mDamaged.size() <= index) mDamaged.resize(index + 1, 0);
  if (mDamaged[index] == 0) {
    std::uint32_t handle = 0;
    const std::vector<std::string> textures = loader->GetModelTextures(def.model);
    if (!textures.empty()) {
      const std::string& own = textures.front();
      const std::size_t dot = own.find_last_of('.');
      // "hut.tga" becomes "hut_D.TGA"; a name without a dot is kept whole.
      const std::string damaged = own.substr(0, dot) + "_D.TGA";
      if (KernelFileExists(damaged.c_str())) handle = loader->FindTexture(damaged.c_str(), true);
    }
    // Stored one higher: 0 is not looked up yet, 1 is none, 8 is handle 7. Misses are thus
    // remembered too.
    mDamaged[index] = handle + 1;
  }
  return mDamaged[index] > 1 && mTextureOf ? mTextureOf(mDamaged[index] - 1) : nullptr;
}
