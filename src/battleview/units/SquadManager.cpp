/*
 * Builds a master squad mesh for a template on first request and gives each model set a renderer
 * copied from it, with textures chosen by variant. SetupSquadRenderer leads through GetSquadMesh
 * to BuildSquadMeshes, which also stores the template's texture name in mLooks. GetUnitTextures
 * finds nothing without that name, so the mesh must be built first. When the listing changes, the
 * meshes are dropped so that names and meshes are made again together.
 */
#include "battleview/units/SquadManager.h"

#include "battleview/units/SquadModelSet.h"
#include "data/Tweak.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Squad.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <cstdio>
#include <cstring>

namespace {

// Shipped art: these stop the program with their messages.
constexpr const char* kNoTexture = "Could not find a texture on any non-hidden object.  Bad object %s";
constexpr const char* kNoModel = "Failed to load required asset file %s";

// The texture folder pushed while a model loads, popped on every way out.
struct TTextureFolderScope {
  explicit TTextureFolderScope(const char* folder) { TexCachePushPath(folder); }
  ~TTextureFolderScope() { TexCachePopPath(); }
  // A copy would pop the folder a second time, so copying is ruled out.
  TTextureFolderScope(const TTextureFolderScope&) = delete;
  TTextureFolderScope& operator=(const TTextureFolderScope&) = delete;
};

// Expects an extension of four characters with its dot. A name that is nothing but the extension
// does not count.
bool HasExtension(const std::string& name, const char* extension) {
  return name.size() > 4 && KernelStricmp(name.c_str() + name.size() - 4, extension) == 0;
}

}  // namespace

CSquadManager::CSquadManager(CSquadAppearance& looks) : mLooks(looks) {}

CSquadManager::~CSquadManager() {
  FreeAll();
  // FreeAll leaves the cube alone, so it outlives a change of listing and is released here.
  if (mWaterCube) mWaterCube->Release();
}

// Tries the plain path, then the same path under DATA. If both fail the pointer stays null and the
// next call tries again.
void CSquadManager::LoadWaterCube() {
  if (mWaterCube) return;
  mWaterCube = CMTexture::LoadCubeTexture(WATER_CUBE_TEXTURE);
  if (!mWaterCube) mWaterCube = CMTexture::LoadCubeTexture((std::string("DATA/") + WATER_CUBE_TEXTURE).c_str());
}

// Searches the campaign's folder before the plain one, and in each the name as given before its
// other extension. For "TANK.DDS" that means the campaign's DDS, the campaign's TGA, then the
// plain DDS and TGA. The first file that exists decides the result.
CMTexture* CSquadManager::FindUnitTexture(const std::string& folder, const std::string& name) const {
  std::string names[2] = {name, name};
  if (HasExtension(name, ".TGA")) names[1].replace(name.size() - 3, 3, "DDS");
  else if (HasExtension(name, ".DDS")) names[1].replace(name.size() - 3, 3, "TGA");
  const std::string& campaign = mLooks.GetCampaignFolder();
  const std::string folders[2] = {campaign.empty() ? std::string() : campaign + "/" + folder, folder};
  for (const std::string& from : folders) {
    if (from.empty()) continue;
    for (const std::string& file : names) {
      if (!KernelFileExists((from + "/" + file).c_str())) continue;
      TTextureFolderScope scope(from.c_str());
      return TexCacheGetTexture(file.c_str());
    }
  }
  return nullptr;
}

void CSquadManager::FollowListing() {
  // The table was listed again (another campaign or battle): its texture names start empty,
  // and so do the meshes that gave them.
  if (mListing == mLooks.GetListing()) return;
  FreeAll();
  mListing = mLooks.GetListing();
}

// Does nothing when the mesh exists, the arena is missing or the index is out of range. A missing
// model file or a model without a texture is a fatal report.
void CSquadManager::BuildSquadMeshes(std::uint32_t squadTemplate) {
  FollowListing();
  if (squadTemplate >= MAX_SQUAD_APPEARANCES || mMeshes[squadTemplate] || !gSideArena ||
      squadTemplate >= gSideArena->mNumSquadTemplates)
    return;
  const char* asset = gSideArena->GetSquadTemplate(squadTemplate).mAssetName;
  const std::string path = FindSquadModelPath(mLooks.GetCampaignFolder().c_str(), asset, 0);
  if (path.empty()) {
    char name[KERNEL_MAX_PATH];
    std::snprintf(name, sizeof name, "%s_%d.*", asset, 0);
    KernelFatalErrorF(kNoModel, name);
  }

  auto mesh = std::make_unique<CMSquad>(MAX_UNIT_MEN);
  CMTexture* texture = nullptr;
  {
    // The folder is needed only while the model and its textures load; the scope ends before the
    // texture check, so the pop precedes any report.
    TTextureFolderScope folder(UNIT_TEXTURE_FOLDER);
    const std::uint32_t flags = gTweak[TWEAK_ASSET_MODE] ? C3DTxtLoader::FLAG_NO_CACHE : 0;
    mesh->SetModel(C3DTxtLoader::LoadModel(path.c_str(), flags, false));
    mesh->CreateBuffers();
    CMFrame* model = mesh->GetModel();
    texture = model ? model->FindFirstTexture(true) : nullptr;
  }
  if (!texture) KernelFatalErrorF(kNoTexture, path.c_str());
  const char* textureName = TexCacheFindName(texture, true);
  // The cache's name may carry the folder it was asked in: the table keeps the file name.
  const char* slash = textureName ? std::strrchr(textureName, '/') : nullptr;
  // For instance "X/TANK" is kept as "TANK". A name without a slash is kept whole.
  mLooks.SetTemplateTextureName(squadTemplate, slash ? slash + 1 : textureName);
  mesh->mTexture = texture;
  // The figures find each animation's frames in the model's track through these tables.
  std::int32_t frames[MAX_UNIT_ANIMS][3] = {};
  gSideArena->LoadUnitAnimFile(squadTemplate, frames);
  const std::uint32_t anims = gSideArena->GetSquadTemplate(squadTemplate).mAnimCount;
  // Both limits matter: the template's count bounds the valid rows, and the table size bounds the
  // writes. Table 0 holds the frame counts that the figures' drawing clamps against.
  for (std::uint32_t a = 0; a < anims && a < SQUAD_ANIM_TABLE_SIZE; ++a) {
    mesh->mAnimTables[0][a] = static_cast<std::uint32_t>(frames[a][0]);
    mesh->mAnimTables[1][a] = static_cast<std::uint32_t>(frames[a][1]);
  }
  mMeshes[squadTemplate] = std::move(mesh);
}

// Null means that no mesh could be built, so callers must test the result.
CMSquad* CSquadManager::GetSquadMesh(std::uint32_t squadTemplate) {
  BuildSquadMeshes(squadTemplate);
  return squadTemplate < MAX_SQUAD_APPEARANCES ? mMeshes[squadTemplate].get() : nullptr;
}

// From the name TANK it looks for TANK.DDS and TANK_D.DDS. The two fall back separately, so a
// variant with only the first takes its damaged texture from the template. Either may still be
// null at the end.
void CSquadManager::GetUnitTextures(std::uint32_t squadTemplate, std::uint32_t variant, CMTexture*& texture,
                                    CMTexture*& damaged) {
  texture = damaged = nullptr;
  const std::string name = mLooks.GetTemplateTextureName(squadTemplate);
  if (name.empty()) return;
  const std::string file = name + ".DDS", damagedFile = name + "_D.DDS";
  if (variant != 0 && mLooks.HasTextureVariant(squadTemplate, variant)) {
    const std::string folder = std::string(UNIT_TEXTURE_FOLDER) + "/" + mLooks.GetTextureName(variant);
    texture = FindUnitTexture(folder, file);
    damaged = FindUnitTexture(folder, damagedFile);
  }
  // Whatever the variant lacks is the template's own.
  if (!texture) texture = FindUnitTexture(UNIT_TEXTURE_FOLDER, file);
  if (!damaged) damaged = FindUnitTexture(UNIT_TEXTURE_FOLDER, damagedFile);
}

// On false the set is untouched. The template must be stored in the set before ApplyUnitTextures,
// which reads it from there.
bool CSquadManager::SetupSquadRenderer(CSquadModelSet& set, std::uint32_t squadTemplate, std::uint32_t variant) {
  CMSquad* mesh = GetSquadMesh(squadTemplate);
  if (!mesh) return false;
  set.mSquadTemplate = squadTemplate;
  set.mRenderer = std::make_unique<CMSquad>(mesh->GetCapacity());
  set.mRenderer->CopyFrom(*mesh);
  ApplyUnitTextures(set, variant);
  return true;
}

// Can be called again to change the variant of a finished set. If no texture is found, the
// renderer keeps the one it has. The damaged texture is remembered per template, so the last set
// handled decides what GetTexture returns.
void CSquadManager::ApplyUnitTextures(CSquadModelSet& set, std::uint32_t variant) {
  GetUnitTextures(set.mSquadTemplate, variant, set.mTexture, set.mDamagedTexture);
  if (set.mRenderer && set.mTexture) set.mRenderer->mTexture = set.mTexture;
  if (set.mSquadTemplate < MAX_SQUAD_APPEARANCES) mDamaged[set.mSquadTemplate] = set.mDamagedTexture;
}

// Gives the damaged texture, not the normal one.
CMTexture* CSquadManager::GetTexture(std::uint32_t squadTemplate) const {
  return squadTemplate < MAX_SQUAD_APPEARANCES ? mDamaged[squadTemplate] : nullptr;
}

// The listing mark is not changed, so meshes are simply built again on the next request. The
// damaged textures are only forgotten here, not released.
void CSquadManager::FreeAll() {
  for (auto& mesh : mMeshes) mesh.reset();
  std::memset(mDamaged, 0, sizeof mDamaged);
}

std::uint32_t CSquadManager::GetLoadedCount() const {
  std::uint32_t count = 0;
  for (const auto& mesh : mMeshes) count += mesh ? 1u : 0u;
  return count;
}
