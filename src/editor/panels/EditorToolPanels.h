#pragma once
// The scenario editor's tool panels of reinforcements, text markers, lighting, the
// scenario UI wizard and the achievement dialog, with their state for one editing session. The main panel's owner makes
// one over the battle screen, calls RefreshForTool from its refresh and Attach once the
// panels' UI files are loaded; from then on the panels hear their controls' events, which
// rise from each control to its screen.
#include "battle/seams/EditorPanels.h"
#include "editor/achievements/AchievementEditor.h"
#include "editor/panels/EditorPanelContext.h"
#include "editor/panels/LightingPanel.h"
#include "editor/panels/ReinforcementPanel.h"
#include "editor/scenario/ScenarioUIWizard.h"
#include "editor/panels/TextMarkerPanel.h"

#include <cstdint>
#include <memory>

struct CUIEvent;

class CEditorToolPanels {
 public:
  explicit CEditorToolPanels(TEditorPanelContext context);
  ~CEditorToolPanels();
  CEditorToolPanels(const CEditorToolPanels&) = delete;
  CEditorToolPanels& operator=(const CEditorToolPanels&) = delete;

  // The main panel's refresh for the tool: the text marker panel (with its lists) for the
  // text marker tool, the reinforcement panel for the reinforcement tool; for every other
  // tool a marker being placed takes its place and both panels are hidden.
  void RefreshForTool(std::int32_t tool);
  // The panels' screens hear their controls; the lighting panel and the wizard fill
  // themselves when shown. One set of panels is attached at a time.
  void Attach();
  // The lighting panel opened: the battle's lighting list made again, the panel filled.
  void OpenLighting();
  // The scenario's title in its popup.
  void ShowScenarioName();

  CReinforcementPanel& Reinforcements() { return mReinforcements; }
  const CReinforcementPanel& Reinforcements() const { return mReinforcements; }
  CTextMarkerPanel& TextMarkers() { return mTextMarkers; }
  CLightingPanel& Lighting() { return mLighting; }
  CScenarioUIWizard& UIWizard() { return mWizard; }
  CAchievementEditor& Achievements() { return mAchievements; }

 private:
  // The handler on a panel's screen: the attached panels' `Panel` hears the event.
  template <auto Panel>
  static bool OnPanelEvent(const CUIEvent* event);
  class CShownHooks;
  // The screens hear no more of these panels.
  void Detach();

  TEditorPanelContext mContext;
  CReinforcementPanel mReinforcements;
  CTextMarkerPanel mTextMarkers;
  CLightingPanel mLighting;
  CScenarioUIWizard mWizard;
  CAchievementEditor mAchievements;
  std::unique_ptr<CShownHooks> mLightingHooks;
  std::unique_ptr<CShownHooks> mWizardHooks;
  std::unique_ptr<CShownHooks> mAchievementHooks;
};
