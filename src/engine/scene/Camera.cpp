/*
 * Turns a camera's eye, axes and field of view into the view and perspective matrices it stores.
 * BuildView needs no device; SetProjection also passes its matrix on when given one.
 */
#include "engine/scene/Camera.h"

#include "engine/device/Device.h"
#include "kernel/maths/KernelFastMath.h"

void CMCamera::BuildView() {
  CMVector3 right, up;
  CMVector3::Cross(mUp, right, mForward);
  CMVector3::Cross(mForward, up, right);
  CMVector3 forward = mForward;
  right.Normalize();
  up.Normalize();
  forward.Normalize();
  CMMatrix::ViewFromAxes(mView, right, up, forward, mEye);
}

void CMCamera::SetProjection(float width, float height, CMCamera& camera, CMMatrix& out, CMDevice* device) {
  const float aspect = width / height;
  const float fov = (2.0f * camera.mFieldOfView) * (height / width) * 3.1415927f / 180.0f;
  // tan from the table sine and cosine: the engine calls no maths library.
  const float yScale = FastCos(fov / 2.0f) / FastSin(fov / 2.0f);
  const float xScale = yScale / aspect;
  const float zf = camera.mFar, zn = camera.mNear;
  CMMatrix m;
  m.m[0][0] = xScale;
  m.m[1][1] = yScale;
  // Depth comes out 0 at the near plane and zf at the far plane, where w is zf + 1, so the default
  // far plane lands at 4096/4097.
  m.m[2][2] = zf / (zf - zn);
  m.m[3][2] = zf * zn / (zn - zf);
  m.m[2][3] = 1.0f;
  m.m[3][3] = 1.0f;
  out = m;
  camera.mProjection = camera.mProjectionOverride ? *camera.mProjectionOverride : m;
  if (device) device->SetTransform(D3DTS_PROJECTION, camera.mProjection);
}
