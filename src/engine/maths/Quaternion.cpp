#include "engine/maths/Quaternion.h"

#include "engine/maths/Transform.h"
#include "kernel/maths/KernelFastMath.h"

CMQuaternion CMQuaternion::Slerp(const CMQuaternion& a, const CMQuaternion& b, float t) {
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.0f;
  if (cosine < 0.0f) {
    cosine = -cosine;
    sign = -1.0f;
  }
  float wa = 1.0f - t;
  float wb = t;
  if (cosine < 0.9999f) {
    // The angle from the table arc tangent (no maths library in the engine); its sine from
    // the same table as the weights', so that t = 0 and t = 1 give the keys exactly.
    const float angle = FastAtan2(FastSqrt(1.0f - cosine * cosine), cosine);
    const float sine = FastSin(angle);
    wa = FastSin((1.0f - t) * angle) / sine;
    wb = FastSin(t * angle) / sine;
  }
  wb *= sign;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

void CMQuaternion::ToRotation(CMTransform& out) const {
  const float xx = x * x, yy = y * y, zz = z * z;
  const float xy = x * y, xz = x * z, yz = y * z;
  const float wx = w * x, wy = w * y, wz = w * z;
  out.m[0][0] = 1.0f - 2.0f * (yy + zz);
  out.m[0][1] = 2.0f * (xy + wz);
  out.m[0][2] = 2.0f * (xz - wy);
  out.m[1][0] = 2.0f * (xy - wz);
  out.m[1][1] = 1.0f - 2.0f * (xx + zz);
  out.m[1][2] = 2.0f * (yz + wx);
  out.m[2][0] = 2.0f * (xz + wy);
  out.m[2][1] = 2.0f * (yz - wx);
  out.m[2][2] = 1.0f - 2.0f * (xx + yy);
}
