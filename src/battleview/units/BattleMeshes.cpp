/*
 * Keeps a fixed table of animation models. Register reduces a file name to its bare name and
 * flags, and the first GetBattleMesh call rebuilds the path from them and loads the model.
 * Pointers to records go straight into the table, so Clear resets what their holders see.
 */
#include "battleview/units/BattleMeshes.h"

#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/textures/TextureCache.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kModelExtension = ".S3F";

}  // namespace

CBattleMeshes::~CBattleMeshes() { Clear(); }

void CBattleMeshes::Clear() {
  for (std::uint32_t i = 0; i < mCount; ++i) {
    DeleteFrameTree(&mRecords[i].model);
    mRecords[i] = TBattleMeshRecord{};
  }
  mCount = 0;
}

TBattleMeshRecord* CBattleMeshes::Register(const char* fileName, bool campaign) {
  if (!fileName || mCount >= MAX_BATTLE_MESHES) return nullptr;
  const bool dollar = fileName[0] == '$';
  const char* name = fileName + (dollar ? 1 : 0);
  std::size_t length = std::strlen(name);
  const std::size_t extension = std::strlen(kModelExtension);
  // The comparison ignores case, so "$tank.s3f" is stored as "tank" with the dollar flag set.
  if (length >= extension && strcasecmp(name + length - extension, kModelExtension) == 0) length -= extension;
  if (length >= BATTLE_MESH_NAME_SIZE) return nullptr;
  TBattleMeshRecord& record = mRecords[mCount++];
  // The record is zeroed first because memcpy copies no terminator: a name of up to 31 characters
  // still ends in a zero.
  record = TBattleMeshRecord{};
  std::memcpy(record.name, name, length);
  record.dollar = dollar;
  record.campaign = campaign;
  return &record;
}

CMFrame* CBattleMeshes::GetBattleMesh(TBattleMeshRecord& record) {
  LoadBattleMesh(record);
  return record.model;
}

void CBattleMeshes::LoadBattleMesh(TBattleMeshRecord& record) {
  if (record.model) return;
  const std::string name = std::string(record.dollar ? "$" : "") + record.name;
  const std::string folder = record.campaign ? mCampaignFolder + "/ANIM" : std::string("CORE/ANIM");
  const std::string path = folder + "/" + name + kModelExtension;
  TexCachePushPath(folder.c_str());
  std::unique_ptr<C3DTxtLoader> loader = C3DTxtLoader::LoadModel(path.c_str(), 0, false);
  record.model = loader->TakeRoot();
  if (record.model) record.model->BuildMeshes();
  TexCachePopPath();
  // The report waits until the texture folder has been popped, so push and pop stay paired.
  if (!record.model) KernelFatalErrorF("Trying to load an anim without any data in it...: %s", path.c_str());
}
