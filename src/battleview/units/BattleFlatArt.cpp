/*
 * Builds flat pictures as world-space squares of two triangles and draws them to the screen, the
 * shadow texture or both. TurnFlatOffset is the one rotation behind squares, turret positions and
 * shot points, so these stay in line with each other. DrawUnitModel and DrawModel set the blend
 * and lighting state, pass finished squares to DrawSquare and put the state back. DrawSquare also
 * keeps a copy of each square until the next draw call starts the count again.
 */
#include "battleview/units/BattleFlatArt.h"

#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"
#include "engine/maths/Transform.h"
#include "engine/maths/Vector3.h"
#include "engine/ground/GroundShadows.h"
#include "kernel/maths/KernelFastMath.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
constexpr int kTriangleList = 0;
constexpr int kSourceAlpha = 6;
constexpr int kInverseSourceAlpha = 7;
// The corners of the two triangles, wound so that they face up into the camera.
constexpr float kCorners[6][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};

}  // namespace

// At 90 degrees the local axes lie along world x and z: (lx, lz) gives (lx, 0, lz). At 0 degrees
// the same offset gives (lz, 0, -lx). Height is left to the callers.
void TurnFlatOffset(float angle, float lx, float lz, float (&out)[3]) {
  const float radians = angle * kDegreesToRadians;
  const float s = FastSin(radians), c = FastCos(radians);
  out[0] = s * lx + c * lz;
  out[1] = 0.0f;
  out[2] = -(c * lx - s * lz);
}

void PlaceFlatSquare(const float (&centre)[3], float angle, const float (&pivot)[2], float side, std::uint32_t colour,
                     COverlayVertex (&out)[6]) {
  for (std::uint32_t i = 0; i < 6; ++i) {
    const float u = kCorners[i][0], v = kCorners[i][1];
    float offset[3];
    // The second component is negated because v grows down the picture while lz runs up it. With a
    // centred pivot, side 32 and 90 degrees, corner (0, 0) becomes the local offset (-16, 16) and
    // lands at x - 16, z + 16.
    TurnFlatOffset(angle, (u - pivot[0]) * side, -(v - pivot[1]) * side, offset);
    out[i] = COverlayVertex{centre[0] + offset[0], centre[1], centre[2] + offset[2], colour, u, v};
  }
}

// Takes the body's heading, not the turret's: the turning point rides on the body, while the
// turret's own turn is applied later around it. The result already includes both heights.
void FlatTurretPoint(const TFlatUnitArt& art, const float (&position)[3], float heading, float (&out)[3]) {
  float offset[3];
  TurnFlatOffset(heading - 90.0f, (art.turretPivotOnBody[0] - art.bodyPivot[0]) * art.scale,
                 (art.turretPivotOnBody[1] - art.bodyPivot[1]) * art.scale, offset);
  out[0] = position[0] + offset[0];
  out[1] = position[1] + art.bodyHeight + art.turretHeight;
  out[2] = position[2] + offset[2];
}

// On false, `out` is left as it was.
bool PlaceFlatPoint(const TFlatUnitArt& art, std::uint32_t index, const float (&position)[3], float heading,
                    float turretHeading, float (&out)[3]) {
  if (index >= FLAT_ART_POINTS || !art.points[index].present) return false;
  const TFlatArtPoint& point = art.points[index];
  // On a picture's texel: the corner rule of the squares, at the point instead of a corner.
  const bool turret = point.onTurret && art.turretTextures[0];
  float centre[3] = {position[0], position[1] + art.bodyHeight, position[2]};
  if (turret) FlatTurretPoint(art, position, heading, centre);
  const float(&pivot)[2] = turret ? art.turretPivot : art.bodyPivot;
  float offset[3];
  // For a body point (0.5, 0) with a centred pivot, scale 32 and heading 90, the angle is 0 and
  // the local offset (0, 16), so the point lies 16 units along +x from the centre.
  TurnFlatOffset((turret ? turretHeading : heading) - 90.0f, (point.point[0] - pivot[0]) * art.scale,
                 -(point.point[1] - pivot[1]) * art.scale, offset);
  for (int k = 0; k < 3; ++k) out[k] = centre[k] + offset[k];
  return true;
}

void CBattleFlatArt::DrawSquare(const COverlayVertex (&square)[6], CMTexture* texture, bool toScreen,
                                bool toShadows, bool noAlphaTest) {
  // The store holds two squares, enough for a body and a turret; a further one would still be
  // drawn but not recorded.
  if (mSquareCount < 2) {
    for (std::uint32_t i = 0; i < 6; ++i) mSquares[mSquareCount][i] = square[i];
    ++mSquareCount;
  }
  // The picture's alpha shapes the square on the screen and in the shadows alike. The shadows'
  // pass draws with its own world transform: the screen's is set before each square.
  mDevice.SetTexture(texture, true);
  if (toScreen) {
    mDevice.SetTransform(D3DTS_WORLD, CMMatrix{});
    // The texture's own alpha test would cut a half-transparent picture into holes.
    if (noAlphaTest) mDevice.EnableAlphaTest(false);
    mDevice.DrawPrimitiveUP(square, kTriangleList, OVERLAY_VERTEX_FORMAT, 2, sizeof(COverlayVertex));
  }
  // Skipped when there is no shadow object or it cannot cast at the moment; the screen square is
  // unaffected.
  if (toShadows && mShadows && mShadows->CanCast()) {
    mShadows->RenderToTexturePass(square);
    // The caster pass leaves its colour in the texture factor and stage 0 on it.
    mDevice.SetTextureFactor(FLAT_ART_WHITE);
    mDevice.SetStageModulate(0);
  }
}

// The body goes first and the turret after it, since blending lays each square over what is
// already drawn.
void CBattleFlatArt::DrawUnitModel(const TFlatUnitArt& art, const float (&position)[3], float heading,
                                   float turretHeading, bool loaded) {
  mSquareCount = 0;
  // One index serves both pictures, so body and turret switch to the alternate together.
  const std::uint32_t k = art.alternate || loaded ? 1 : 0;
  mDevice.SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
  mDevice.EnableAlphaBlend(true);
  mDevice.LightingOff();

  const float angle = heading - 90.0f;
  const float body[3] = {position[0], position[1] + art.bodyHeight, position[2]};
  COverlayVertex square[6];
  PlaceFlatSquare(body, angle, art.bodyPivot, art.scale, FLAT_ART_WHITE, square);
  DrawSquare(square, art.bodyTextures[k], true, true, false);

  // The normal turret picture decides whether there is a turret, even when the alternate one is
  // drawn.
  if (art.turretTextures[0]) {
    float turret[3];
    FlatTurretPoint(art, position, heading, turret);
    PlaceFlatSquare(turret, turretHeading - 90.0f, art.turretPivot, art.scale, FLAT_ART_WHITE, square);
    DrawSquare(square, art.turretTextures[k], true, true, false);
  }
  mDevice.EnableAlphaBlend(false);
  mDevice.LightingOn();
}

void CBattleFlatArt::DrawModel(const CMTransform& transform, CMTexture* texture, bool intoShadows, bool translucent) {
  mSquareCount = 0;
  const std::uint32_t colour = translucent ? FLAT_ART_TRANSLUCENT : FLAT_ART_WHITE;
  mDevice.SetBlendFunc(kSourceAlpha, kInverseSourceAlpha);
  mDevice.EnableAlphaBlend(true);
  mDevice.LightingOff();
  // The square is blended without writing depth, so it does not hide what is drawn after it at a
  // greater depth.
  mDevice.EnableZWrite(false);

  static constexpr float kCentre[3] = {0.0f, FLAT_OBJECT_HEIGHT, 0.0f};
  // The pivot is the middle of the picture, so the transform turns and scales the square about its
  // centre.
  static constexpr float kPivot[2] = {0.5f, 0.5f};
  COverlayVertex square[6];
  PlaceFlatSquare(kCentre, 0.0f, kPivot, FLAT_OBJECT_SIDE, colour, square);
  for (COverlayVertex& vertex : square) {
    CMVector3 corner(vertex.x, vertex.y, vertex.z);
    // The corners are moved to world space here because DrawSquare draws with an identity world
    // transform and the shadow pass uses its own.
    corner.TransformCoord(transform);
    vertex.x = corner.x;
    vertex.y = corner.y;
    vertex.z = corner.z;
  }
  // One call reaches the screen or the shadows, not both; an object wanted in both needs two
  // calls.
  DrawSquare(square, texture, !intoShadows, intoShadows, translucent);
  mDevice.EnableAlphaBlend(false);
  mDevice.LightingOn();
  mDevice.EnableZWrite(true);
}
