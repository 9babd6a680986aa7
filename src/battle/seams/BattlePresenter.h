#pragma once
// The battle presenter seam: everything the battle screen shows. The presenter watches the
// battle and draws it; it never decides anything, and how long a shown step lasts is fixed by
// the battle, not by the drawing.
//
// Units are named by id (side * 1000 + index). A unit's visual (its model and pictures) is made
// when the unit joins the battle and freed when it leaves or its slot is reused; the battle
// tells the presenter which squad texture the unit's men wear and which running effect follows
// which man.
#include "battle/seams/AchievementSlot.h"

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

// The buttons of the battle screen a battle being set up has made, all hidden at first: hint
// buttons stacked 48 units apart, a help text in "SmoothFont", the order buttons that show
// the offered order choices (choice i on button BATTLE_ORDER_BUTTON_ID + i), and the bonus
// card grid, each order and bonus button with the battle's button callback.
inline constexpr std::uint32_t BATTLE_HINT_BUTTON_ID = 0x0BE00000u;
inline constexpr std::uint32_t BATTLE_HINT_BUTTONS = 8;
inline constexpr std::uint32_t BATTLE_HELP_TEXT_ID = 0x0BE00008u;
inline constexpr std::uint32_t BATTLE_ORDER_BUTTON_ID = 0x00BA0001u;
inline constexpr std::uint32_t BATTLE_ORDER_BUTTONS = 16;
inline constexpr std::uint32_t BATTLE_BONUS_BUTTON_ID = 0x00BB0001u;
inline constexpr std::uint32_t BATTLE_MAX_BONUS_BUTTONS = 16;
// The UI object that holds the order and bonus buttons, so that they are drawn over it: the
// battle's bar along the bottom (the battle screen holds them when it is missing).
inline constexpr const char* BATTLE_BUTTON_HOLDER = "Battlecommon";
inline constexpr std::int32_t BATTLE_BUTTON_SPACING = 48;

// What the battle decides of the presentation of a battle being set up.
struct TBattlePresentationSetup {
  // The bonus card grid, columns x rows buttons (never more than BATTLE_MAX_BONUS_BUTTONS).
  std::int32_t bonusColumns = 0;
  std::int32_t bonusRows = 0;
  // The particle effects file (the campaign's copy when it has one).
  const char* effectsFile = "";
  // The battle is set up in the scenario editor.
  bool editor = false;
};

class CBattlePresenter {
 public:
  virtual ~CBattlePresenter() = default;
  // The battle screen's drawing of one frame.
  virtual void Render(float value) = 0;
  // Whether a player watches what is drawn (a window's presentation), so that a received turn
  // is paced for watching; a runner's or a test's presentation is not watched.
  virtual bool IsWatched() const { return false; }
  // After each battle tick, before the hot keys: the presentation's own per-tick counters
  // (selection flash, minimap flash, weather). Whatever it changes is not battle state.
  virtual void OnBattleTick() = 0;
  virtual void StartSpotAnimation(const TSpotAnimation& animation) = 0;
  // Plays the named effect on man `man` of the unit (side * 1000 + index).
  virtual void PlayManEffect(std::int32_t unitId, std::uint32_t man, const char* effect) = 0;
  // Man `man` of the unit fired again: his fire line shows for its ticks from now on, even when
  // he fired at the same point as before.
  virtual void RestartManTracer(std::int32_t unitId, std::uint32_t man) = 0;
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
  // A battle being set up: the screen's buttons (above), weather, meshes and effect slots;
  // then, once its map exists, the map's textures, water, decals, index buffers, chat box and
  // scenario list.
  virtual void PrepareBattle(const TBattlePresentationSetup& setup) = 0;
  virtual void PrepareMap() = 0;
  // Removes the effect markers of that id.
  virtual void HideEffectMarker(std::int32_t id) = 0;
  // The unit's squad texture is chosen again (its team decides it in co-operative play).
  virtual void RefreshUnitTexture(std::int32_t unitId) = 0;
  // Every order button is hidden and the order-button bar emptied.
  virtual void ClearOrderButtons() = 0;
  // The force screen's achievement stars: the scenario's achievements in order (at most five),
  // those the player has met shown done.
  virtual void ShowForceStars(const TAchievementSlot* slots, std::uint32_t count) = 0;
  // The scenario-selection list filled with the campaign's scenarios (and the new-scenario row).
  virtual void FillScenarioList() = 0;
};
