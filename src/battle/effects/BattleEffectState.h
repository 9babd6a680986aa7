#pragma once
// CBattleEffectState: the battle's running particle effects as the battle keeps them. Effects
// are defined by the effect files the drawing side loads (AddEffect); the battle starts them
// by index, stops them by instance, and says what each one follows: a man of a unit, a
// running battle animation, or a map object. The particles an effect has emitted live in two
// lists, one per texture page, which the drawing side fills and draws.
//
// Without a window nothing defines an effect, so nothing starts: the manager then has its
// instances, all free, and empty particle lists, and writes them into the battle state like
// any other.
//
// Main thread only.
#include "world/map/BattleMap.h"

#include <cstdint>
#include <vector>

class BattleState;

inline constexpr std::uint32_t BATTLE_EFFECT_INSTANCES = 256;
inline constexpr std::uint32_t BATTLE_PARTICLE_CAPACITY = 8192;
inline constexpr std::uint32_t BATTLE_EMITTERS_IN_EFFECT = 8;
inline constexpr std::uint32_t BATTLE_PARTICLES_PER_EMITTER = 4;
inline constexpr std::uint32_t PARTICLE_RECORD_SIZE = 36;
inline constexpr std::uint32_t EFFECT_INSTANCE_RECORD_SIZE = 308;
inline constexpr std::int32_t EFFECT_FREE = -1;

// What a running effect follows, as the battle state stores it.
inline constexpr std::uint32_t EFFECT_REF_MAN = 0x80000000u;      // | side << 24 | unit << 8 | man
inline constexpr std::uint32_t EFFECT_REF_ANIM_SLOT = 0x40000000u; // | slot
inline constexpr std::uint32_t EFFECT_REF_OBJECT = 0x20000000u;   // | object record index

// One emitted particle (36 bytes in the battle state).
struct TBattleParticle {
  float position[3];
  std::int16_t velocity[3];   // world units x 512
  std::uint8_t gravity;       // low 8 bits of gravity x 512
  std::uint16_t size;         // x 128
  std::uint16_t sizeDelta;    // x 256
  std::uint32_t colour;       // 0xAARRGGBB
  std::uint8_t fades[4];      // red, green, blue, alpha
  std::uint16_t tile;         // x 8
  std::uint8_t life;
};

struct TBattleEmitterDef {
  std::uint32_t particleCount;
  std::int32_t particles[BATTLE_PARTICLES_PER_EMITTER];
};

// An effect as a loaded effect file defines it.
struct TBattleEffectDef {
  std::uint32_t emitterCount = 0;
  TBattleEmitterDef emitters[BATTLE_EMITTERS_IN_EFFECT] = {};
  float maxTime = 0.0f;
  bool loops = true;
};

enum class EBattleEffectAnchor : std::uint8_t { None, Man, AnimSlot, Object };

struct TBattleEffectAnchor {
  EBattleEffectAnchor kind = EBattleEffectAnchor::None;
  std::int32_t side = 0;
  std::int32_t index = 0;  // unit index, animation slot or object record
  std::int32_t man = 0;
};

struct TBattleEffectEmitter {
  std::uint32_t particleCount;
  std::int32_t particles[BATTLE_PARTICLES_PER_EMITTER];
  float accumulators[BATTLE_PARTICLES_PER_EMITTER];
};

struct TBattleEffectInstance {
  std::int32_t effect = EFFECT_FREE;
  float time = 0.0f;
  std::uint32_t emitterCount = 0;
  TBattleEffectEmitter emitters[BATTLE_EMITTERS_IN_EFFECT] = {};
  TBattleEffectAnchor anchor;
  std::int32_t callerValue = 0;
};

class CBattleEffectState : public CMapEffectLinks {
 public:
  explicit CBattleEffectState(std::uint32_t instanceCount = BATTLE_EFFECT_INSTANCES);

  // A defined effect; its index.
  std::int32_t AddEffect(const TBattleEffectDef& def);
  std::uint32_t GetEffectDefCount() const { return static_cast<std::uint32_t>(mDefs.size()); }

  // The first free instance running effect `effect` with the caller's value; -1 when the
  // effect is not defined or no instance is free.
  std::int32_t StartEffect(std::int32_t effect, std::int32_t callerValue);
  // Frees the instance (an index out of range does nothing); its particles live on.
  void StopEffect(std::uint32_t instance) override;
  // Frees every instance and empties both particle lists.
  void ClearEmitters();
  bool IsEffectLooping(std::int32_t instance) const;
  // One step of every running instance's time; an instance whose effect does not loop and has
  // reached its length is freed, and its caller's value appended to `ended`.
  void AdvanceTime(float seconds, std::vector<std::int32_t>& ended);
  bool IsRunning(std::int32_t instance) const;

  void SetAnchor(std::uint32_t instance, const TBattleEffectAnchor& anchor);
  const TBattleEffectInstance& GetInstance(std::uint32_t instance) const { return mInstances[instance]; }
  std::uint32_t GetInstanceCount() const { return static_cast<std::uint32_t>(mInstances.size()); }

  // The reference the battle state stores for what a running instance follows; 0 for a free
  // instance or one that follows nothing.
  std::uint32_t AnchorReference(std::uint32_t instance) const;

  // The particles of texture page 0 and 1, at most BATTLE_PARTICLE_CAPACITY each.
  std::vector<TBattleParticle>& Particles(std::uint32_t page) { return mParticles[page]; }

  // The manager's block of the battle state: each particle list as its count and its
  // 36-byte records, then the instance count and the 308-byte instance records, each with
  // the reference of what it follows.
  void WriteState(BattleState& store) const;
  // Reads that block back. What each instance follows comes back as its stored reference in
  // `references` (one per instance), for the battle to resolve; the anchors are cleared. An
  // instance of an effect this manager does not define is freed. False, with a warning and
  // the manager emptied, when a count exceeds what the manager holds.
  bool ReadState(BattleState& store, std::vector<std::uint32_t>& references);

  // CMapEffectLinks: instances following map objects follow their records when records move.
  std::uint32_t GetEffectCount() const override { return GetInstanceCount(); }
  std::int32_t GetObjectLink(std::uint32_t effect) const override;
  void SetObjectLink(std::uint32_t effect, std::int32_t record) override;

 private:
  std::vector<TBattleEffectDef> mDefs;
  std::vector<TBattleEffectInstance> mInstances;
  // One past the last instance that may be running: all from there on are free, and the tick's
  // step stops there. Raised by a start or a read, lowered past the free ones after a step.
  std::uint32_t mInstancesEnd = 0;
  std::vector<TBattleParticle> mParticles[2];
};
