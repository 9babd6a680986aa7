// CFxParticles: instances, emission and the per-frame update.
#include "engine/effects/FxParticles.h"

#include "engine/models/FrameIterator.h"
#include "engine/maths/Transform.h"
#include "engine/effects/ClampedConvert.h"
#include "engine/effects/FXDecal.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>

namespace {

// The manager's generator starts from a constant: particles are for looks only.
constexpr std::uint32_t kManagerSeed = 0x0F1A2E5u;

// An emitter without timings is active throughout; otherwise the time must lie in one of its
// windows, both ends included.
bool EmitterActive(const TFxEffectDef& effect, std::uint32_t emitter, float time) {
  const std::uint32_t timings = effect.timingCount[emitter];
  if (timings == 0) return true;
  for (std::uint32_t t = 0; t < timings; ++t) {
    if (effect.timings[emitter][t][0] <= time && time <= effect.timings[emitter][t][1]) return true;
  }
  return false;
}

// A point of the source, or none (the origin) for an index outside its table.
bool SourcePoint(CMIterator* source, std::int32_t index, CMVector3& point) {
  // On failure `point` is left as the caller made it.
  if (!source || index < 0 || index >= static_cast<std::int32_t>(FX_BONES)) return false;
  point = source->BonePositions()[index];
  return true;
}

}  // namespace

CFxParticles::CFxParticles(const char* folder, const char* file, CMDevice* device, std::uint32_t instanceCount)
    : mParticleDefs(new TParticleDef[MAX_PARTICLE_DEFS]),
      mEmitterDefs(new TEmitterDef[MAX_EMITTER_DEFS]),
      mEffects(new TFxEffectDef[MAX_EFFECTS_COUNT]),
      mInstances(new TFxEffectInstance[instanceCount]),
      mInstanceCount(instanceCount),
      mSeed(kManagerSeed),
      mDevice(device) {
  char path[512];
  if (folder && folder[0]) {
    std::snprintf(path, sizeof path, "%s/%s", folder, file ? file : "");
  } else {
    std::snprintf(path, sizeof path, "%s", file ? file : "");
  }
  LoadFXFile(path, 0);
  for (std::uint32_t i = 0; i < mInstanceCount; ++i) mInstances[i].effect = -1;
}

// Defined here, where CFXDecal is a complete type, because the header only declares it and the
// page pointers must delete it.
CFxParticles::~CFxParticles() = default;

float CFxParticles::RandomFloat() {
  RandomStep(mSeed);
  // Twelve bits of the stepped seed give 4096 even values from 0 to 1, both ends included.
  return static_cast<float>((mSeed >> 16) & 0xFFFu) / 4095.0f;
}

std::int32_t CFxParticles::RandomInt() { return static_cast<std::int32_t>(RandomStep(mSeed)); }

std::int32_t CFxParticles::StartEffect(std::int32_t index, std::uint32_t slot, std::int32_t callerValue) {
  if (slot >= MAX_FX_FILES || index < 0) return -1;
  // The sum is made in 64 bits so a large index cannot wrap round to a valid effect.
  const std::uint64_t effect = std::uint64_t{mSlotFirstEffect[slot]} + static_cast<std::uint64_t>(index);
  if (effect >= mEffectCount) return -1;
  for (std::uint32_t i = 0; i < mInstanceCount; ++i) {
    TFxEffectInstance& instance = mInstances[i];
    if (instance.effect != -1) continue;
    // Clears the time, source, mute flag and emission fractions left by the slot's last effect; a
    // source or mute must therefore be set after the start.
    instance = TFxEffectInstance();
    const TFxEffectDef& def = mEffects[effect];
    instance.effect = static_cast<std::int32_t>(effect);
    instance.emitterCount = def.emitterCount;
    for (std::uint32_t e = 0; e < def.emitterCount; ++e) {
      const std::uint32_t emitter = def.emitters[e];
      KASSERT(emitter < MAX_EMITTER_DEFS && "index<MAX_EMITTER_DEFS");
      const TEmitterDef& emitterDef = mEmitterDefs[emitter];
      instance.particleCount[e] = emitterDef.particleCount;
      // The particle lists are copied into the instance and Update emits from the copy, while
      // timings and emission points are still read from the definitions.
      for (std::uint32_t p = 0; p < emitterDef.particleCount; ++p) instance.particles[e][p] = emitterDef.particles[p];
    }
    instance.callerValue = callerValue;
    // The handle is only a slot number. Once the instance is freed the same number may go to
    // another effect, so a caller must not keep using it.
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

void CFxParticles::StopEffect(std::int32_t instance) {
  if (instance < 0 || static_cast<std::uint32_t>(instance) >= mInstanceCount) return;
  mInstances[instance].effect = -1;
  mInstances[instance].source = nullptr;
}

void CFxParticles::ClearEmitters() {
  // Instances freed this way do not trigger the finish callback.
  for (std::uint32_t i = 0; i < mInstanceCount; ++i) StopEffect(static_cast<std::int32_t>(i));
  for (auto& page : mPages) {
    if (page) page->Clear();
  }
}

bool CFxParticles::IsEffectLooping(std::int32_t instance) const {
  if (instance < 0 || static_cast<std::uint32_t>(instance) >= mInstanceCount) return false;
  const std::int32_t effect = mInstances[instance].effect;
  return effect != -1 && mEffects[effect].loops;
}

void CFxParticles::SetSource(std::int32_t instance, CMIterator* source) {
  if (instance < 0 || static_cast<std::uint32_t>(instance) >= mInstanceCount) return;
  if (mInstances[instance].effect != -1) mInstances[instance].source = source;
}

void CFxParticles::SetMuted(std::int32_t instance, bool muted) {
  if (instance < 0 || static_cast<std::uint32_t>(instance) >= mInstanceCount) return;
  if (mInstances[instance].effect != -1) mInstances[instance].muted = muted;
}

// Places one particle on the line from start to end, draws its random parts and converts them to
// the sprite's fixed-point fields. Each call takes 18 random draws whatever the definition holds,
// so adding, dropping or reordering a draw changes every later particle.
void CFxParticles::EmitParticle(const TParticleDef& def, const CMVector3& start, const CMVector3& end,
                                    const CMTransform* transform) {
  // Only the offset and the velocity lose the transform; start and end still follow the source.
  if (def.type & PARTICLE_TYPE_NO_TRANSFORM) transform = nullptr;
  CMVector3 offset;
  offset.x = (RandomFloat() - 0.5f) * def.emissionArea[0];
  offset.y = (RandomFloat() - 0.5f) * def.emissionArea[1];
  offset.z = (RandomFloat() - 0.5f) * def.emissionArea[2];
  if (transform) offset.TransformCoord(*transform);
  // One factor serves all three axes, which keeps the point on the line; separate ones would
  // scatter it through a box.
  const float along = RandomFloat();

  CFXDecalEntry p{};
  p.position[0] = start.x + (end.x - start.x) * along + offset.x;
  p.position[1] = start.y + (end.y - start.y) * along + offset.y;
  p.position[2] = start.z + (end.z - start.z) * along + offset.z;
  // Integer parts: base + n mod (rand + 1), a draw taken even when the spread is none.
  auto spread = [this](std::int32_t base, std::int32_t rand) {
    // Working in 64 bits keeps rand + 1 and the sum from overflowing. Base 30 with rand 10 and a
    // draw of 25 gives 30 + 25 mod 11, which is 33.
    const std::int64_t n = RandomInt();
    return std::int64_t{base} + (rand > 0 ? n % (std::int64_t{rand} + 1) : 0);
  };
  p.life = static_cast<std::uint8_t>(ClampedInt(spread(def.lifeBase, def.lifeRand), 0, 255));
  for (int c = 0; c < 4; ++c) {
    p.colourChange[c] = static_cast<std::int8_t>(ClampedInt(spread(def.fadeBase[c], def.fadeRand[c]), -128, 127));
  }
  CMVector3 velocity;
  // Velocities are scaled to 1/512 units: a base of 0.1 without spread becomes 51.2 and is stored
  // as 51. The 16-bit range limits an axis to about 64 units per update.
  velocity.x = ((RandomFloat() - 0.5f) * def.velRand[0] + def.velBase[0]) * 512.0f;
  velocity.y = ((RandomFloat() - 0.5f) * def.velRand[1] + def.velBase[1]) * 512.0f;
  velocity.z = ((RandomFloat() - 0.5f) * def.velRand[2] + def.velBase[2]) * 512.0f;
  // The transform comes before the clamp, so it is the transformed velocity that must fit 16 bits.
  if (transform) velocity.TransformCoord(*transform);
  p.velocity[0] = static_cast<std::int16_t>(ClampedTrunc(velocity.x, -32768, 32767));
  p.velocity[1] = static_cast<std::int16_t>(ClampedTrunc(velocity.y, -32768, 32767));
  p.velocity[2] = static_cast<std::int16_t>(ClampedTrunc(velocity.z, -32768, 32767));
  p.size = static_cast<std::uint16_t>(ClampedTrunc((RandomFloat() * def.sizeRand + def.sizeBase) * 128.0f, 0, 65535));
  // A factor of 1.0 becomes 256 and keeps the size; 0.98 becomes 250.
  p.sizeFactor = static_cast<std::uint16_t>(ClampedTrunc(def.sizeDelta * 256.0f, 0, 65535));
  std::uint32_t channels[4];
  for (int c = 0; c < 4; ++c) {
    channels[c] = static_cast<std::uint32_t>(ClampedInt(spread(def.colourBase[c], def.colourRand[c]), 0, 255));
  }
  // The definitions list red, green, blue, alpha, while the packed colour has alpha on top.
  p.colour = (channels[3] << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
  // Tile 5 is stored as frame 40, which the sprite's division by 8 turns back into cell 5. With
  // the frame step at 0 the tile stays the same for life.
  p.frame = static_cast<std::uint16_t>(ClampedInt(spread(def.texBase, def.texRand) * 8, 0, 65535));
  // Truncation drops pulls weaker than 1/512, and the signed byte limits gravity to about a
  // quarter unit either way: -0.01 becomes -5.
  p.gravity = static_cast<std::int8_t>(ClampedTrunc(def.gravity * 512.0f, -128, 127));
  p.frameStep = 0;

  CFXDecal* page = mPages[(def.type & PARTICLE_TYPE_PAGE1) ? 1 : 0].get();
  if (page) page->Add(p);
}

// Runs in three passes: emit and advance time, end finished effects, then step the sprites of both
// pages.
void CFxParticles::Update(float seconds) {
  for (std::uint32_t i = 0; i < mInstanceCount; ++i) {
    TFxEffectInstance& instance = mInstances[i];
    if (instance.effect == -1) continue;
    const TFxEffectDef& effect = mEffects[instance.effect];
    if (instance.source) instance.source->Finish();
    for (std::uint32_t e = 0; e < instance.emitterCount && !instance.muted; ++e) {
      // A skipped emitter keeps its accumulators, so emission resumes from the same fraction.
      if (instance.particleCount[e] == 0 || !EmitterActive(effect, e, instance.time)) continue;
      const TEmitterDef& emitter = mEmitterDefs[effect.emitters[e]];
      CMVector3 start;
      CMVector3 end;
      const CMTransform* transform = nullptr;
      // The start point alone supplies the transform; the end point gives only a position.
      if (SourcePoint(instance.source, emitter.start, start)) transform = &instance.source->BoneTransforms()[emitter.start];
      SourcePoint(instance.source, emitter.end, end);
      for (std::uint32_t p = 0; p < instance.particleCount[e]; ++p) {
        const TParticleDef& def = mParticleDefs[instance.particles[e][p]];
        float& accumulator = instance.accumulators[e][p];
        // Emission counts per call and is not scaled by `seconds`. A rate of 0.4 builds up 0.4,
        // 0.8, 1.2, then emits one particle and carries 0.2 over.
        accumulator += def.emission;
        while (accumulator >= 1.0f) {
          EmitParticle(def, start, end, transform);
          accumulator -= 1.0f;
        }
      }
    }
    // Time advances after emission, so the first update runs at time 0 and a window starting at 0
    // catches it.
    instance.time += seconds;
    // Subtracting rather than resetting keeps the overshoot: 2.05 seconds in a 2-second loop goes
    // on from 0.05.
    if (instance.time > effect.maxTime && effect.loops) instance.time -= effect.maxTime;
  }
  for (std::uint32_t i = 0; i < mInstanceCount; ++i) {
    TFxEffectInstance& instance = mInstances[i];
    if (instance.effect == -1) continue;
    const TFxEffectDef& effect = mEffects[instance.effect];
    // A non-looping effect with a maximum time of 0 still emits once, because its time passes 0
    // only after the first pass.
    if (effect.loops || !(instance.time > effect.maxTime)) continue;
    // The instance is still taken during the callback, so an effect started from inside it gets
    // another slot and is not freed by the stop that follows.
    if (mFinish) mFinish(instance.callerValue);
    StopEffect(static_cast<std::int32_t>(i));
  }
  // Stepping comes after emission, so a new particle takes its first step before it is drawn; one
  // born with life 0 is removed here and never shown.
  for (auto& page : mPages) {
    if (page) page->Update();
  }
}

void CFxParticles::Render(CMDevice* device, const CMMatrix& view) {
  // Page 0 is drawn first, so page 1's sprites blend over it.
  for (auto& page : mPages) {
    if (page) page->Render(device, view);
  }
}
