#pragma once
// The battle UI seam: the screens and objects the battle shows and hides by name, questions
// whose answers come back later, errors and the loading screen; and what scripts draw on the
// screen while a screen or a battle button is drawn, the areas they claim for the UI, the UI
// object being drawn, the list box that takes their log lines, and textured quads they lay on
// map tiles.
#include "kernel/maths/KernelRect.h"

#include <cstdint>

// Receives the answer of a confirmation: 1 for OK.
using BattleConfirmCallback = void (*)(std::int32_t answer);

class CBattleUI {
 public:
  virtual ~CBattleUI() = default;
  // Unknown names do nothing.
  virtual void ShowScreen(const char* name) = 0;
  virtual void HideScreen(const char* name) = 0;
  virtual void ShowObject(const char* name, bool visible, bool recurse) = 0;
  // Suspends (non-zero) or resumes a shown screen: a suspended one is updated but neither
  // drawn nor reached by the mouse.
  virtual void SetScreenStateFlag(const char* name, std::uint8_t value) = 0;
  virtual void SetObjectText(const char* name, const char16_t* text) = 0;
  virtual void ShowConfirm(const char16_t* text, BattleConfirmCallback callback) = 0;
  virtual void ShowError(const char16_t* text) = 0;
  virtual void ShowLoading() = 0;
  // The scenario's briefing: 0 as the battle starts, 1 over the force selection.
  virtual void ShowBriefing(std::int32_t /*mode*/) {}
  // Whether the named screen is on the stack; closes every screen from the level up.
  virtual bool IsScreenShown(const char* /*name*/) { return false; }
  virtual void CloseScreensFrom(std::int32_t /*level*/) {}

  // Script drawing, in back-buffer pixels.
  virtual void GetScreenSize(std::int32_t& width, std::int32_t& height) = 0;
  // The rectangle a text takes laid out in the font with the text flags (ui/seams/UIRenderer.h)
  // into `box`.
  virtual KernelRect MeasureText(const char16_t* text, std::int32_t font, const KernelRect& box, std::uint32_t flags) = 0;
  // Draws the text into the rectangle; a shadow colour other than 0 is drawn under it first.
  virtual void DrawText(const char16_t* text, const KernelRect& rect, std::uint32_t flags, std::int32_t font,
                        std::uint32_t colour, std::uint32_t shadowColour, float scale) = 0;
  // A UI texture by folder and name, the campaign's copy first; 0 when there is none.
  virtual std::uint32_t FindTexture(const char* folder, const char* name) = 0;
  // A textured quad (texture 0: the colour alone), u and v from the left and top edges.
  virtual void DrawQuad(std::uint32_t texture, const KernelRect& rect, float u0, float v0, float u1, float v1,
                        std::uint32_t colour) = 0;
  // Grows the area to draw again by a rectangle in 1024 x 768 units.
  virtual void ExtendDirtyRect(const KernelRect& area) = 0;
  // An area of the screen in 1024 x 768 units that belongs to the UI, not the map, with a
  // tooltip (null for none) and an id for the UI.
  virtual void AddTooltipRegion(const KernelRect& area, const char16_t* tooltip, std::uint8_t id) = 0;
  // The UI object being drawn, when there is one: its tooltip text (column 0), and for an
  // image object its texture (folder and file name) and colour.
  virtual void SetDrawnObjectTooltip(const char16_t* text) = 0;
  virtual void SetDrawnObjectTexture(const char* folder, const char* name, std::uint32_t colour) = 0;
  // Appends a row to the list box of that name and scrolls to it; nothing when there is none.
  virtual void AddLogLine(const char* listName, const char* text) = 0;
  // A textured quad laid over map tile (x, y), following its corner heights.
  virtual void AddTileQuad(std::uint32_t texture, std::int32_t x, std::int32_t y, std::int32_t mode, float u0, float v0,
                           float u1, float v1, std::uint32_t colour) = 0;
};
