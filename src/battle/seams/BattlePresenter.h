#pragma once
// The battle presenter seam: everything the battle screen shows. The presenter watches the
// battle and draws it; it never decides anything, and how long a shown step lasts is fixed by
// the battle, not by the drawing.
//
// Units are named by id (side * 1000 + index). A unit's visual (its model and pictures) is made
// when the unit joins the battle and freed when it leaves or its slot is reused; the battle
// tells the presenter which squad texture the unit's men wear and which running effect follows
// which man.
#include <cstdint>

// A spot animation to show: an animation file played at a map point.
struct TSpotAnimation {
  float x = 0.0f;            // map point in tiles
  float y = 0.0f;
  const char* name = "";     // the animation file's name
  std::int32_t effect = -1;  // effect number, -1 none
  std::int32_t ticks = 0;    // how long the battle shows it
  std::uint32_t sequenceId = 0;
  std::int32_t showSide = -1;  // the side that may see it, -1 both
  std::int32_t facing = 0;     // degrees
  std::int32_t markerId = 0;   // an effect marker's id (negative loops it), 0 for a visual step
  std::uint32_t minimapColour = 0;  // an effect marker shown on the minimap in this colour, 0 not
};

// One textured quad of the UI, in screen pixels, with its texture square.
struct TTexturedQuad {
  std::uint32_t texture = 0;
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
  std::uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
};

class CBattlePresenter {
 public:
  virtual ~CBattlePresenter() = default;
  // The battle screen's drawing of one frame.
  virtual void Render(float value) = 0;
  virtual void StartSpotAnimation(const TSpotAnimation& animation) = 0;
  // Plays the named effect on man `man` of the unit (side * 1000 + index).
  virtual void PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) = 0;
  // The unit icon sheets: 0 and 1 of the two sides, 2 of the co-operative partner; 0 when a
  // sheet is missing. They follow the sides' ids: a changed id asks for them again.
  virtual std::uint32_t GetUnitIconSheet(std::int32_t sheet) = 0;
  virtual void RefreshUnitIconSheets() = 0;

  // A unit's model and pictures, made from its squad template, and their release.
  virtual void CreateUnitVisual(std::int32_t unitId, std::uint32_t squadTemplate) = 0;
  virtual void FreeUnitVisual(std::int32_t unitId) = 0;
  // The squad texture every man of the unit wears (0: the template's own).
  virtual void SetUnitTexture(std::int32_t unitId, std::uint32_t texture) = 0;
  // The running effect `instance` follows man `man` of the unit from now on.
  virtual void AttachManEffect(std::int32_t instance, std::int32_t unitId, std::uint32_t man) = 0;
  // A textured quad through the UI's drawing (the editor's tile thumbnails).
  virtual void DrawTexturedQuad(const TTexturedQuad& quad) = 0;
  // A battle being set up: the screen's buttons, weather, meshes (a required one missing is a
  // fatal report) and effect slots; then, once its map exists, the map's textures, water,
  // decals, index buffers, side icons and scenario list.
  virtual void PrepareBattle() = 0;
  virtual void PrepareMap() = 0;
  // Removes the effect markers of that id.
  virtual void HideEffectMarker(std::int32_t id) = 0;
  // The unit's squad texture is chosen again (its team decides it in co-operative play).
  virtual void RefreshUnitTexture(std::int32_t unitId) = 0;
};
