#pragma once
// What the editor's tool panels work on: the battle screen in editor mode (its map, units,
// text markers and editor state), the UI manager that holds the panels' screens, and the
// main panel's refreshes, which belong to the main panel's owner.
#include <functional>

class CBattleDisplay;
class CUIManager;

struct TEditorPanelContext {
  CBattleDisplay& battle;
  CUIManager& ui;
  // The whole main panel: its lists, labels and points (after a tool change).
  std::function<void()> refreshMainPanel;
  // The points panel alone (after the editor's side changed).
  std::function<void()> refreshPoints;
};
