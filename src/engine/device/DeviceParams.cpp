/*
 * Holds the global creation record and the reset that gives every record its starting values.
 */
#include "engine/device/DeviceParams.h"

CMDeviceParams gDeviceParams;

void CMDeviceParams::Reset() {
  mWindow = nullptr;
  mWidth = 0;
  mHeight = 0;
  mDepth = 0;
  mWindowed = 0;
  mReserved = 1;
  mStencil = 0;
  mLockableBackBuffer = 0;
  mMultithreaded = 0;
  mSoftwareVertexProcessing = 0;
}
