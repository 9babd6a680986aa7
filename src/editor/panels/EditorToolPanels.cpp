/*
 * Connects the five tool panels to their screens for one editing session. Attach puts a plain
 * function on each screen that exists; as such a function carries no object, it reaches the panels
 * through gAttached and the member named by its template argument. The lighting, wizard and
 * achievement screens also get hooks that fill them when shown, while RefreshForTool drives the
 * other two.
 */
#include "editor/panels/EditorToolPanels.h"

#include "battle/BattleDisplay.h"
#include "editor/panels/ScenarioNamePopup.h"
#include "ui/seams/UIHooks.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <memory>
#include <utility>

namespace {

// The attached panels: the screens' handlers are plain functions.
CEditorToolPanels* gAttached = nullptr;

// An event names its control only by id. Null comes back when the event, the manager or the object
// is missing, and OnPanelEvent then reports the event as not handled.
CUIObject* Sender(const CUIEvent* event) {
  CUIManager* ui = GetUIManager();
  return ui && event ? ui->FindObjectById(UIObjectId{event->ID}) : nullptr;
}

constexpr const char* kReinforcementScreen = "ScenEdReinf";
constexpr const char* kTextMarkerScreen = "ScenEdText";
constexpr const char* kLightingScreen = "ScenEdLighting";
constexpr const char* kWizardScreen = "ScenEdUIWizard";
constexpr const char* kAchievementScreen = "ScenEdAch";

}  // namespace

// A panel that fills itself when its screen is shown, however it was opened.
class CEditorToolPanels::CShownHooks : public CUIHooks {
 public:
  explicit CShownHooks(std::function<void()> shown) : mShown(std::move(shown)) {}
  void OnScreenShown(int32_t) override { mShown(); }

 private:
  std::function<void()> mShown;
};

// The lighting panel keeps a reference to mContext, so mContext must stay declared before the
// panels and outlive them.
CEditorToolPanels::CEditorToolPanels(TEditorPanelContext context)
    : mContext(std::move(context)),
      mReinforcements(mContext),
      mTextMarkers(mContext),
      mLighting(mContext),
      mWizard(mContext),
      mAchievements(mContext) {}

CEditorToolPanels::~CEditorToolPanels() { Detach(); }

// Does nothing unless this set is the attached one, so destroying an older set leaves its
// successor's hooks in place. The event handlers stay on the screens but do nothing while
// gAttached is null.
void CEditorToolPanels::Detach() {
  if (gAttached != this) return;
  gAttached = nullptr;
  mContext.ui.SetScreenHooks(kLightingScreen, nullptr);
  mContext.ui.SetScreenHooks(kWizardScreen, nullptr);
  mContext.ui.SetScreenHooks(kAchievementScreen, nullptr);
}

void CEditorToolPanels::RefreshForTool(std::int32_t tool) {
  if (tool == EDITOR_TOOL_TEXT_MARKERS) {
    mTextMarkers.Refresh(true);
  } else {
    mTextMarkers.EndMove();
    mContext.ui.HideScreen(kTextMarkerScreen);
  }
  if (tool == EDITOR_TOOL_REINFORCEMENTS) {
    mReinforcements.Refresh();
  } else {
    mContext.ui.HideScreen(kReinforcementScreen);
  }
}

void CEditorToolPanels::Attach() {
  // The old set must detach before gAttached changes, because its Detach checks that it is still
  // the attached one.
  if (gAttached && gAttached != this) gAttached->Detach();
  gAttached = this;
  const std::pair<const char*, UIEventHandler> screens[] = {
      {kReinforcementScreen, &OnPanelEvent<&CEditorToolPanels::mReinforcements>},
      {kTextMarkerScreen, &OnPanelEvent<&CEditorToolPanels::mTextMarkers>},
      {kLightingScreen, &OnPanelEvent<&CEditorToolPanels::mLighting>},
      {kWizardScreen, &OnPanelEvent<&CEditorToolPanels::mWizard>},
      {kAchievementScreen, &OnPanelEvent<&CEditorToolPanels::mAchievements>}};
  for (const auto& [name, handler] : screens) {
    CUIObject* root = mContext.ui.FindObject(name);
    // Attach may run again on the same screens; the check keeps a handler from being added twice
    // and hearing each event twice.
    if (root && !root->HasEventHandler(handler)) root->AddEventHandler(handler);
  }
  if (!mLightingHooks) mLightingHooks = std::make_unique<CShownHooks>([this] { OpenLighting(); });
  if (!mWizardHooks) mWizardHooks = std::make_unique<CShownHooks>([this] { mWizard.Fill(); });
  mContext.ui.SetScreenHooks(kLightingScreen, mLightingHooks.get());
  mContext.ui.SetScreenHooks(kWizardScreen, mWizardHooks.get());
  if (!mAchievementHooks) mAchievementHooks = std::make_unique<CShownHooks>([this] { mAchievements.Refresh(); });
  mContext.ui.SetScreenHooks(kAchievementScreen, mAchievementHooks.get());
}

void CEditorToolPanels::OpenLighting() {
  // The list comes first because Refresh looks up the names of the chosen sets in it.
  mContext.battle.BuildLightingList();
  mLighting.Refresh();
}

void CEditorToolPanels::ShowScenarioName() { ShowScenarioNamePopup(mContext.ui, mContext.battle.GetScenarioName()); }

template <auto Panel>
bool CEditorToolPanels::OnPanelEvent(const CUIEvent* event) {
  CUIObject* control = Sender(event);
  return gAttached && control && (gAttached->*Panel).OnCommand(*event, *control);
}
