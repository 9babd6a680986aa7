#pragma once
// CSFXCombat: the battle's sounds placed in the world. Each of the sound system's 16 channels
// has a record of what its sound follows (a unit, an object, or a fixed point); once a frame
// every playing channel gets a volume from its distance to the listener (the battle camera)
// and a pan from its direction. Up to three looping unit sounds (engines and the like) play
// for the units nearest the listener.
//
// Channels: 1..6 carry the looping unit sounds, 7..14 the positioned one-shot effects;
// PlayFSound plays on the channel its caller names.
//
// World positions: x = tile x * 32, y = the ground height, z = tile y * -32. A sound is started
// only within MaxHearDistance (a setting, 2000 by default) of the listener. Sound never
// decides anything in a battle: every random choice here is the shared generator's.
#include "battleview/sound/SfxChannels.h"
#include "battleview/sound/SfxWorld.h"
#include "world/units/SquadTemplate.h"

#include <cstdint>

inline constexpr int32_t SFX_CHANNELS = 16;
inline constexpr int32_t SFX_LOOP_FIRST = 1;      // channels of the looping unit sounds
inline constexpr int32_t SFX_LOOP_END = 7;
inline constexpr int32_t SFX_LOOP_UNITS = 3;      // looping unit sounds at once
inline constexpr int32_t SFX_EFFECT_FIRST = 7;    // channels of the positioned effects
inline constexpr int32_t SFX_EFFECT_END = 15;

// What a channel's sound follows.
inline constexpr uint32_t SFX_FOLLOW_UNIT = 1u << 0;
inline constexpr uint32_t SFX_FOLLOW_OBJECT = 1u << 3;

// An object a sound can follow: its tile and the order in which its channel is given up when
// the effects need one (the smaller first).
struct TSfxObjectSource {
  int32_t tileX = 0;
  int32_t tileY = 0;
  int32_t order = 0;
};

struct TSfxChannelRecord {
  uint32_t flags = 0;
  int32_t unit = -1;                          // with SFX_FOLLOW_UNIT
  const TSfxObjectSource* object = nullptr;   // with SFX_FOLLOW_OBJECT
  int32_t sample = -1;                        // -1: the channel is idle
  float position[3] = {};                     // a fixed point: x and z in tiles, y a ground height
};

class CSFXCombat {
 public:
  CSFXCombat(ISfxChannels& channels, ISfxWorld& world);

  // The listener: the camera's eye (world units), viewing direction and up vector.
  void SetListener(const float (&eye)[3], const float (&forward)[3], const float (&up)[3]);

  // Recomputes one channel's volume and pan, or clears its record when it has stopped.
  void Update(int32_t channel);
  // Once per frame.
  void UpdateAll();

  // A sample from a unit on exactly that channel.
  void PlayFSound(int32_t unit, int32_t sample, int32_t channel, int32_t bank);
  // A sample from a unit on the first idle channel of [first, end). The volume comes from
  // the distance; the argument is not used.
  void PlayManSound(int32_t unit, int32_t sample, int32_t first, int32_t end, int32_t volume, int32_t bank);
  // A sample at a fixed point of the map (tiles).
  void PlayAt(float x, float y, int32_t sample, int32_t first, int32_t end, int32_t volume, int32_t bank);
  // A random variation of a unit's sound type (0..7; 8 or more is fatal), positioned, or
  // as an interface sound without a position.
  void PlayUnitSFX(int32_t unit, int32_t type, int32_t bank);
  void PlayUnitUISFX(int32_t unit, int32_t type, int32_t bank);
  // A sample at a point given in hundredths of a tile (negative coordinates become 0); a
  // sample outside the bank's count plays nothing.
  void PlaySFX(int32_t x, int32_t y, int32_t sample, int32_t bank);
  // Once per battle tick: keeps the looping sounds of the three units nearest the listener.
  void UpdateUnitLoops();

  const TSfxChannelRecord& GetRecord(int32_t channel) const { return mRecords[channel]; }
  TSfxChannelRecord& Record(int32_t channel) { return mRecords[channel]; }

 private:
  struct TPoint {
    float v[3];
  };
  TPoint UnitPoint(int32_t unit, const char* assertion) const;
  TPoint SourcePoint(const TSfxChannelRecord& record) const;
  bool Hears(const TPoint& point) const;
  int32_t PlayOnEffectChannel(int32_t sample, int32_t first, int32_t end, int32_t bank);
  int32_t RandomUnitSample(int32_t unit, int32_t type);

  ISfxChannels& mChannels;
  ISfxWorld& mWorld;
  TSfxChannelRecord mRecords[SFX_CHANNELS];
  float mListener[3] = {};
  float mForward[3] = {0.0f, 0.0f, 1.0f};
  float mUp[3] = {0.0f, 1.0f, 0.0f};
};
