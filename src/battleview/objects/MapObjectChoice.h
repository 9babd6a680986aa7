#pragma once
// Which map objects a frame draws and in which form: the objects of the tiles in view that the
// viewing side has seen, each with its variant (0 seen, 1 not seen, 2 damaged, 3 damaged and not
// seen), split into the opaque ones (sorted so that objects of one model follow each other) and
// the see-through ones (a unit stands on their tile, or they stand too close to the camera),
// which are drawn half-transparent after the units. Reads the map only: no chain is relinked,
// no record written.
#include <cstdint>
#include <functional>
#include <vector>

class CBattleMap;
class CVisibleTiles;
struct CObjectDef;

inline constexpr std::uint8_t OBJECT_VARIANT_SEEN = 0;
inline constexpr std::uint8_t OBJECT_VARIANT_UNSEEN = 1;
inline constexpr std::uint8_t OBJECT_VARIANT_DAMAGED = 2;
// Flag byte bit of a definition that is never drawn.
inline constexpr std::uint8_t OBJECT_NEVER_DRAWN = 2;

struct TObjectViewInput {
  CBattleMap* map = nullptr;
  const CVisibleTiles* tiles = nullptr;
  std::int32_t viewingSide = 0;
  bool editor = false;         // every object is considered
  bool revealAll = false;      // every tile counts as seen
  bool forcePurchase = false;  // objects on their tile count as seen
  float eyeX = 0.0f;           // the camera's eye on the ground plane
  float eyeZ = 0.0f;
  // The camera-near fade: objects nearer the eye than the distance (world units) are see-through.
  bool nearFade = false;
  float nearFadeDistance = 0.0f;
  // Whether the viewing side does not see a tile (tiles off the map and in the border count as
  // not seen); null: every tile is seen.
  std::function<bool(std::int32_t, std::int32_t)> tileHidden;
};

struct TOpaqueObject {
  const CObjectDef* def;
  std::uint32_t index;
  std::uint8_t variant;
};

struct TSeeThroughObject {
  float distance2;  // squared ground distance to the eye
  std::uint16_t index;
  std::uint8_t variant;
};

class CMapObjectChoice {
 public:
  CMapObjectChoice();
  // Empties both lists and fills them from the tiles in view, row by row; the objects of tile
  // (0, 0) (those that belong to no tile, or are always drawn) are taken after the first tile's
  // own when the view starts elsewhere.
  void Choose(const TObjectViewInput& input);
  // The variant and see-through test of one object, as Choose makes them; false when the object
  // is not drawn at all.
  static bool ChooseOne(const TObjectViewInput& input, std::uint32_t index, std::uint8_t& variant, bool& seeThrough,
                        float& distance2);

  const std::vector<TOpaqueObject>& Opaque() const { return mOpaque; }
  std::vector<TSeeThroughObject>& SeeThrough() { return mSeeThrough; }

 private:
  void TakeChain(const TObjectViewInput& input, std::uint16_t first);

  std::vector<TOpaqueObject> mOpaque;
  std::vector<TSeeThroughObject> mSeeThrough;
};

// The two forms a variant is drawn with: 0 and 1 look alike, as do 2 and 3 (the store keeps no
// unseen form).
inline bool IsDamagedVariant(std::uint8_t variant) { return variant >= OBJECT_VARIANT_DAMAGED; }
