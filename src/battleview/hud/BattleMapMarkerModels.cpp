/*
 * Loads and draws the question mark and AI point models, and passes effect markers and labels on
 * to the classes that draw them. Begin stores what the frame draws with and must come before the
 * effect marker and label calls, which do nothing until then. PoseModel needs no Begin: it fetches
 * its model through Model, which loads it at the first request.
 */
#include "battleview/hud/BattleMapMarkerModels.h"

#include "battle/BattleDisplay.h"
#include "battleview/hud/BattleEffectMarkers.h"
#include "battleview/hud/BattleWorldLabels.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/scene/Camera.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/textures/TextureCache.h"
#include "kernel/files/KernelFileSystem.h"

namespace {

constexpr const char* kFolder = "DATA/UI/3D";
// Indexed by EMapMarkerModel, so the order must match the enum: CoverMark, then AIPoint.
constexpr const char* kFiles[2] = {"DATA/UI/3D/QUESTION_MARK.S3F", "DATA/UI/3D/AI_POINT.S3F"};

}  // namespace

// The models were taken from their loaders with TakeRoot, so they are freed here.
CBattleMapMarkerModels::~CBattleMapMarkerModels() {
  for (CMFrame*& model : mModels) DeleteFrameTree(&model);
}

// Only addresses are kept, so the objects must outlive the frame's drawing calls.
void CBattleMapMarkerModels::Begin(const CBattleDisplay& battle, CBattleUI& ui, CBattleEffectMarkers& markers,
                                   const CMCamera& camera, std::int32_t screenWidth, std::int32_t screenHeight) {
  mBattle = &battle;
  mUI = &ui;
  mMarkers = &markers;
  mCamera = &camera;
  mWidth = screenWidth;
  mHeight = screenHeight;
}

CMFrame* CBattleMapMarkerModels::Model(EMapMarkerModel model) {
  const auto index = static_cast<std::size_t>(model);
  // Without a device mTried stays unset, so a later call can still load; after one real attempt a
  // failure is final.
  if (mModels[index] || mTried[index] || !CMDevice::GetSystemDevice()) return mModels[index];
  // The battle checked at set-up that both files are there; one that gives no model stays away.
  mTried[index] = true;
  if (!KernelFileExists(kFiles[index])) return nullptr;
  // The path is pushed after the early return for a missing file, so each push meets its pop.
  TexCachePushPath(kFolder);
  std::unique_ptr<C3DTxtLoader> loader = C3DTxtLoader::LoadModel(kFiles[index], 0, false);
  mModels[index] = loader ? loader->TakeRoot() : nullptr;
  if (mModels[index]) mModels[index]->BuildMeshes();
  TexCachePopPath();
  return mModels[index];
}

void CBattleMapMarkerModels::PoseModel(EMapMarkerModel model, const float (&position)[3], float scale, float frame) {
  CMFrame* frameTree = Model(model);
  if (!frameTree) return;
  mPlacement = CMTransform();
  for (int i = 0; i < 3; ++i) {
    // The scale goes on the diagonal and the position in row 3, so scaling does not move the
    // marker.
    mPlacement.m[i][i] = scale;
    mPlacement.m[3][i] = position[i];
  }
  DrawModelUnder(*frameTree, mPlacement, frame);
}

void CBattleMapMarkerModels::PoseEffectMarkers(std::int32_t loop, const float (&position)[3]) {
  if (mBattle && mMarkers && mCamera) mMarkers->DrawAt(*mBattle, loop, position, mCamera->mForward);
}

void CBattleMapMarkerModels::DrawLabel(const float (&position)[3], const char16_t* text, std::uint32_t colour) {
  if (!mUI || !mCamera) return;
  CBattleWorldLabels::DrawWorldLabel(*mUI, *mCamera, mWidth, mHeight, position, text, 0, colour);
}
