#pragma once
// CUIHooks: how a screen's owner hears of the screen being shown and hidden. The game object
// is the hooks object of the screens it watches.
#include <cstdint>

class CUIHooks {
 public:
  virtual ~CUIHooks() = default;
  virtual void OnScreenShown(int32_t value) { (void)value; }
  virtual void OnScreenHidden(int32_t value) { (void)value; }
};
