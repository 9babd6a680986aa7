/*
 * Mirrors the battle's running effects with particle instances in a manager of its own. Tick
 * compares the battle's instances with mLinks, starts or stops their visuals, places the sources
 * and then advances the manager; Draw renders what the last tick left. PlayOnMan and PlayAt start
 * named effects in the same manager, but these have no link. mLinks is indexed by the battle's
 * instance, while mAnchors, mGround and mSources are indexed by the manager's, so the two numbers
 * must not be mixed.
 */
#include "battleview/frame/BattleParticles.h"

#include "battle/BattleDisplay.h"
#include "battle/effects/BattleAnimRegistry.h"
#include "engine/textures/TextureCache.h"
#include "engine/effects/FXDecal.h"
#include "engine/effects/FxParticles.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelText.h"
#include "world/map/BattleMap.h"

#include <algorithm>

namespace {

constexpr float kTile = 32.0f;
constexpr float kTracerUnit = 1.0f / 100.0f;
// Where on a man a shot leaves from (point 0, and every point but the hit), and how far above
// the ground it lands.
constexpr float kWeaponHeight = 5.0f;
constexpr float kHitHeight = 2.0f;
constexpr std::uint32_t kHitPoint = 1;
// The caller's value of an instance that follows the battle's instance i is i + 1; named ones 0.
constexpr std::int32_t kNamedEffect = 0;

void SetAllPoints(CFXIterator& source, const CMVector3& point) {
  for (std::uint32_t i = 0; i < FX_BONES; ++i) source.BonePositions()[i] = point;
}

// Map y runs towards negative z, and the height is read in map steps and scaled to world units.
// Tile position (2.5, 4) becomes x = 80 and z = -128.
CMVector3 GroundPoint(const CBattleMap& map, float tileX, float tileY, float lift) {
  return CMVector3(tileX * kTile, map.GetHeightAt(tileX, tileY) * MapHeightStep() + lift, -(tileY * kTile));
}

}  // namespace

CBattleParticles::CBattleParticles() = default;
CBattleParticles::~CBattleParticles() = default;

// Dropping the manager and clearing mLoadTried makes the next use load again, this time from the
// new file.
void CBattleParticles::Prepare(const char* effectsFile) {
  mEffectsFile = effectsFile ? effectsFile : "";
  mManager.reset();
  mLoadTried = false;
  Forget();
}

void CBattleParticles::Forget() {
  mSlotOf.clear();
  mLinks.fill(TBattleLink());
  mAnchors.fill(TBattleEffectAnchor());
  mGround.fill(TGroundPoint());
}

// Loads on first use. A failed attempt is remembered until Prepare, so the later calls from Tick
// return at once without looking for the file again.
bool CBattleParticles::Load(const CBattleDisplay& battle) {
  if (mManager) return true;
  if (mLoadTried) return false;
  mLoadTried = true;
  if (mEffectsFile.empty() || !KernelFileExists(mEffectsFile.c_str())) return false;
  if (!gZorvikTexCache) return false;
  mManager = std::make_unique<CFxParticles>(nullptr, mEffectsFile.c_str(), nullptr, BATTLE_VIEW_EFFECT_INSTANCES);
  // Each animation's own file goes to the slot the battle gave it: the registry is read again
  // from the same folders, in the same order.
  CBattleAnimRegistry anims;
  anims.Load(battle.GetCampaignFolder());
  for (std::uint32_t i = 0; i < anims.GetCount(); ++i) {
    const TBattleAnimEntry& entry = anims.GetEntry(i);
    if (entry.effect < 0) continue;
    std::string path = anims.GetModelPath(i);
    // The last three characters are replaced, so the model path has to end in a three-letter
    // extension.
    path.replace(path.size() - 3, 3, "FXF");
    mManager->LoadFXFile(path.c_str(), static_cast<std::uint32_t>(entry.effect));
  }
  // The battle numbers the effects of every slot in one run: read back where each one is.
  for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(MAX_FX_FILES); ++slot) {
    // A negative answer marks the end of a slot's effects. The table built here turns the battle's
    // single effect number back into the slot and index that StartEffect takes.
    for (std::int32_t index = 0;; ++index) {
      const std::int32_t effect = battle.Effects().EffectOfSlot(slot, index);
      if (effect < 0) break;
      if (static_cast<std::size_t>(effect) >= mSlotOf.size()) mSlotOf.resize(static_cast<std::size_t>(effect) + 1);
      mSlotOf[static_cast<std::size_t>(effect)] = {slot, index};
    }
  }
  return true;
}

// Returns the manager's instance number, or -1 when it starts nothing. The anchor and ground point
// are stored before Place, which reads them, and the result mutes an unseen effect from the
// outset. The manager keeps using mSources[v], which Place refreshes in later ticks, so that
// element must not move while the effect runs.
std::int32_t CBattleParticles::Start(CBattleDisplay& battle, std::int32_t index, std::uint32_t slot,
                                     std::int32_t callerValue, const TBattleEffectAnchor& anchor,
                                     const TGroundPoint* ground) {
  const std::int32_t visual = mManager->StartEffect(index, slot, callerValue);
  if (visual < 0) return -1;
  const auto v = static_cast<std::uint32_t>(visual);
  mAnchors[v] = anchor;
  mGround[v] = ground ? *ground : TGroundPoint();
  mSources[v].Reset();
  mManager->SetSource(visual, &mSources[v]);
  mManager->SetMuted(visual, !Place(battle, v));
  return visual;
}

void CBattleParticles::StartFor(CBattleDisplay& battle, std::uint32_t instance, const TBattleEffectInstance& effect) {
  TBattleLink& link = mLinks[instance];
  // Set even when no visual can be started, so that Tick does not try the same effect again on the
  // next tick.
  link.seen = true;
  link.effect = effect.effect;
  link.time = effect.time;
  link.visual = -1;
  // An effect that follows nothing has nowhere to be drawn.
  if (effect.anchor.kind == EBattleEffectAnchor::None || effect.effect < 0 ||
      static_cast<std::size_t>(effect.effect) >= mSlotOf.size() || mSlotOf[static_cast<std::size_t>(effect.effect)].slot < 0)
    return;
  const TSlotEffect& at = mSlotOf[static_cast<std::size_t>(effect.effect)];
  // The added 1 keeps battle instance 0 apart from named effects, whose caller value is 0.
  link.visual = Start(battle, at.index, static_cast<std::uint32_t>(at.slot), static_cast<std::int32_t>(instance) + 1,
                      effect.anchor);
}

void CBattleParticles::StopLink(std::uint32_t instance) {
  TBattleLink& link = mLinks[instance];
  // A looping effect runs until the battle stops it; one that ends does so here on its own
  // time, the same as the battle's (an effect shorter than a tick still emits once).
  if (link.visual >= 0) {
    const TFxEffectInstance& visual = mManager->GetInstance(static_cast<std::uint32_t>(link.visual));
    // The visual may have ended by itself and its place may have gone to another effect. The
    // caller value shows whether it still belongs to this battle instance; without the test a
    // stranger's loop would be stopped.
    if (visual.callerValue == static_cast<std::int32_t>(instance) + 1 && mManager->IsEffectLooping(link.visual))
      mManager->StopEffect(link.visual);
  }
  link = TBattleLink();
}

// Brings one battle instance up to date at once instead of waiting for Tick. It is stopped and
// started afresh even if the same effect is still running, and a number out of range is dropped
// before anything is loaded.
void CBattleParticles::FollowBattleEffect(CBattleDisplay& battle, std::int32_t instance) {
  const CBattleEffectState* state = battle.Effects().GetParticles();
  if (!state || instance < 0 || static_cast<std::uint32_t>(instance) >= state->GetInstanceCount() ||
      static_cast<std::uint32_t>(instance) >= mLinks.size() || !Load(battle))
    return;
  const auto i = static_cast<std::uint32_t>(instance);
  StopLink(i);
  const TBattleEffectInstance& effect = state->GetInstance(i);
  if (effect.effect != EFFECT_FREE) StartFor(battle, i, effect);
}

// The index is relative to the slot's first effect, as StartEffect expects: if a slot starts at 5,
// effect 7 has index 2. Both outputs mean something only when the result is true, and the first
// match in slot order wins.
bool CBattleParticles::FindNamed(const char* name, std::uint32_t& slot, std::int32_t& index) const {
  if (!name || !name[0] || !mManager) return false;
  for (slot = 0; slot < MAX_FX_FILES; ++slot) {
    const std::uint32_t first = mManager->GetSlotFirstEffect(slot);
    const std::uint32_t end = slot + 1 < MAX_FX_FILES && mManager->GetSlotFirstEffect(slot + 1) > first
                                  ? mManager->GetSlotFirstEffect(slot + 1)
                                  : mManager->GetEffectCount();
    for (std::uint32_t effect = first; effect < end; ++effect) {
      if (KernelStricmp(mManager->GetEffectDef(effect).name, name) != 0) continue;
      index = static_cast<std::int32_t>(effect - first);
      return true;
    }
  }
  return false;
}

void CBattleParticles::PlayOnMan(CBattleDisplay& battle, std::int32_t unitId, std::uint32_t man, const char* name) {
  std::uint32_t slot = 0;
  std::int32_t index = 0;
  // Load has to come before FindNamed, which finds nothing while there is no manager.
  if (man >= MAX_UNIT_MEN || !Load(battle) || !FindNamed(name, slot, index)) return;
  TBattleEffectAnchor anchor;
  anchor.kind = EBattleEffectAnchor::Man;
  // A unit id holds the side in its thousands and the unit's index below them: 3012 is side 3,
  // unit 12. Place checks both ranges before using them.
  anchor.side = unitId / 1000;
  anchor.index = unitId % 1000;
  anchor.man = static_cast<std::int32_t>(man);
  Start(battle, index, slot, kNamedEffect, anchor);
}

void CBattleParticles::PlayAt(CBattleDisplay& battle, float x, float y, const char* name, std::int32_t showSide) {
  std::uint32_t slot = 0;
  std::int32_t index = 0;
  if (battle.State().mEditorMode || !battle.GetMap() || !Load(battle) || !FindNamed(name, slot, index)) return;
  // Written as a negated test so that a coordinate that is not a number is refused too, before it
  // reaches the height lookup.
  if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(battle.GetMap()->GetWidth()) &&
        y < static_cast<float>(battle.GetMap()->GetHeight())))
    return;
  const TGroundPoint ground{true, x, y, showSide};
  Start(battle, index, slot, kNamedEffect, TBattleEffectAnchor(), &ground);
}

// Moves the source to where its anchor is now and returns whether the viewing side may see it;
// callers mute the effect on false. A missing map or an index out of range also gives false.
bool CBattleParticles::Place(CBattleDisplay& battle, std::uint32_t visual) {
  const TBattleEffectAnchor& anchor = mAnchors[visual];
  CFXIterator& source = mSources[visual];
  const CBattleMap* map = battle.GetMap();
  if (!map) return false;
  if (const TGroundPoint& ground = mGround[visual]; ground.used) {
    SetAllPoints(source, GroundPoint(*map, ground.x, ground.y, 0.0f));
    // A negative showSide leaves the effect open to any side, though its tile must still be seen
    // by the viewer.
    if (ground.showSide >= 0 && ground.showSide != battle.State().mViewingSide) return false;
    return battle.IsTileSeenByViewer(static_cast<std::int32_t>(ground.x), static_cast<std::int32_t>(ground.y));
  }
  switch (anchor.kind) {
    case EBattleEffectAnchor::Man: {
      if (anchor.side < 0 || anchor.side >= static_cast<std::int32_t>(MAX_BATTLE_SIDES) || anchor.index < 0 ||
          anchor.index >= static_cast<std::int32_t>(MAX_UNITS_PER_SIDE) || anchor.man < 0 ||
          anchor.man >= static_cast<std::int32_t>(MAX_UNIT_MEN))
        return false;
      const CUnit& unit = battle.GetSide(static_cast<std::uint32_t>(anchor.side)).mUnits[anchor.index];
      const TMan& man = unit.mMen[anchor.man];
      // A man's position counts 64 steps to a tile: 160 is 2.5 tiles here, and the shift by 6
      // further down gives the whole tile 2.
      const float tileX = static_cast<float>(man.x) / 64.0f, tileY = static_cast<float>(man.y) / 64.0f;
      const CMVector3 weapon = GroundPoint(*map, tileX, tileY, kWeaponHeight);
      SetAllPoints(source, weapon);
      // The tracer's end packs x into the low 16 bits and y into the high 16, in hundredths of a
      // tile: 0x00FA0190 is x = 4.00, y = 2.50. Zero means no tracer, and the hit point then stays
      // at the weapon.
      if (man.tracerEnd != 0) {
        source.BonePositions()[kHitPoint] = GroundPoint(*map, static_cast<float>(man.tracerEnd & 0xFFFFu) * kTracerUnit,
                                                        static_cast<float>(man.tracerEnd >> 16) * kTracerUnit, kHitHeight);
      }
      // The viewer's own men show their effects wherever they stand; the others need a seen tile.
      return unit.mSide == battle.State().mViewingSide || battle.IsTileSeenByViewer(man.x >> 6, man.y >> 6);
    }
    case EBattleEffectAnchor::AnimSlot: {
      if (anchor.index < 0 || anchor.index >= static_cast<std::int32_t>(BATTLE_ANIM_SLOTS)) return false;
      const TBattleAnimSlot& slot = battle.Effects().GetAnimSlot(static_cast<std::uint32_t>(anchor.index));
      // The slot's position is used as world coordinates, without the tile scaling the other cases
      // need.
      SetAllPoints(source, CMVector3(slot.position[0], slot.position[1], slot.position[2]));
      return slot.IsSeenBy(battle.State().mViewingSide);
    }
    case EBattleEffectAnchor::Object: {
      if (anchor.index < 0 || static_cast<std::uint32_t>(anchor.index) >= map->GetObjectCount()) return false;
      // The const is cast away only to call GetObject; the object is just read.
      const MapObject& object = const_cast<CBattleMap*>(map)->GetObject(static_cast<std::uint32_t>(anchor.index));
      SetAllPoints(source, CMVector3(object.X(), object.Height(), object.Z()));
      return true;
    }
    case EBattleEffectAnchor::None:
      break;
  }
  return false;
}

void CBattleParticles::Tick(CBattleDisplay& battle) {
  // The editor shows no effects. Clearing the links as well lets effects still running in the
  // battle be started again once the editor is left.
  if (battle.State().mEditorMode) {
    if (mManager) mManager->ClearEmitters();
    mLinks.fill(TBattleLink());
    return;
  }
  const CBattleEffectState* state = battle.Effects().GetParticles();
  if (!state || !Load(battle)) return;
  const std::uint32_t count = std::min<std::uint32_t>(state->GetInstanceCount(), BATTLE_EFFECT_INSTANCES);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TBattleEffectInstance& effect = state->GetInstance(i);
    TBattleLink& link = mLinks[i];
    const bool running = effect.effect != EFFECT_FREE;
    // Freed, or freed and started again since the last look (its time went back).
    if (link.seen && (!running || effect.effect != link.effect || effect.time < link.time)) StopLink(i);
    if (running && !link.seen) StartFor(battle, i, effect);
    if (running) link.time = effect.time;
  }
  // Goes over the manager's own instances, not the links, so named effects are placed and muted
  // too. It comes before Update so that the step works with this tick's positions.
  for (std::uint32_t v = 0; v < BATTLE_VIEW_EFFECT_INSTANCES; ++v) {
    if (mManager->GetInstance(v).effect == -1) continue;
    mManager->SetMuted(static_cast<std::int32_t>(v), !Place(battle, v));
  }
  mManager->Update(BATTLE_PARTICLE_TICK_SECONDS);
}

void CBattleParticles::Draw(CMDevice* device, const CMMatrix& view) {
  // Reset first, so that a call that draws nothing leaves a count of 0 and not the previous
  // frame's.
  mDrawn = 0;
  if (!mManager || !device) return;
  mDrawn = GetParticleCount();
  mManager->Render(device, view);
}

// Adds up the manager's two decal pages; a page that does not exist counts as empty.
std::uint32_t CBattleParticles::GetParticleCount() const {
  if (!mManager) return 0;
  std::uint32_t count = 0;
  for (std::uint32_t page = 0; page < 2; ++page) {
    if (const CFXDecal* decal = mManager->GetPage(page)) count += decal->GetCount();
  }
  return count;
}
