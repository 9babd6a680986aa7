#pragma once
// The scenario editor's panels over one battle screen: the battle screen hands them its
// editor controls through its panel seam, and they show the editor's state and the map.
#include "battle/seams/EditorPanels.h"
#include "editor/EditorMainPanel.h"
#include "editor/EditorPanelState.h"
#include "editor/EditorSidePanels.h"

#include <memory>

class CBattleDisplay;
class CGame;
class IShellGame;
struct TShellGameStart;

class CScenarioEditor final : public CEditorPanels {
 public:
  explicit CScenarioEditor(CBattleDisplay& battle);

  void RefreshMainPanel() override;
  void RefreshPoints() override;
  bool OnCommand(const CUIEvent& event, CUIObject& control) override;

  CEditorMainPanel& MainPanel() { return mMain; }
  CEditorSidePanels& SidePanels() { return mSide; }
  TEditorPanelState& State() { return mState; }

 private:
  CBattleDisplay& mBattle;
  TEditorPanelState mState;
  CEditorMainPanel mMain;
  CEditorSidePanels mSide;
};

// The editor joins the game: its battle screen gets the panels, its clipboard is the editor's,
// and a campaign chosen for editing opens its new, empty scenario in the editor. The panels
// live as long as the game.
void InstallScenarioEditor(CGame& game);
// The game object, with the editor installed: what the program starts.
std::unique_ptr<IShellGame> CreateGameWithEditor(const TShellGameStart& start);
