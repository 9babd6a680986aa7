#pragma once
// CBattleParticles: the particles of the battle's running effects, as the window shows them.
// The battle keeps which effects run, what each follows and how long it lasts (its effect
// state is battle state); this keeps a particle manager of its own that plays the same effects
// from the same files (the game's effects file in slot 0, each battle animation's file in its
// slot), emits their particles from where each one's man, animation or map object is now, and
// moves and draws them. Nothing here writes to the battle, and its random numbers are the
// manager's own, so a battle plays the same with or without it.
//
// A man's effect emits from two points: 0 his weapon, 1 the point his tracer fire goes to (his
// weapon again while he has none), so an effect file can put a shot's flash at the hit and
// its smoke at the gun. An animation's effect and a map object's emit from their place. An
// effect whose man, or whose animation, the viewing side does not see emits nothing (its time
// runs on).
#include "battle/effects/BattleEffectState.h"
#include "engine/models/FrameIterator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBattleDisplay;
class CFxParticles;
class CMDevice;
class CMMatrix;

inline constexpr std::uint32_t BATTLE_VIEW_EFFECT_INSTANCES = 256;
inline constexpr float BATTLE_PARTICLE_TICK_SECONDS = 1.0f / 30.0f;

class CBattleParticles {
 public:
  CBattleParticles();
  ~CBattleParticles();
  CBattleParticles(const CBattleParticles&) = delete;
  CBattleParticles& operator=(const CBattleParticles&) = delete;

  // A new battle with this effects file (the campaign's copy when it has one): the particles of
  // the last one are gone, and the files are read when the first effect needs them.
  void Prepare(const char* effectsFile);
  // One battle tick: the effects the battle started since the last are started here, looping
  // ones it stopped stop, each emits from where it is now, and the particles move one step.
  // In the scenario editor every effect and particle is cleared instead.
  void Tick(CBattleDisplay& battle);
  // The battle started its effect `instance` on a man this tick: it emits from now on, even
  // when it ends within the tick.
  void FollowBattleEffect(CBattleDisplay& battle, std::int32_t instance);
  // The effect of that name (of any loaded file) plays on man `man` of the unit, for looks
  // only; an unknown name plays nothing.
  void PlayOnMan(CBattleDisplay& battle, std::int32_t unitId, std::uint32_t man, const char* name);
  // The effect of that name (of any loaded file) plays on the ground at map point (x, y) in
  // tiles, for looks only, while the viewer sees that tile (and is `showSide`, unless that is
  // -1); an unknown name plays nothing.
  void PlayAt(CBattleDisplay& battle, float x, float y, const char* name, std::int32_t showSide);
  // Both particle pages, camera-facing under `view`.
  void Draw(CMDevice* device, const CMMatrix& view);

  // The manager (null until an effect needed it) and the particles alive on both pages.
  CFxParticles* Manager() { return mManager.get(); }
  std::uint32_t GetParticleCount() const;
  // The particles the last Draw put on the device: as many as were alive when it drew.
  std::uint32_t GetDrawnCount() const { return mDrawn; }

 private:
  struct TBattleLink {
    std::int32_t visual = -1;  // the manager's instance, -1 none
    std::int32_t effect = EFFECT_FREE;
    float time = 0.0f;
    bool seen = false;  // this run of the battle's instance has been started here
  };
  struct TSlotEffect {
    std::int32_t slot = -1;
    std::int32_t index = 0;
  };

  // A place on the ground that an effect played by name stays at.
  struct TGroundPoint {
    bool used = false;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t showSide = -1;
  };

  bool Load(const CBattleDisplay& battle);
  // The manager's slot and index within it of the effect of that name; false when none.
  bool FindNamed(const char* name, std::uint32_t& slot, std::int32_t& index) const;
  void StartFor(CBattleDisplay& battle, std::uint32_t instance, const TBattleEffectInstance& effect);
  void StopLink(std::uint32_t instance);
  std::int32_t Start(CBattleDisplay& battle, std::int32_t index, std::uint32_t slot, std::int32_t callerValue,
                     const TBattleEffectAnchor& anchor, const TGroundPoint* ground = nullptr);
  // Moves the source of a running instance to where its anchor is; false when the viewer does
  // not see it.
  bool Place(CBattleDisplay& battle, std::uint32_t visual);
  void Forget();

  std::string mEffectsFile;
  std::unique_ptr<CFxParticles> mManager;
  std::uint32_t mDrawn = 0;
  bool mLoadTried = false;
  // The battle's effect numbers as the manager's slot and index within it.
  std::vector<TSlotEffect> mSlotOf;
  std::array<TBattleLink, BATTLE_EFFECT_INSTANCES> mLinks{};
  std::array<TBattleEffectAnchor, BATTLE_VIEW_EFFECT_INSTANCES> mAnchors{};
  std::array<CFXIterator, BATTLE_VIEW_EFFECT_INSTANCES> mSources{};
  std::array<TGroundPoint, BATTLE_VIEW_EFFECT_INSTANCES> mGround{};
};
