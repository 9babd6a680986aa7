#pragma once
// Whether the next frame needs drawing at all. On a still screen (the main menu, a battle
// where nothing moves) every frame asks for the same pixels, and on software GL drawing and
// showing them is nearly all of the program's work. Once two frames in a row were drawn
// alike (the same GfxGlFramePrint), the frames that follow are held: their calls are
// checked and printed but nothing reaches the window, which keeps showing the last frame.
// A held frame whose print differs ends the holding, so the frame after it is drawn; a wake
// (input, the window uncovered, a device reset, a screenshot) does so at once.

#include <cstdint>

class GfxGlStillScreen {
 public:
  bool Holding() const { return mHolding; }
  // A frame ended with `print`; `drawn` is false for a held frame.
  void FrameEnded(std::uint64_t print, bool drawn);
  // The screen is to be drawn again, whatever the prints say.
  void Wake();

 private:
  std::uint64_t mShown = 0;  // the print of the frame on the screen
  bool mKnown = false;       // false until a frame was drawn since the last wake
  bool mHolding = false;
};
