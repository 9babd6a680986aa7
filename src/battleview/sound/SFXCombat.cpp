/*
 * Starts the battle's sounds and keeps the placed ones matched to where their sources stand. A
 * positioned play call first tests the hearing distance, then asks for a channel at volume 0,
 * writes that channel's record and runs Update, which sets the real volume and pan. Later updates
 * find the source again through the record and clear it once the channel falls silent.
 * UpdateUnitLoops uses the same records to decide which loops to keep, let go of or start. All of
 * them measure from the listener last given to SetListener.
 */
#include "battleview/sound/SFXCombat.h"

#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kExactChannel = 255;  // PlaySample's end channel for "exactly the first"

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Sound decides nothing in a battle, and a correctly rounded root is the same everywhere.
float Length(const float* v) { return std::sqrt(Dot(v, v)); }

// A zero vector stays zero: a sound at the listener has no direction.
void Normalise(float* v) {
  float length = Length(v);
  if (length > 0.0f) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

// Read from the settings at each call, so a changed value counts from the next sound on.
float MaxHearDistance() { return static_cast<float>(gTweak[TWEAK_MAX_HEAR_DISTANCE]); }

}  // namespace

// Both interfaces are held by reference and must outlive this object.
CSFXCombat::CSFXCombat(ISfxChannels& channels, ISfxWorld& world) : mChannels(channels), mWorld(world) {}

// The vectors need not have unit length, because Update normalises what it derives from them.
// Channels already playing take up the new listener at their next Update.
void CSFXCombat::SetListener(const float (&eye)[3], const float (&forward)[3], const float (&up)[3]) {
  std::copy(eye, eye + 3, mListener);
  std::copy(forward, forward + 3, mForward);
  std::copy(up, up + 3, mUp);
}

// The unit must exist: a negative id, or one the battle has no tile for, is a fatal error reported
// with the caller's assertion text. Tile (10, 4) gives x = 320 and z = -128.
CSFXCombat::TPoint CSFXCombat::UnitPoint(int32_t unit, const char* assertion) const {
  int32_t x = 0, y = 0;
  if (unit < 0 || !mWorld.UnitTile(unit, x, y)) KernelFatalError(assertion, __FILE__, __LINE__);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return {{fx * 32.0f, mWorld.GroundHeight(fx, fy), fy * -32.0f}};
}

// The unit flag is tested first, then the object, and a record with neither (or with a null
// object) falls back to its fixed point.
CSFXCombat::TPoint CSFXCombat::SourcePoint(const TSfxChannelRecord& record) const {
  if (record.flags & SFX_FOLLOW_UNIT) return UnitPoint(record.unit, "man && \"CSFXCombat::Update\"");
  if ((record.flags & SFX_FOLLOW_OBJECT) && record.object) {
    // The tile is clamped to the map before the height lookup. The inner max keeps the upper bound
    // at 0 or more, since clamp needs its bounds in order even for a map of size 0.
    const float x = static_cast<float>(std::clamp(record.object->tileX, 0, std::max(0, mWorld.MapWidth() - 1)));
    const float y = static_cast<float>(std::clamp(record.object->tileY, 0, std::max(0, mWorld.MapHeight() - 1)));
    return {{x * 32.0f, mWorld.GroundHeight(x, y), y * -32.0f}};
  }
  // Only x and z are scaled: they are stored in tiles, while the height is already in world units.
  return {{record.position[0] * 32.0f, record.position[1], record.position[2] * -32.0f}};
}

// The comparison is strict, so a sound exactly at the limit is not heard, and with a limit of 0
// nothing is.
bool CSFXCombat::Hears(const TPoint& point) const {
  const float d[3] = {point.v[0] - mListener[0], point.v[1] - mListener[1], point.v[2] - mListener[2]};
  return Length(d) < MaxHearDistance();
}

void CSFXCombat::Update(int32_t channel) {
  TSfxChannelRecord& record = mRecords[channel];
  if (record.sample == -1) return;
  // Clearing the record sets its sample to -1, which is how UpdateUnitLoops recognises a channel
  // it may use again.
  if (!mChannels.IsChannelPlaying(channel)) {
    record = TSfxChannelRecord{};
    return;
  }
  const TPoint point = SourcePoint(record);
  float d[3] = {point.v[0] - mListener[0], point.v[1] - mListener[1], point.v[2] - mListener[2]};
  const float distance = Length(d);
  Normalise(d);

  const int32_t hear = gTweak[TWEAK_MAX_HEAR_DISTANCE];
  float volume = 0.0f;
  if (hear > 0) {
    // Falls off linearly from 127 at the listener to 0 at the limit: with a limit of 2000 and a
    // distance of 500 this gives 0.75 * 127 = 95.25, passed on as 95.
    volume = (static_cast<float>(hear) - distance) * 127.0f / static_cast<float>(hear * 127) * 127.0f;
    if (volume < 0.0f) volume = 0.0f;
  }
  float forward[3] = {mForward[0], mForward[1], mForward[2]};
  Normalise(forward);
  const float facing = Dot(forward, d);
  if (facing < 0.0f) volume *= 1.0f + facing;  // behind the listener: fainter, silent straight behind
  // Up cross forward points to the listener's right: up (0, 1, 0) and forward (0, 0, 1) give (1,
  // 0, 0), so a sound straight along +x gets a pan of 63.
  float right[3] = {mUp[1] * forward[2] - mUp[2] * forward[1], mUp[2] * forward[0] - mUp[0] * forward[2],
                    mUp[0] * forward[1] - mUp[1] * forward[0]};
  Normalise(right);
  const float pan = Dot(right, d) * 63.0f;
  mChannels.SetChannelVolumePan(channel, static_cast<int32_t>(volume), static_cast<int32_t>(pan));
}

void CSFXCombat::UpdateAll() {
  for (int32_t c = 0; c < SFX_CHANNELS; ++c) Update(c);
}

void CSFXCombat::PlayFSound(int32_t unit, int32_t sample, int32_t channel, int32_t bank) {
  if (!Hears(UnitPoint(unit, "squad && \"PlayFSound\""))) return;
  // Started at volume 0, so nothing is heard at a wrong level before the Update below places it.
  const int32_t played = mChannels.PlaySample(sample, 0, 0, channel, kExactChannel, bank);
  // The result indexes mRecords, so a refusal (-1) must leave here before a record is touched.
  if (played < 0 || played >= SFX_CHANNELS) return;
  mRecords[played] = TSfxChannelRecord{};
  mRecords[played].flags = SFX_FOLLOW_UNIT;
  mRecords[played].unit = unit;
  mRecords[played].sample = sample;
  Update(played);
}

// Returns the channel or -1, and leaves writing the new record to the caller.
int32_t CSFXCombat::PlayOnEffectChannel(int32_t sample, int32_t first, int32_t end, int32_t bank) {
  int32_t played = mChannels.PlaySample(sample, 0, 0, first, end, bank);
  if (played >= 0) return played;
  // Every channel is busy: an object's sound gives way, the one first in order, but only
  // when more than one object is sounding.
  int32_t taken = -1, objects = 0;
  for (int32_t c = SFX_EFFECT_FIRST; c < SFX_EFFECT_END; ++c) {
    const TSfxChannelRecord& r = mRecords[c];
    if (!(r.flags & SFX_FOLLOW_OBJECT) || !r.object) continue;
    ++objects;
    // The strict comparison lets the lowest channel win when orders are equal.
    if (taken < 0 || r.object->order < mRecords[taken].object->order) taken = c;
  }
  if (objects > 1) {
    mChannels.StopChannel(taken);
    mRecords[taken].flags = 0;
    mRecords[taken].object = nullptr;
    mRecords[taken].unit = -1;
  }
  // Tried again even if nothing was stopped, so the result can still be -1.
  return mChannels.PlaySample(sample, 0, 0, first, end, bank);
}

void CSFXCombat::PlayManSound(int32_t unit, int32_t sample, int32_t first, int32_t end, int32_t, int32_t bank) {
  // Tested before a channel is sought, so a sound out of earshot never makes an object's sound
  // give way.
  if (!Hears(UnitPoint(unit, "man && \"PlayFSound\""))) return;
  const int32_t played = PlayOnEffectChannel(sample, first, end, bank);
  if (played < 0 || played >= SFX_CHANNELS) return;
  mRecords[played] = TSfxChannelRecord{};
  mRecords[played].flags = SFX_FOLLOW_UNIT;
  mRecords[played].unit = unit;
  mRecords[played].sample = sample;
  Update(played);
}

void CSFXCombat::PlayAt(float x, float y, int32_t sample, int32_t first, int32_t end, int32_t, int32_t bank) {
  // The record is filled in first so that SourcePoint can turn it into world units for the hearing
  // test; it is stored only once a channel has been found.
  TSfxChannelRecord record;
  record.sample = sample;
  record.position[0] = x;
  record.position[1] = mWorld.GroundHeight(x, y);
  record.position[2] = y;
  if (!Hears(SourcePoint(record))) return;
  const int32_t played = PlayOnEffectChannel(sample, first, end, bank);
  if (played < 0 || played >= SFX_CHANNELS) return;
  mRecords[played] = record;
  Update(played);
}

int32_t CSFXCombat::RandomUnitSample(int32_t unit, int32_t type) {
  // Negative types fail the same test: they are out of range when read unsigned.
  if (static_cast<uint32_t>(type) >= MAX_SFX_TYPES) KernelFatalError("type < MAX_SFX_TYPES", __FILE__, __LINE__);
  return mWorld.UnitRandomSfx(unit, static_cast<uint32_t>(type));
}

void CSFXCombat::PlayUnitSFX(int32_t unit, int32_t type, int32_t bank) {
  const int32_t sample = RandomUnitSample(unit, type);
  if (sample >= 0) PlayManSound(unit, sample, SFX_EFFECT_FIRST, SFX_EFFECT_END, 127, bank);
}

// Goes straight to the sound system: no hearing test, no record, and so no later change by Update.
void CSFXCombat::PlayUnitUISFX(int32_t unit, int32_t type, int32_t bank) {
  const int32_t sample = RandomUnitSample(unit, type);
  if (sample >= 0) mChannels.PlaySound(sample, bank);
}

void CSFXCombat::PlaySFX(int32_t x, int32_t y, int32_t sample, int32_t bank) {
  if (sample < 0 || sample >= mChannels.GetSampleCount(bank)) return;
  const float fx = static_cast<float>(std::max(x, 0)) / 100.0f;
  // Hundredths become tiles here: 1250 is 12.5 tiles, which SourcePoint turns into 400 world
  // units.
  const float fy = static_cast<float>(std::max(y, 0)) / 100.0f;
  PlayAt(fx, fy, sample, SFX_EFFECT_FIRST, SFX_EFFECT_END, 127, bank);
}

// Picks a loop for each unit, cuts the list to the nearest few, frees the records of loops no
// longer wanted, then starts the missing ones. Freeing has to come before starting, or the new
// loops might find no free record.
void CSFXCombat::UpdateUnitLoops() {
  struct TCandidate {
    int32_t unit;
    int32_t sample;
    float distance;
  };
  // The listener is taken back from world units to tiles, with z's sign reversed, because
  // candidates are compared by tile distance, ignoring height.
  const float listenerX = mListener[0] / 32.0f, listenerY = -mListener[2] / 32.0f;
  auto playing = [this](int32_t unit, int32_t sample) {
    for (int32_t c = SFX_LOOP_FIRST; c < SFX_LOOP_END; ++c) {
      const TSfxChannelRecord& r = mRecords[c];
      if (r.sample != -1 && (r.flags & SFX_FOLLOW_UNIT) && r.unit == unit && r.sample == sample) return true;
    }
    return false;
  };

  std::vector<TCandidate> candidates;
  for (uint32_t i = 0; i < mWorld.UnitCount(); ++i) {
    const int32_t unit = mWorld.UnitIdAt(i);
    int32_t sample = -1;
    // A loop already playing for the unit is kept while its list still holds it. Without this a
    // new pick each tick could swap the sample and restart the sound.
    for (int32_t c = SFX_LOOP_FIRST; c < SFX_LOOP_END && sample == -1; ++c) {
      const TSfxChannelRecord& r = mRecords[c];
      if (r.sample != -1 && (r.flags & SFX_FOLLOW_UNIT) && r.unit == unit && mWorld.UnitLoopHas(unit, r.sample))
        sample = r.sample;
    }
    // Draws from the shared generator, so the order of units and the condition for picking affect
    // the numbers that later callers get.
    if (sample == -1) sample = mWorld.UnitPickLoop(unit);
    int32_t x = 0, y = 0;
    if (sample == -1 || !mWorld.UnitTile(unit, x, y)) continue;
    const float d[3] = {static_cast<float>(x) - listenerX, static_cast<float>(y) - listenerY, 0.0f};
    candidates.push_back({unit, sample, Length(d)});
  }
  if (candidates.size() > static_cast<std::size_t>(SFX_LOOP_UNITS)) {
    // Distances within a thousandth of a tile count as equal (the difference in thousandths,
    // cut to a whole number, must be below 0); equal ones keep their order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
      return (a.distance - b.distance) * 1000.0f <= -1.0f;
    });
    candidates.resize(SFX_LOOP_UNITS);
  }
  for (int32_t c = SFX_LOOP_FIRST; c < SFX_LOOP_END; ++c) {
    TSfxChannelRecord& r = mRecords[c];
    const bool kept = std::any_of(candidates.begin(), candidates.end(), [&r](const TCandidate& k) {
      return (r.flags & SFX_FOLLOW_UNIT) && r.unit == k.unit && r.sample == k.sample;
    });
    // A record let go of is not stopped: its sound plays out where it is.
    if (!kept) r = TSfxChannelRecord{};
  }
  for (const TCandidate& k : candidates) {
    if (playing(k.unit, k.sample)) continue;
    for (int32_t c = SFX_LOOP_FIRST; c < SFX_LOOP_END; ++c) {
      if (mRecords[c].sample != -1) continue;
      // PlayFSound still refuses a unit out of earshot. The record then stays free for the next
      // candidate, and the unit is considered anew next tick.
      PlayFSound(k.unit, k.sample, c, 0);
      break;
    }
  }
}
