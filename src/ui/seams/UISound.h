#pragma once
// The sound seam: UI clicks and animation sounds go to the sound system through it.
#include <cstdint>

class CUISound {
 public:
  virtual ~CUISound() = default;
  virtual void PlaySound(int32_t sample, int32_t bank) = 0;
  // Once a frame, at the end of the UI's update: the sound system's own update.
  virtual void Update() {}
};
