#include "battleview/BattleViewPresenter.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleUI.h"
#include "battleview/BattleEnginePasses.h"
#include "battleview/BattleFrame.h"
#include "battleview/SFXCombat.h"
#include "engine/Device.h"

CBattleViewPresenter::CBattleViewPresenter() = default;
CBattleViewPresenter::~CBattleViewPresenter() = default;

void CBattleViewPresenter::Attach(CBattleDisplay* battle) {
  mBattle = battle;
  mEngine = battle ? std::make_unique<CBattleEnginePasses>(*battle) : nullptr;
  mFirstFrame = true;
}

void CBattleViewPresenter::Render(float) {
  if (!mBattle || !mEngine) return;
  TBattleFrameState state = ReadBattleFrameState(*mBattle);
  // The device's flag starts clear: the first frame builds what a rebuilt device would lose.
  const CMDevice* device = CMDevice::GetSystemDevice();
  state.deviceRebuilt = mFirstFrame || (device && device->WasRebuilt());
  mEngine->CountFrame();
  if (CBattleFrame::Run(state, *mEngine)) mFirstFrame = false;
  // The icons fade in over the frames drawn, not over battle ticks.
  mEngine->Icons().StepFade();

  if (!mSounds || !mBattle->GetMap()) return;
  if (mBattle->mHalfTurn != mLoopHalfTurn || mBattle->mTurnTick != mLoopTick) {
    mLoopHalfTurn = mBattle->mHalfTurn;
    mLoopTick = mBattle->mTurnTick;
    mSounds->UpdateUnitLoops();
  }
  mSounds->UpdateAll();
}

void CBattleViewPresenter::OnBattleTick() {
  if (!mBattle || !mEngine) return;
  mEngine->Minimap().OnBattleTick();
  mEngine->UpdateWeather();
  mEngine->UnitTiles().StepSelectionFlash(*mBattle);
}

void CBattleViewPresenter::DrawTexturedQuad(const TTexturedQuad& quad) {
  if (!mBattle) return;
  const KernelRect rect{static_cast<std::int32_t>(quad.left), static_cast<std::int32_t>(quad.top),
                        static_cast<std::int32_t>(quad.right), static_cast<std::int32_t>(quad.bottom)};
  mBattle->UI().DrawQuad(quad.texture, rect, quad.u0, quad.v0, quad.u1, quad.v1, quad.colour);
}

void CBattleViewPresenter::PrepareBattle(const TBattlePresentationSetup&) {
  mFirstFrame = true;
  if (mEngine) mEngine->Minimap().MarkDirty();
}
