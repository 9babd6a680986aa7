#pragma once
// The scenario editor's panels over one battle screen: the battle screen hands them its
// editor controls through its panel seam, and they show the editor's state and the map. The
// tool panels (reinforcements, text markers, lighting, the UI wizard) hear their own screens
// once the editor is entered, when the UI files are loaded.
#include "battle/seams/EditorPanels.h"
#include "editor/achievements/AchievementScript.h"
#include "editor/panels/EditorMainPanel.h"
#include "editor/panels/EditorPanelState.h"
#include "editor/panels/EditorSidePanels.h"
#include "editor/panels/EditorToolPanels.h"

#include <memory>
#include <string>

class CBattleDisplay;
class CGame;
class CUIManager;
class IShellGame;
struct TShellGameStart;

class CScenarioEditor final : public CEditorPanels {
 public:
  CScenarioEditor(CBattleDisplay& battle, CUIManager& ui);

  void RefreshMainPanel() override;
  void RefreshPoints() override;
  bool OnCommand(const CUIEvent& event, CUIObject& control) override;
  std::int32_t ReinforcementGroup() const override;
  bool MoveTextMarker(const float (&position)[3], bool drop) override;
  std::int32_t TeamPanel() const override { return mState.sidePanelShown; }
  std::int32_t CurrentTeam() const override;
  CClipboard* Clipboard() override;
  void ShowCopyPanel(bool shown) override;
  void CopyChosenRectangle() override;
  void OpenClipboardFiles() override;

  CEditorSidePanels& SidePanels() { return mSide; }
  TEditorPanelState& State() { return mState; }
  CEditorToolPanels& ToolPanels() { return mTools; }
  CAchievementScript& AchievementScript() { return mAchievementScript; }
  // The editor's save: the scenario being edited as the map file `mapPath` (ScenarioSave.h).
  bool SaveScenario(const char* mapPath) override;
  // Asks, as the achievement editor opens, whether the scenario's hand-edited achievement
  // script may be overwritten by the next saves (AchievementScript.h).
  void ConfirmAchievementOverwrite();
  // A battle is set up (for editing with its scenario file, else null): the generated
  // achievements start again.
  void ResetAutoAchievements(const char* scenarioPath);

 private:
  CBattleDisplay& mBattle;
  TEditorPanelState mState;
  CEditorMainPanel mMain;
  CEditorSidePanels mSide;
  CEditorToolPanels mTools;
  CAchievementScript mAchievementScript;
  // Whether the tool panels were attached since the editor was last entered.
  bool mEntered = false;
  // Whether the name popup was shown since the editor was last entered, and the name it shows.
  bool mNameShown = false;
  std::string mShownName;
};

// The editor joins the game: its battle screen gets the panels, its clipboard is the editor's,
// and a campaign chosen for editing opens its new, empty scenario in the editor. The panels
// live as long as the game.
void InstallScenarioEditor(CGame& game);
// The same joining for an editor the caller holds, and its undoing, before the editor goes.
void AttachScenarioEditor(CGame& game, CScenarioEditor& editor);
void DetachScenarioEditor(CGame& game);
// The game object, with the editor installed: what the program starts.
std::unique_ptr<IShellGame> CreateGameWithEditor(const TShellGameStart& start);
