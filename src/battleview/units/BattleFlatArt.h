#pragma once
// CBattleFlatArt: units and map objects that have flat, top-down pictures instead of models,
// drawn as textured squares lying on the ground. A man of a flat unit is a body square and,
// when the unit has a turret picture, a turret square turning on it; each square goes to the
// screen and again into the ground shadows' texture. A flat object is one tile-sized square
// placed by the object's transform, drawn on the screen or into the shadows' texture.
//
// Every operation leaves alpha blending off, lighting on, the world transform the identity
// and (for objects) depth writes on, as the passes after it expect.
#include "engine/ground/TileOverlay.h"

#include <cstdint>

class CMDevice;
class CMGroundShadows;
class CMTexture;
class CMTransform;

// A point of a flat unit's pictures (a fraction of the body's, or of the turret's, width and
// height): where a man's shots leave him.
struct TFlatArtPoint {
  float point[2] = {};
  bool present = false;
  bool onTurret = false;  // the point turns with the turret picture
};
inline constexpr std::uint32_t FLAT_ART_POINTS = 16;

// How a flat unit's pictures sit on its men. Pivots are fractions (0..1) of a picture's width
// and height; sizes and heights are world units.
struct TFlatUnitArt {
  float bodyPivot[2] = {0.5f, 0.5f};          // the body's point that stands on the man
  float turretPivotOnBody[2] = {0.5f, 0.5f};  // where on the body the turret turns
  float turretPivot[2] = {0.5f, 0.5f};        // the turret's point on that turning point
  float scale = 32.0f;                        // side of both squares
  float bodyHeight = 0.0f;                    // body above the man's figure position
  float turretHeight = 0.0f;                  // turret above the body
  CMTexture* bodyTextures[2] = {};            // normal, alternate ("_D")
  CMTexture* turretTextures[2] = {};          // a null normal turret picture: no turret
  bool alternate = false;                     // the alternate pictures for every man
  TFlatArtPoint points[FLAT_ART_POINTS];      // the turret slots of the description
};

inline constexpr std::uint32_t FLAT_ART_WHITE = 0xFFFFFFFFu;
inline constexpr std::uint32_t FLAT_ART_TRANSLUCENT = 0x80FFFFFFu;
// A flat object's square: one tile across, a little above the ground it stands on.
inline constexpr float FLAT_OBJECT_SIDE = 32.0f;
inline constexpr float FLAT_OBJECT_HEIGHT = 5.0f;

// The world offset of a local offset (lx along the picture's width, lz against its height)
// turned by `angle` degrees: (sin a lx + cos a lz, 0, -(cos a lx - sin a lz)).
void TurnFlatOffset(float angle, float lx, float lz, float (&out)[3]);
// The two triangles (corners (0,0) (0,1) (1,0), then (1,0) (0,1) (1,1)) of a square of side
// `side` whose texture point `pivot` lies on `centre`, turned by `angle` degrees; each vertex
// carries its corner as texture coordinates and `colour`.
void PlaceFlatSquare(const float (&centre)[3], float angle, const float (&pivot)[2], float side, std::uint32_t colour,
                     COverlayVertex (&out)[6]);

// Where the turret turns on a man's body square: the body centre (his figure position raised
// by the body height) plus the turning point's offset at heading - 90 degrees (its second
// component not negated), raised by the turret height.
void FlatTurretPoint(const TFlatUnitArt& art, const float (&position)[3], float heading, float (&out)[3]);
// The world position of point `index` of the art for a man at his figure position, lying on the
// picture as DrawUnitModel draws it: on the body turned by heading, or on the turret turned by
// turretHeading. False for a point the description does not have.
bool PlaceFlatPoint(const TFlatUnitArt& art, std::uint32_t index, const float (&position)[3], float heading,
                    float turretHeading, float (&out)[3]);

class CBattleFlatArt {
 public:
  // `shadows` may be null: the squares then reach the screen only.
  CBattleFlatArt(CMDevice& device, CMGroundShadows* shadows) : mDevice(device), mShadows(shadows) {}

  // One man: the body at his figure position raised by the body height, turned by
  // heading - 90 degrees; the turret, when the unit has one, on the body's turning point
  // raised by the turret height, turned by turretHeading - 90. The alternate pictures when
  // the art asks for them or `loaded` is given.
  void DrawUnitModel(const TFlatUnitArt& art, const float (&position)[3], float heading, float turretHeading,
                     bool loaded);
  // One object: the tile square 5 units up, each corner placed by the transform; half
  // transparent (alpha testing off) when `translucent`. Into the shadows' texture instead of
  // the screen when `intoShadows`.
  void DrawModel(const CMTransform& transform, CMTexture* texture, bool intoShadows, bool translucent);

  // The squares of the last call, in drawing order (what tests read).
  std::uint32_t GetSquareCount() const { return mSquareCount; }
  const COverlayVertex (&GetSquare(std::uint32_t index) const)[6] { return mSquares[index]; }

 private:
  void DrawSquare(const COverlayVertex (&square)[6], CMTexture* texture, bool toScreen, bool toShadows,
                  bool noAlphaTest);

  CMDevice& mDevice;
  CMGroundShadows* mShadows;
  COverlayVertex mSquares[2][6] = {};
  std::uint32_t mSquareCount = 0;
};
