#pragma once
// The map objects of a battle frame, drawn through the engine device: the opaque pass at the
// end of the scene, the see-through pass after the units' tiles (half-transparent, first into
// the depth buffer alone so that an object hides only itself), the object a particle effect
// follows, and the editor's preview of the object about to be placed.
//
// A flat object is its picture with its mask as alpha, on a square of one tile lying 5 world
// units above its place; damaged forms take the "_D" picture and mask. A model is drawn through
// its frame tree with the damaged texture beside its own for the damaged forms. Drawing reads the
// battle only.
#include "battleview/objects/MapObjectChoice.h"
#include "battleview/objects/ObjectPreview.h"
#include "battleview/units/BattleFlatArt.h"

#include <cstdint>
#include <functional>
#include <vector>

class CBattleDisplay;
class CMDevice;
class CMGroundShadows;
class CMFrame;
class CMTexture;
struct MapObject;

// One corner of a flat object's square: position, colour (B, G, R, A bytes), texture corner.
struct TFlatObjectVertex {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(TFlatObjectVertex) == 24);
inline constexpr std::uint32_t FLAT_OBJECT_FVF = 0x142;
inline constexpr std::uint32_t SEE_THROUGH_FACTOR = 0x80FFFFFFu;
// Alpha test references of the see-through passes: depth (128 of 255) and colour (48 of 255).
inline constexpr float SEE_THROUGH_DEPTH_REFERENCE = 0.502f;
inline constexpr float SEE_THROUGH_COLOUR_REFERENCE = 0.18897f;

class CMapObjectPasses {
 public:
  // A texture of one of the world's texture handles (null for none).
  using TTextureOf = CMTexture* (*)(std::uint32_t handle);
  // The frame tree of a model definition (null when it has none to draw).
  using TFrameOf = std::function<CMFrame*(const CObjectDef&)>;
  // The damaged texture of a model definition (null when it has none).
  using TDamagedOf = std::function<CMTexture*(const CObjectDef&)>;

  explicit CMapObjectPasses(TTextureOf textureOf) : mTextureOf(textureOf) {}
  void SetModelResolvers(TFrameOf frameOf, TDamagedOf damagedOf) {
    mFrameOf = std::move(frameOf);
    mDamagedOf = std::move(damagedOf);
  }

  // What the battle shows the viewing side, seen from the eye; the camera-near fade as switched
  // here.
  TObjectViewInput ReadView(CBattleDisplay& battle, float eyeX, float eyeZ) const;

  // Before the scene: chooses the objects of the tiles in view and flattens the flat ones among
  // the opaque, in their sorted order, into the shadows' texture (their mask gives the shape);
  // models cast through the shadows' own object pass. Nothing without shadows that take
  // casters. The opaque pass of the same frame draws this choice.
  void DrawMapObjects(CMDevice& device, const TObjectViewInput& input, CMGroundShadows* shadows);
  // Chooses the objects of the tiles in view (unless DrawMapObjects just did), draws the opaque
  // ones and keeps the see-through ones for DrawSeeThroughObjects.
  void DrawTileObjects(CMDevice& device, const TObjectViewInput& input);
  // The see-through objects kept by the last opaque pass, in their order; the list is emptied.
  void DrawSeeThroughObjects(CMDevice& device, CBattleMap& map);
  // One object as the opaque pass would draw it (a particle effect's object); an index beyond
  // the map's objects draws nothing.
  void DrawIteratorObject(CMDevice& device, const TObjectViewInput& input, std::uint32_t index);
  // The editor's object about to be placed; nothing for a definition index outside the store.
  void DrawObjectPreview(CMDevice& device, CBattleMap& map, const TObjectPreviewInput& input);

  // The square of a flat object under its transform (rotation-and-scale rows, then position).
  static void BuildFlatSquare(const float (&transform)[4][3], std::uint32_t colour, TFlatObjectVertex (&out)[6]);
  // A flat object's square with its picture (damaged or not), opaque or at half alpha.
  void DrawFlat(CMDevice& device, const float (&transform)[4][3], const CObjectDef& def, bool damaged,
                bool translucent);

  const CMapObjectChoice& Choice() const { return mChoice; }

  // The camera-near fade. No map view setting names it: it stays off in play.
  bool mNearFade = false;
  float mNearFadeDistance = 0.0f;

 private:
  class CModelShadows;

  // The model of a definition, its assets loaded on first use; null for a flat object.
  CMFrame* FrameOf(const CObjectDef& def);
  void DrawModel(CMDevice& device, CMFrame& frame, const MapObject& object, CMTexture* variant);
  // Draws one object: flat, or its frame tree with the damaged texture for damaged variants.
  void DrawOne(CMDevice& device, const MapObject& object, std::uint8_t variant, bool translucent);

  // Flat squares that come one after another with the same pictures go to the device in one
  // call: each draw costs the software rasteriser far more than a square's few pixels. The
  // squares keep their order, so the blending comes out the same.
  struct TFlatRun {
    CMTexture* picture = nullptr;
    CMTexture* mask = nullptr;
    bool translucent = false;
    std::vector<TFlatObjectVertex> vertices;
  };
  void QueueFlat(CMDevice& device, const float (&transform)[4][3], const CObjectDef& def, bool damaged,
                 bool translucent);
  void FlushFlats(CMDevice& device);

  TTextureOf mTextureOf;
  TFrameOf mFrameOf;
  TDamagedOf mDamagedOf;
  CMapObjectChoice mChoice;
  bool mChosen = false;  // DrawMapObjects chose for this frame's opaque pass
  TFlatRun mFlats;
};
