/*
 * Keeps the picture and sound of one attached battle in step with it. Attach builds the engine
 * passes, the input and the squad manager; Render then reads the battle's state and draws a frame
 * from it, while OnBattleTick moves on what runs at the battle's own pace. Unit model sets live in
 * a map by unit id, and the passes and the mouse picking look them up there each time instead of
 * holding them. PrepareBattle empties that map and the chosen icon sheets while the attachment
 * stays.
 */
#include "battleview/BattleViewPresenter.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattleClock.h"
#include "battle/screen/AchievementStars.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/BattleView.h"
#include "battleview/frame/BattleEnginePasses.h"
#include "battleview/frame/BattleFrame.h"
#include "battleview/ground/BattleMinimap.h"
#include "battleview/input/BattleViewInput.h"
#include "battleview/input/UnitModelPick.h"
#include "battle/seams/BattleAssets.h"
#include "battle/seams/GameContext.h"
#include "battleview/sound/SFXCombat.h"
#include "battleview/units/SquadManager.h"
#include "battleview/units/SquadModelSet.h"
#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/models/Squad.h"
#include "kernel/files/KernelFileSystem.h"
#include "ui/manager/UIManager.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>

namespace {

constexpr const char* kIconSheetFolder = "DATA/UI/TEXTURES";
constexpr const char* kFlatUnitFolder = "DATA/BATTLE/UNITS_2D";

}  // namespace

// The buffer holds the longest possible name: 9 letters, up to 11 characters for a 32-bit number
// with its sign, 4 for the extension and the closing zero make 25 of 32 bytes.
std::string UnitIconSheetName(std::int32_t sideId) {
  char name[32];
  std::snprintf(name, sizeof name, "UNITICONS%d.TGA", sideId);
  return name;
}

// Defined here and not in the header because the unique_ptr members point to classes the header
// only declares, and destroying them needs the full types.
CBattleViewPresenter::CBattleViewPresenter() = default;
CBattleViewPresenter::~CBattleViewPresenter() = default;

// The input is let go before the passes are replaced, since its callbacks hold a raw pointer to
// them. The model sets likewise go before the squad manager. The battle itself is not owned and
// has to outlive the attachment.
void CBattleViewPresenter::Attach(CBattleDisplay* battle) {
  mUnitVisuals.clear();
  mSquads.reset();
  mBattle = battle;
  mInput.reset();
  mEngine = battle ? std::make_unique<CBattleEnginePasses>(*battle) : nullptr;
  // Looking the unit up by id on each call lets the figures see sets that were created or freed
  // after this point.
  if (mEngine) mEngine->Figures().SetVisuals([this](std::int32_t unitId) { return GetUnitVisual(unitId); });
  if (battle) {
    mInput = std::make_unique<CBattleViewInput>(*battle);
    CBattleEnginePasses* passes = mEngine.get();
    // ScreenToTile converts its arguments in place, so the screen position is copied into the
    // results first.
    mInput->Mouse().minimapTile = [passes](std::int32_t x, std::int32_t y, std::int32_t& tx, std::int32_t& ty) {
      tx = x;
      ty = y;
      return passes->Minimap().ScreenToTile(tx, ty);
    };
    mInput->Mouse().unitIconTile = [passes, battle](std::int32_t x, std::int32_t y, std::int32_t& tx,
                                                    std::int32_t& ty) {
      // The camera is read at the moment of the pick, so the test fits the view as it stands then.
      TBattleCameraFrame frame;
      battle->View().GetCameraFrame(frame);
      return passes->Icons().UnitTileAt(frame, x, y, UIScreenWidth(), UIScreenHeight(), tx, ty);
    };
    mInput->Mouse().unitModelTile = [this, battle](std::int32_t x, std::int32_t y, std::int32_t& tx, std::int32_t& ty,
                                                   float (&point)[3]) {
      TBattleCameraFrame frame;
      battle->View().GetCameraFrame(frame);
      float origin[3], direction[3];
      TUnitModelHit hit;
      // On a miss the function leaves tx, ty and point untouched, so the caller may read them only
      // after true.
      if (!PixelRay(frame, x, y, UIScreenWidth(), UIScreenHeight(), origin, direction) ||
          !PickUnitModel(*battle, [this](std::int32_t unitId) { return GetUnitVisual(unitId); }, origin, direction, hit))
        return false;
      tx = hit.tileX;
      ty = hit.tileY;
      for (int k = 0; k < 3; ++k) point[k] = hit.point[k];
      return true;
    };
    mInput->Bar().onMinimap = [passes](std::int32_t x, std::int32_t y) { return passes->Minimap().ScreenToTile(x, y); };
  }
  if (battle) mSquads = std::make_unique<CSquadManager>(battle->SquadAppearance());
  mFirstFrame = true;
  mIconSheetsChosen = false;
}

void CBattleViewPresenter::Render(float) {
  if (!mBattle || !mEngine) return;
  // Input runs before the state is read, so what it changes in the battle already shows in this
  // frame.
  if (mInput) mInput->OnFrame(static_cast<float>(mBattle->Clock().GetFrameTimeMs()));
  TBattleFrameState state = ReadBattleFrameState(*mBattle);
  // The device's flag starts clear: the first frame builds what a rebuilt device would lose.
  const CMDevice* device = CMDevice::GetSystemDevice();
  // A new battle's first frame is treated like one after a device rebuild. The mark is cleared
  // only when Run reports success, so a frame that was not drawn leaves the rebuild due for the
  // next one.
  state.deviceRebuilt = mFirstFrame || (device && device->WasRebuilt());
  mEngine->CountFrame();
  CBattleFramePasses& passes = mWatcher ? *mWatcher : *mEngine;
  if (CBattleFrame::Run(state, passes)) mFirstFrame = false;
  // The icons fade in over the frames drawn, not over battle ticks.
  mEngine->Icons().StepFade();

  if (!mSounds || !mBattle->GetMap()) return;
  // Many frames can fall within one battle tick. The unit loops are updated on the first of them,
  // when the half-turn or the tick differs from the noted pair, and skipped on the rest; UpdateAll
  // below still runs for each frame.
  if (mBattle->State().mHalfTurn != mLoopHalfTurn || mBattle->State().mTurnTick != mLoopTick) {
    mLoopHalfTurn = mBattle->State().mHalfTurn;
    mLoopTick = mBattle->State().mTurnTick;
    mSounds->UpdateUnitLoops();
  }
  mSounds->UpdateAll();
}

// These steps are taken here and not in Render so that their pace follows the battle's ticks,
// whatever the frame rate.
void CBattleViewPresenter::OnBattleTick() {
  if (!mBattle || !mEngine) return;
  mEngine->Minimap().OnBattleTick();
  mEngine->UpdateWeather();
  mEngine->Particles().Tick(*mBattle);
  mEngine->UpdateWater();
  mEngine->UnitTiles().StepSelectionFlash(*mBattle);
  mEngine->Figures().TickTracers();
  if (mInput) mInput->OnBattleTick();
}

void CBattleViewPresenter::AttachManEffect(std::int32_t instance, std::int32_t, std::uint32_t) {
  if (mBattle && mEngine) mEngine->Particles().FollowBattleEffect(*mBattle, instance);
}

void CBattleViewPresenter::StartSpotAnimation(const TSpotAnimation& animation) {
  if (animation.sequenceId != 0 || animation.markerId != 0 || !mBattle || !mEngine) return;
  mEngine->Particles().PlayAt(*mBattle, animation.x, animation.y, animation.name, animation.showSide);
}

void CBattleViewPresenter::PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) {
  if (mBattle && mEngine) mEngine->Particles().PlayOnMan(*mBattle, unitId, man, effect);
}

void CBattleViewPresenter::RestartManTracer(std::int32_t unitId, std::uint32_t man) {
  if (mEngine) mEngine->Figures().RestartTracer(unitId, man);
}

void CBattleViewPresenter::ClearOrderButtons() {
  if (mInput) mInput->Bar().Clear();
}

void CBattleViewPresenter::DrawTexturedQuad(const TTexturedQuad& quad) {
  if (!mBattle) return;
  const KernelRect rect{static_cast<std::int32_t>(quad.left), static_cast<std::int32_t>(quad.top),
                        static_cast<std::int32_t>(quad.right), static_cast<std::int32_t>(quad.bottom)};
  mBattle->UI().DrawQuad(quad.texture, rect, quad.u0, quad.v0, quad.u1, quad.v1, quad.colour);
}

void CBattleViewPresenter::PrepareBattle(const TBattlePresentationSetup& setup) {
  mFirstFrame = true;
  // The battle's screens may have been loaded again (a campaign's own): the order buttons are
  // looked up afresh, and a new battle begins with none offered.
  if (mInput) mInput->Bar().Clear();
  if (mEngine) {
    mEngine->Minimap().MarkDirty();
    mEngine->Particles().Prepare(setup.effectsFile);
    // The option as it stands when the battle is set up; a change shows from the next battle.
    if (mBattle) mEngine->PrepareSurfaces(mBattle->Game().GetOption("ShadowType"));
  }
  // A new battle may come with other templates and another campaign's art.
  mUnitVisuals.clear();
  // The model sets are cleared before FreeAll, so none stays in the map once the squad manager has
  // freed its data.
  if (mSquads) {
    mSquads->FreeAll();
    if (CMDevice::GetSystemDevice()) mSquads->LoadWaterCube();
  }
  RefreshUnitIconSheets();
}

// Sheets are 0 to 2, and anything else gives 0. The choice is marked as made even when a sheet was
// not found, so a missing one is not searched for again until RefreshUnitIconSheets.
std::uint32_t CBattleViewPresenter::GetUnitIconSheet(std::int32_t sheet) {
  if (!mBattle || sheet < 0 || sheet > 2) return 0;
  if (!mIconSheetsChosen) {
    const CBattleMap* map = mBattle->GetMap();
    const std::int32_t ids[2] = {map ? map->mSideId[0] : 0, map ? map->mSideId[1] : 1};
    // An award folder that is named but yields no texture still falls back to the UI's own sheet.
    auto find = [this](std::int32_t player, const std::string& name) {
      const std::string folder = mAwardLookup ? mAwardLookup(player, name.c_str()) : std::string();
      std::uint32_t texture = folder.empty() ? 0 : mBattle->UI().FindTexture(folder.c_str(), name.c_str());
      return texture ? texture : mBattle->UI().FindTexture(kIconSheetFolder, name.c_str());
    };
    const std::string first = UnitIconSheetName(ids[0]);
    mIconSheets[0] = find(0, first);
    mIconSheets[1] = find(1, UnitIconSheetName(ids[1]));
    // The co-operative partner plays under side 0's sheet name, so only the award folder can make
    // sheet 2 differ from sheet 0.
    mIconSheets[2] = mBattle->Game().GetGameMode() == GAME_MODE_COOP ? find(2, first) : mIconSheets[0];
    mIconSheetsChosen = true;
  }
  return mIconSheets[sheet];
}

void CBattleViewPresenter::RefreshUnitIconSheets() {
  mIconSheetsChosen = false;
  if (mEngine) mEngine->RefreshIconSheets();
}

// The map keeps ownership. The pointer is good only until the unit's set is freed or created anew,
// or until the whole map is cleared by Attach or PrepareBattle.
CSquadModelSet* CBattleViewPresenter::GetUnitVisual(std::int32_t unitId) {
  auto found = mUnitVisuals.find(unitId);
  return found == mUnitVisuals.end() ? nullptr : found->second.get();
}

// The old set is dropped first, so when a check below fails the unit is left with no set at all,
// not with an outdated one.
void CBattleViewPresenter::CreateUnitVisual(std::int32_t unitId, std::uint32_t squadTemplate) {
  mUnitVisuals.erase(unitId);
  if (!mBattle || !mSquads || !gSideArena || squadTemplate >= gSideArena->mNumSquadTemplates) return;
  CSquadAppearance& looks = mBattle->SquadAppearance();
  auto set = std::make_unique<CSquadModelSet>();
  set->mSquadTemplate = squadTemplate;
  if (mUse2D && *mUse2D) {
    // Flat art when the template has it, the campaign's first; else the unit stays 3D.
    const std::string asset = gSideArena->GetSquadTemplate(squadTemplate).mAssetName;
    // For a campaign folder "C" and the name "tank.TGA" this tries
    // "C/DATA/BATTLE/UNITS_2D/tank.TGA" and then "DATA/BATTLE/UNITS_2D/tank.TGA". Without a
    // campaign the first entry is empty and is skipped. The first file that exists settles it,
    // even if its texture fails to load.
    auto flat = [this, &looks](const std::string& name) -> std::uint32_t {
      for (const std::string& folder : {looks.GetCampaignFolder().empty()
                                            ? std::string()
                                            : looks.GetCampaignFolder() + "/" + kFlatUnitFolder,
                                        std::string(kFlatUnitFolder)}) {
        const std::string path = folder + "/" + name;
        if (!folder.empty() && KernelFileExists(path.c_str())) return mBattle->Assets().LoadTexture(path.c_str());
      }
      return 0;
    };
    set->mFlatTexture = flat(asset + ".TGA");
    // The body picture decides whether the unit is flat. The turret picture is optional and is
    // looked for only once the body has been found.
    if (set->mFlatTexture) {
      set->mFlags |= CSquadModelSet::FLAG_FLAT;
      set->mFlatTurretTexture = flat(asset + "_turret.TGA");
      SetFlatArt(*set, unitId, asset);
    }
  }
  // Meshes need the device; without one the unit has its model set only.
  if (!set->IsFlat() && CMDevice::GetSystemDevice()) {
    const CBattleMap* map = mBattle->GetMap();
    const std::uint32_t variant = map && squadTemplate < sizeof map->mSquadTextures ? map->mSquadTextures[squadTemplate] : 0;
    if (mSquads->SetupSquadRenderer(*set, squadTemplate, variant)) {
      CMFrame* model = set->mRenderer->GetModel();
      // Numbered turrets take precedence: a model with such a frame gets the flag and its single
      // turret frame is not looked up.
      if (model && model->FindByName(SQUAD_NUMBERED_TURRET_FRAME)) {
        set->mNumberedTurrets = true;
      } else if (model) {
        set->mTurretFrame = model->FindByName(SQUAD_TURRET_FRAME);
      }
    }
  }
  // The set is stored even when no mesh could be set up, so a set found by GetUnitVisual may have
  // no renderer.
  mUnitVisuals[unitId] = std::move(set);
}

void CBattleViewPresenter::SetFlatArt(CSquadModelSet& set, std::int32_t unitId, const std::string& asset) {
  TFlatUnitArt& art = set.mFlatArt;
  TUnitPictures2D pictures;
  // The same picture is preset for the whole and the destroyed unit, so without a description a
  // wreck looks like the intact unit.
  pictures.base = pictures.destroyed = set.mFlatTexture;
  pictures.turret = pictures.turretDestroyed = set.mFlatTurretTexture;
  // The description places the pictures; without one they lie a tile across on the man.
  const std::string& campaign = mBattle->SquadAppearance().GetCampaignFolder();
  const std::string description = std::string(kFlatUnitFolder) + "/" + asset + "_2D.TXT";
  const CUnit* unit = mBattle->GetUnit(unitId);
  // A description in either the common or the campaign's folder is enough. When there is none, or
  // the unit is unknown, the placement keeps the defaults of the flat art.
  if (unit && (KernelFileExists(description.c_str()) ||
               (!campaign.empty() && KernelFileExists((campaign + "/" + description).c_str())))) {
    mBattle->LoadUnitTextures2D(*unit, pictures);
    for (int i = 0; i < 2; ++i) {
      art.bodyPivot[i] = pictures.basePivot[i];
      art.turretPivotOnBody[i] = pictures.turretOnBase[i];
      art.turretPivot[i] = pictures.turretPivot[i];
    }
    art.scale = pictures.size;
    art.bodyHeight = pictures.baseHeight;
    art.turretHeight = pictures.turretHeight;
    // The loop below indexes both arrays with one count, so the build must fail if their sizes
    // ever part.
    static_assert(FLAT_ART_POINTS == UNIT_2D_ITERATORS);
    for (std::uint32_t i = 0; i < FLAT_ART_POINTS; ++i) {
      const TUnit2DIterator& from = pictures.iterators[i];
      art.points[i] = {{from.point[0], from.point[1]},
                       (from.flags & UNIT_2D_ITERATOR_PRESENT) != 0,
                       (from.flags & UNIT_2D_ITERATOR_ON_TURRET) != 0};
    }
  }
  // Handles become textures only here, after the description had its chance to replace them. Index
  // 0 is the intact picture and index 1 the destroyed one.
  art.bodyTextures[0] = ResolveUITexture(pictures.base);
  art.bodyTextures[1] = ResolveUITexture(pictures.destroyed);
  art.turretTextures[0] = ResolveUITexture(pictures.turret);
  art.turretTextures[1] = ResolveUITexture(pictures.turretDestroyed);
}

void CBattleViewPresenter::FreeUnitVisual(std::int32_t unitId) { mUnitVisuals.erase(unitId); }

void CBattleViewPresenter::SetUnitTexture(std::int32_t unitId, std::uint32_t texture) {
  CSquadModelSet* set = GetUnitVisual(unitId);
  if (!set) return;
  CMTexture* given = ResolveUITexture(texture);
  if (!given) {
    // None given (or none found): the map's variant again.
    RefreshUnitTexture(unitId);
    return;
  }
  // The texture is noted in the set and, when there is a renderer, there too, so the two agree.
  set->mTexture = given;
  if (set->mRenderer) set->mRenderer->mTexture = given;
}

// Works from the template noted when the set was created, and falls back to variant 0 without a
// map.
void CBattleViewPresenter::RefreshUnitTexture(std::int32_t unitId) {
  CSquadModelSet* set = GetUnitVisual(unitId);
  if (!set || !mSquads || !mBattle) return;
  const CBattleMap* map = mBattle->GetMap();
  const std::uint32_t t = set->mSquadTemplate;
  mSquads->ApplyUnitTextures(*set, map && t < sizeof map->mSquadTextures ? map->mSquadTextures[t] : 0);
}

void CBattleViewPresenter::ShowForceStars(const TAchievementSlot* slots, std::uint32_t) {
  ShowAchievementStars(slots, "ForceAchStar");
}
