/*
 * Runs particle effects in a table whose size is set at construction, and saves and restores that
 * table with two lists of particles. AddEffect supplies the definitions, StartEffect copies one
 * into a free instance, and AdvanceTime ages the instances and frees those that are over. An
 * instance's index is its handle while it runs and is reused afterwards. mInstancesEnd lies past
 * the last used instance and bounds the scan in AdvanceTime. Definitions must be in place before
 * ReadState, which drops instances whose effect is not defined.
 */
#include "battle/effects/BattleEffectState.h"

#include "kernel/diagnostics/KernelReport.h"
#include "world/state/BattleState.h"
#include "world/state/RecordBytes.h"

#include <algorithm>

namespace {

void WriteU32(BattleState& store, std::uint32_t value) {
  std::uint8_t bytes[4];
  CRecordWriter(bytes).U32(value);
  store.Write(bytes, 4);
}

// position, velocity, a zero byte and gravity, size, size delta, colour, fades, tile, life, pad
static_assert(12 + 6 + 1 + 1 + 2 + 2 + 4 + 4 + 2 + 1 + 1 == PARTICLE_RECORD_SIZE);
// effect, time, emitter count, 8 emitters (count, 4 particles, 4 accumulators), anchor, caller
static_assert(4 + 4 + 4 + BATTLE_EMITTERS_IN_EFFECT * (4 + 4 * 4 + 4 * 4) + 4 + 4 == EFFECT_INSTANCE_RECORD_SIZE);

// The order and widths here are the saved layout, 36 bytes a particle, and ReadParticle must
// follow them step for step, including the two filler bytes.
void WriteParticle(CRecordWriter& w, const TBattleParticle& p) {
  for (float c : p.position) w.F32(c);
  // The sign survives the unsigned field: -2 is stored as 65534 and ReadParticle casts it back to
  // -2.
  for (std::int16_t v : p.velocity) w.U16(static_cast<std::uint16_t>(v));
  w.U8(0);
  w.U8(p.gravity);
  w.U16(p.size);
  w.U16(p.sizeDelta);
  w.U32(p.colour);
  w.Bytes(p.fades, 4);
  w.U16(p.tile);
  w.U8(p.life);
  w.Zeros(1);
}

TBattleParticle ReadParticle(CRecordReader& r) {
  TBattleParticle p{};
  for (float& c : p.position) c = r.F32();
  for (std::int16_t& v : p.velocity) v = static_cast<std::int16_t>(r.U16());
  r.Skip(1);
  p.gravity = r.U8();
  p.size = r.U16();
  p.sizeDelta = r.U16();
  p.colour = r.U32();
  r.Bytes(p.fades, 4);
  p.tile = r.U16();
  p.life = r.U8();
  r.Skip(1);
  return p;
}

std::uint32_t ReadU32(BattleState& store) {
  std::uint8_t bytes[4];
  store.Read(bytes, 4);
  // Least significant byte first: 2C 01 00 00 reads as 300.
  return KernelReadLE32(bytes);
}

}  // namespace

CBattleEffectState::CBattleEffectState(std::uint32_t instanceCount) : mInstances(instanceCount) {}

// Returns the definition's index, which StartEffect takes. Definitions are only appended here, so
// earlier numbers stay valid.
std::int32_t CBattleEffectState::AddEffect(const TBattleEffectDef& def) {
  mDefs.push_back(def);
  return static_cast<std::int32_t>(mDefs.size()) - 1;
}

// Takes the lowest free instance; -1 means an undefined effect or a full table. The anchor is
// reset too, so a caller sets it after this returns.
std::int32_t CBattleEffectState::StartEffect(std::int32_t effect, std::int32_t callerValue) {
  if (effect < 0 || effect >= static_cast<std::int32_t>(mDefs.size())) return -1;
  for (std::uint32_t i = 0; i < mInstances.size(); ++i) {
    TBattleEffectInstance& instance = mInstances[i];
    if (instance.effect != EFFECT_FREE) continue;
    const TBattleEffectDef& def = mDefs[static_cast<std::size_t>(effect)];
    instance = TBattleEffectInstance();
    instance.effect = effect;
    // The counts are cut to the fixed array sizes, since the loops and the saved record rely on
    // them.
    instance.emitterCount = std::min(def.emitterCount, BATTLE_EMITTERS_IN_EFFECT);
    for (std::uint32_t e = 0; e < instance.emitterCount; ++e) {
      instance.emitters[e].particleCount = std::min(def.emitters[e].particleCount, BATTLE_PARTICLES_PER_EMITTER);
      for (std::uint32_t p = 0; p < BATTLE_PARTICLES_PER_EMITTER; ++p) instance.emitters[e].particles[p] = def.emitters[e].particles[p];
    }
    instance.callerValue = callerValue;
    // Without this AdvanceTime would not reach the new instance. With the end at 3, a start in
    // instance 1 leaves it at 3 and a start in instance 3 makes it 4.
    mInstancesEnd = std::max(mInstancesEnd, i + 1);
    return static_cast<std::int32_t>(i);
  }
  return -1;
}

// The caller value is not reported as ended. mInstancesEnd is left alone too; the next AdvanceTime
// lowers it past free instances at the tail.
void CBattleEffectState::StopEffect(std::uint32_t instance) {
  if (instance < mInstances.size()) mInstances[instance] = TBattleEffectInstance();
}

// Definitions are kept, so effects can be started or read back at once.
void CBattleEffectState::ClearEmitters() {
  for (TBattleEffectInstance& instance : mInstances) instance = TBattleEffectInstance();
  mInstancesEnd = 0;
  mParticles[0].clear();
  mParticles[1].clear();
}

// Appends to the list without clearing it, so the caller empties it first. Ended effects are
// collected rather than acted on here, which keeps the table unchanged by others during the scan.
void CBattleEffectState::AdvanceTime(float seconds, std::vector<std::int32_t>& ended) {
  for (std::uint32_t i = 0; i < mInstancesEnd; ++i) {
    TBattleEffectInstance& instance = mInstances[i];
    if (instance.effect == EFFECT_FREE) continue;
    const TBattleEffectDef& def = mDefs[static_cast<std::size_t>(instance.effect)];
    instance.time += seconds;
    // With steps of 1/30 second and a length of 0.05, the first step reaches 0.033 and goes on,
    // the second 0.067 and ends. A looping effect runs until it is stopped or cleared.
    if (def.loops || instance.time < def.maxTime) continue;
    // The value must be taken before the next line wipes the instance.
    ended.push_back(instance.callerValue);
    instance = TBattleEffectInstance();
  }
  while (mInstancesEnd > 0 && mInstances[mInstancesEnd - 1].effect == EFFECT_FREE) --mInstancesEnd;
}

bool CBattleEffectState::IsRunning(std::int32_t instance) const {
  // Negative handles are ruled out before the cast, so a marker id that means "no effect" can be
  // passed as it is.
  return instance >= 0 && instance < static_cast<std::int32_t>(mInstances.size()) &&
         mInstances[static_cast<std::size_t>(instance)].effect != EFFECT_FREE;
}

bool CBattleEffectState::IsEffectLooping(std::int32_t instance) const {
  // A free instance has no definition to look up, so this test must come first.
  if (!IsRunning(instance)) return false;
  return mDefs[static_cast<std::size_t>(mInstances[static_cast<std::size_t>(instance)].effect)].loops;
}

void CBattleEffectState::SetAnchor(std::uint32_t instance, const TBattleEffectAnchor& anchor) {
  if (instance < mInstances.size()) mInstances[instance].anchor = anchor;
}

// Packs the anchor into 32 bits for the saved record, the kind in the top bits; 0 stands for a
// free instance or no anchor. The masks keep an index from spilling into the kind.
std::uint32_t CBattleEffectState::AnchorReference(std::uint32_t instance) const {
  if (instance >= mInstances.size() || mInstances[instance].effect == EFFECT_FREE) return 0;
  const TBattleEffectAnchor& a = mInstances[instance].anchor;
  switch (a.kind) {
    case EBattleEffectAnchor::Man:
      // Side 1, index 5, man 3 add 0x01000503 to the tag: 6 bits of side, 16 of index, 8 of man.
      return EFFECT_REF_MAN | (static_cast<std::uint32_t>(a.side) & 0x3F) << 24 |
             (static_cast<std::uint32_t>(a.index) & 0xFFFF) << 8 | (static_cast<std::uint32_t>(a.man) & 0xFF);
    case EBattleEffectAnchor::AnimSlot:
      return EFFECT_REF_ANIM_SLOT | (static_cast<std::uint32_t>(a.index) & 0x3FFFFFFF);
    case EBattleEffectAnchor::Object:
      return EFFECT_REF_OBJECT | (static_cast<std::uint32_t>(a.index) & 0x1FFFFFFF);
    case EBattleEffectAnchor::None:
      break;
  }
  return 0;
}

std::int32_t CBattleEffectState::GetObjectLink(std::uint32_t effect) const {
  if (effect >= mInstances.size() || mInstances[effect].anchor.kind != EBattleEffectAnchor::Object) return -1;
  return mInstances[effect].anchor.index;
}

void CBattleEffectState::SetObjectLink(std::uint32_t effect, std::int32_t record) {
  if (effect >= mInstances.size()) return;
  TBattleEffectAnchor& anchor = mInstances[effect].anchor;
  // A negative record removes whatever anchor there is, also one to a man or an animation slot.
  if (record < 0) {
    anchor = TBattleEffectAnchor();
    return;
  }
  anchor.kind = EBattleEffectAnchor::Object;
  anchor.index = record;
}

// Writes each particle list as a count and its records, then the instances the same way. An empty
// list is its count alone, and ReadState skips on the same condition.
void CBattleEffectState::WriteState(BattleState& store) const {
  std::vector<std::uint8_t> bytes;
  for (const std::vector<TBattleParticle>& list : mParticles) {
    // ReadState refuses a larger count, so particles beyond the capacity are left out at the end
    // of the list.
    std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(list.size(), BATTLE_PARTICLE_CAPACITY));
    WriteU32(store, count);
    if (count == 0) continue;
    // Three particles take 108 bytes, after the 4 of the count.
    bytes.assign(static_cast<std::size_t>(count) * PARTICLE_RECORD_SIZE, 0);
    CRecordWriter w(bytes);
    for (std::uint32_t i = 0; i < count; ++i) WriteParticle(w, list[i]);
    store.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  // The whole table is written, free instances included, so each keeps its index and handles saved
  // elsewhere, such as an animation slot's id, still match.
  std::uint32_t count = static_cast<std::uint32_t>(mInstances.size());
  WriteU32(store, count);
  if (count == 0) return;
  bytes.assign(static_cast<std::size_t>(count) * EFFECT_INSTANCE_RECORD_SIZE, 0);
  CRecordWriter w(bytes);
  for (std::uint32_t i = 0; i < count; ++i) {
    const TBattleEffectInstance& instance = mInstances[i];
    w.I32(instance.effect);
    w.F32(instance.time);
    w.U32(instance.emitterCount);
    for (const TBattleEffectEmitter& emitter : instance.emitters) {
      w.U32(emitter.particleCount);
      for (std::int32_t particle : emitter.particles) w.I32(particle);
      for (float accumulator : emitter.accumulators) w.F32(accumulator);
    }
    w.U32(AnchorReference(i));
    w.I32(instance.callerValue);
  }
  store.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Anchors are not rebuilt here: the packed references go to the caller, one per instance. On
// false, particles and instances are empty and the references all 0, but the store has been read
// only in part.
bool CBattleEffectState::ReadState(BattleState& store, std::vector<std::uint32_t>& references) {
  ClearEmitters();
  references.assign(mInstances.size(), 0);
  std::vector<std::uint8_t> bytes;
  for (std::vector<TBattleParticle>& list : mParticles) {
    std::uint32_t count = ReadU32(store);
    // Checked before the count is used to size a buffer.
    if (count > BATTLE_PARTICLE_CAPACITY) {
      KernelWarning("Too many particles in the saved state: %u, max is %u", count, BATTLE_PARTICLE_CAPACITY);
      ClearEmitters();
      return false;
    }
    if (count == 0) continue;
    bytes.assign(static_cast<std::size_t>(count) * PARTICLE_RECORD_SIZE, 0);
    store.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    CRecordReader r(bytes);
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) list.push_back(ReadParticle(r));
  }
  std::uint32_t count = ReadU32(store);
  // A smaller count is accepted; the instances beyond it stay free.
  if (count > mInstances.size()) {
    KernelWarning("Too many effects in the saved state: %u, max is %u", count,
                  static_cast<std::uint32_t>(mInstances.size()));
    ClearEmitters();
    return false;
  }
  if (count == 0) return true;
  bytes.assign(static_cast<std::size_t>(count) * EFFECT_INSTANCE_RECORD_SIZE, 0);
  store.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  CRecordReader r(bytes);
  // May lie past the last used instance, as free ones were saved too; the next AdvanceTime trims
  // it.
  mInstancesEnd = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    TBattleEffectInstance& instance = mInstances[i];
    instance.effect = r.I32();
    instance.time = r.F32();
    instance.emitterCount = r.U32();
    for (TBattleEffectEmitter& emitter : instance.emitters) {
      emitter.particleCount = std::min(r.U32(), BATTLE_PARTICLES_PER_EMITTER);
      for (std::int32_t& particle : emitter.particles) particle = r.I32();
      for (float& accumulator : emitter.accumulators) accumulator = r.F32();
    }
    references[i] = r.U32();
    instance.callerValue = r.I32();
    // Cut only now because the record holds the full set of emitters whatever the count says, and
    // all of them had to be read to stay in step.
    instance.emitterCount = std::min(instance.emitterCount, BATTLE_EMITTERS_IN_EFFECT);
    // AdvanceTime uses this number as an index into the definitions without a check, so one
    // outside them frees the instance. Its reference is zeroed with it, leaving the caller nothing
    // to attach.
    if (instance.effect < 0 || static_cast<std::uint32_t>(instance.effect) >= mDefs.size()) {
      instance = TBattleEffectInstance();
      references[i] = 0;
    }
  }
  return true;
}
