#pragma once
// The minimap in a corner of the battle screen: the picture of the playable map (one texel a
// tile, made again only after a sight pass, a change of the effect markers, the battle's
// set-up or a rebuilt device), drawn as one screen quad that turns with the camera, with a
// yellow arrow where the camera looks. The placement of each frame is kept so that a screen
// point can be turned back into the tile under it.
//
// The placement, the vertices and the point-to-tile test are pure functions of their inputs;
// the picture is CMinimapTexels'. Nothing here touches the battle's state.
#include "battleview/ground/MinimapTexels.h"
#include "kernel/maths/KernelRect.h"

#include <cstdint>

class CBattleDisplay;
class CMDevice;
class CMTexture;

inline constexpr std::int32_t MINIMAP_MODE_NORMAL = 0;
inline constexpr std::int32_t MINIMAP_MODE_OFF = 1;
inline constexpr std::int32_t MINIMAP_MODE_LARGE = 2;
// MinimapPositionX's value for the minimap's own corner.
inline constexpr std::int32_t MINIMAP_DEFAULT_POSITION = -9999;
inline constexpr std::uint32_t MINIMAP_VERTEX_FORMAT = 0x144;  // screen position, colour, one texture pair
inline constexpr std::uint32_t MINIMAP_ARROW_COLOUR = 0x90FFFF00u;
inline constexpr std::uint32_t MINIMAP_ARROW_TIP_COLOUR = 0xC0FFFF00u;

// What the placement of one frame reads.
struct TMinimapPlacement {
  std::int32_t screenWidth = 1024;
  std::int32_t screenHeight = 768;
  std::int32_t mapWidth = 0;
  std::int32_t mapHeight = 0;
  std::int32_t mode = MINIMAP_MODE_NORMAL;
  std::int32_t forcedMode = -1;     // the ForceMinimapMode setting
  float cameraHeading = 0.0f;       // degrees
  std::int32_t northAngle = 0;      // the map's north, degrees: the large minimap's turn
  bool mapView = false;
  std::int32_t positionX = MINIMAP_DEFAULT_POSITION;  // MinimapPositionX, MinimapPositionY
  std::int32_t positionY = 0;
};

// Where the minimap is this frame.
struct TMinimapLayout {
  bool shown = false;
  std::int32_t scale = 2;           // pixels a tile at 1024 x 768
  float uiScale = 1.0f;             // the screen's size against 1024 x 768
  float angle = 0.0f;               // degrees; the quad turns by 90 less this
  std::int32_t width = 0;           // the unturned quad in pixels
  std::int32_t height = 0;
  KernelRect rect{};                // the unturned quad as the point test places it
  float centre[2] = {};             // what the quad turns about
  std::int32_t mapWidth = 0;
  std::int32_t mapHeight = 0;
};

// A pre-transformed vertex of the minimap's two strips.
struct TMinimapVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(TMinimapVertex) == 28);

class CBattleMinimap {
 public:
  CBattleMinimap();
  ~CBattleMinimap();
  CBattleMinimap(const CBattleMinimap&) = delete;
  CBattleMinimap& operator=(const CBattleMinimap&) = delete;

  // The mode the player chose (the DisableMinimap option) unless the setting forces one;
  // a forced value outside 0..2 turns the minimap off.
  static std::int32_t ModeOf(std::int32_t option, std::int32_t forced);
  static TMinimapLayout Place(const TMinimapPlacement& placement);
  // The quad's corners as a strip: the unturned top left, top right, bottom left, bottom right,
  // the texture laid on it turned by 180 degrees.
  static void QuadVertices(const TMinimapLayout& layout, TMinimapVertex (&out)[4]);
  // The camera's arrow as a strip, its tip (vertex 1) at the camera target (in tiles).
  static void ArrowVertices(const TMinimapLayout& layout, const TMinimapPlacement& placement,
                            const float (&target)[2], TMinimapVertex (&out)[4]);
  // A screen point on the minimap becomes the tile under it (true); elsewhere nothing changes.
  static bool ScreenToTile(const TMinimapLayout& layout, std::int32_t& x, std::int32_t& y);
  // What the picture of the battle is made of, seen by its viewing side.
  static TMinimapScene ReadScene(CBattleDisplay& battle, std::uint8_t flash);
  TMinimapScene ReadScene(CBattleDisplay& battle) const;

  // The picture is made again at the next frame (a battle being set up).
  void MarkDirty() { mDirty = true; }
  // The units' flash: a countdown lowered once a battle tick.
  void SetFlash(std::uint8_t ticks) { mFlash = ticks; }
  std::uint8_t GetFlash() const { return mFlash; }
  void OnBattleTick() {
    if (mFlash != 0) --mFlash;
  }

  // One frame: the picture made again when something changed, then the quad and the arrow
  // drawn; `hidden` (the interface hidden or the map covered), the force selection or the
  // mode "off" draw nothing and leave no minimap under the pointer.
  void Draw(CBattleDisplay& battle, std::int32_t screenWidth, std::int32_t screenHeight, bool hidden);
  bool ScreenToTile(std::int32_t& x, std::int32_t& y) const { return ScreenToTile(mLayout, x, y); }
  const TMinimapLayout& Layout() const { return mLayout; }
  const CMinimapTexels& Texels() const { return mTexels; }
  // Times the picture was made, and the texture it goes to (null before a device drew it).
  std::uint32_t RebuildCount() const { return mRebuilds; }
  const CMTexture* Texture() const { return mTexture; }

 private:
  bool NeedsRebuild(CBattleDisplay& battle, CMDevice* device);
  void Upload(CMDevice& device);
  void DrawStrips(CMDevice& device, const TMinimapPlacement& placement, const float (&target)[2]);
  void ReleaseTexture();

  CMinimapTexels mTexels;
  TMinimapLayout mLayout;
  CMTexture* mTexture = nullptr;
  CMDevice* mTextureDevice = nullptr;
  bool mDirty = true;
  std::uint8_t mFlash = 0;
  std::uint32_t mSightPasses = 0;      // the battle's count when the picture was made
  std::uint32_t mMarkerKey = 0;        // the markers the picture shows
  std::uint32_t mRebuilds = 0;
};
