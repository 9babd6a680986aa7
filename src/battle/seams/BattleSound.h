#pragma once
// The sound seam: combat sound effects and the battle's music.
#include <cstdint>

class CBattleSound {
 public:
  virtual ~CBattleSound() = default;
  virtual void FadeOutMusic() = 0;
  // Makes the other music channel the active one and starts the track on it.
  virtual void SwitchMusicChannel(std::int32_t track) = 0;
  // One of a unit's sound samples, played at the unit.
  virtual void PlayUnitSound(std::int32_t unitId, std::int32_t sample) = 0;
};
