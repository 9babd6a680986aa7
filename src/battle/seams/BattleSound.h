#pragma once
// The sound seam: combat sound effects, interface sounds and the battle's music. Banks are
// numbered 0..7; samples from 0 to the bank's count - 1. Nothing here decides the battle.
#include <cstdint>

class CBattleSound {
 public:
  virtual ~CBattleSound() = default;
  virtual void FadeOutMusic() = 0;
  // Makes the other music channel the active one and starts the track on it.
  virtual void SwitchMusicChannel(std::int32_t track) = 0;
  // Plays a music track of the music list.
  virtual void PlayMusic(std::int32_t track) = 0;
  // One of a unit's sound samples, played at the unit.
  virtual void PlayUnitSound(std::int32_t unitId, std::int32_t sample) = 0;
  // A variation of a unit's sound-effect type (0..7), placed at the unit, or as an interface
  // sound without a place.
  virtual void PlayUnitSFX(std::int32_t unitId, std::int32_t type, std::int32_t bank) = 0;
  virtual void PlayUnitUISFX(std::int32_t unitId, std::int32_t type, std::int32_t bank) = 0;
  // A sample at a map point given in hundredths of a tile.
  virtual void PlaySFX(std::int32_t x, std::int32_t y, std::int32_t sample, std::int32_t bank) = 0;
  // A sample as an interface sound.
  virtual void PlayUISFX(std::int32_t sample, std::int32_t bank) = 0;
  // How many samples the bank holds (the highest sample loaded + 1).
  virtual std::int32_t GetSampleCount(std::int32_t bank) = 0;
  // A sound of a man's animation, with the combat sounds' channel arguments (the battle
  // gives 7, 15 and 127).
  virtual void PlayManSound(std::int32_t unitId, std::int32_t sound, std::int32_t a, std::int32_t b, std::int32_t c) = 0;
};
