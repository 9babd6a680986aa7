#include "platform/gfx/gl/GfxGlStillScreen.h"

void GfxGlStillScreen::FrameEnded(std::uint64_t print, bool drawn) {
  if (drawn) {
    mHolding = mKnown && print == mShown;
    mShown = print;
    mKnown = true;
  } else if (print != mShown) {
    // Holding again needs two drawn frames alike: only the second begins from the state the
    // held frames will begin from.
    Wake();
  }
}

void GfxGlStillScreen::Wake() {
  mHolding = false;
  mKnown = false;
}
