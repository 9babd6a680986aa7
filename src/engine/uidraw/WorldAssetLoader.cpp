/*
 * Answers the world's requests for textures and models. Texture paths are split into folder and
 * name and passed to the UI's texture table, whose handles are returned unchanged. Models are kept
 * in a list of their own and known by index plus one, so a model handle and a texture handle are
 * unrelated numbers. Each model remembers its folder, from which the paths of its textures are
 * rebuilt.
 */
#include "engine/uidraw/WorldAssetLoader.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/textures/TextureCache.h"
#include "engine/uidraw/UITextureTable.h"

namespace {

// The folder of a path ("" for none) and its last component.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  // Either slash separates, and the last one counts: "A/B\C.TGA" gives folder "A/B" and name
  // "C.TGA".
  const std::size_t slash = path.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CMWorldAssetLoader::CMWorldAssetLoader(CMUITextureTable& textures) : mTextures(textures) {}

CMWorldAssetLoader::~CMWorldAssetLoader() = default;

std::uint32_t CMWorldAssetLoader::FindTexture(const char* path, bool) {
  if (!path || !*path) return 0;
  std::string folder, name;
  SplitPath(path, folder, name);
  return mTextures.FindTexture(folder.c_str(), name.c_str()).handle;
}

std::uint32_t CMWorldAssetLoader::LoadModel(const char* path) {
  if (!path || !*path) return 0;
  TModel model;
  std::string name;
  SplitPath(path, model.folder, name);
  TexCachePushPath(model.folder.c_str());
  model.loaded = C3DTxtLoader::LoadModel(path, C3DTxtLoader::FLAG_NO_CACHE, false);
  TexCachePopPath();
  // A failed load adds nothing to the list and returns 0, the value that means no model.
  if (!model.loaded) return 0;
  mModels.push_back(std::move(model));
  return static_cast<std::uint32_t>(mModels.size());
}

std::vector<std::string> CMWorldAssetLoader::GetModelTextures(std::uint32_t model) {
  std::vector<std::string> paths;
  if (model == 0 || model > mModels.size() || !mModels[model - 1].loaded) return paths;
  const TModel& found = mModels[model - 1];
  for (const TModelMaterial& material : found.loaded->mMaterials) {
    // Materials without a picture are skipped. Two materials that share a picture list its path
    // twice.
    if (!material.map[0]) continue;
    paths.push_back(found.folder.empty() ? std::string(material.map) : found.folder + "/" + material.map);
  }
  return paths;
}

CMFrame* CMWorldAssetLoader::GetModelFrame(std::uint32_t model) {
  if (model == 0 || model > mModels.size() || !mModels[model - 1].loaded) return nullptr;
  TModel& found = mModels[model - 1];
  CMFrame* root = found.loaded->mRoot;
  // The flag keeps later asks from building the meshes again.
  if (root && !found.built) {
    root->BuildMeshes();
    found.built = true;
  }
  return root;
}

void CMWorldAssetLoader::FreeModel(std::uint32_t model) {
  // The slot itself stays, because erasing it would shift the handles of the models after it. A
  // freed handle then gives no textures and a null frame.
  if (model >= 1 && model <= mModels.size()) mModels[model - 1].loaded.reset();
}
