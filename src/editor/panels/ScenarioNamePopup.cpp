/*
 * Picks a readable title for a scenario by trying string-store tags in turn, and puts it into a
 * popup's text before that popup's screen is shown.
 */
#include "editor/panels/ScenarioNamePopup.h"

#include "data/StringStore.h"
#include "editor/scenario/ScenarioUIFile.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIText.h"

#include <cstdio>

CKString ScenarioNameTitle(const std::string& name) {
  if (!gStringStore) return CKString(name.c_str());
  const std::string title = ScenarioTitleTag(name);
  if (gStringStore->HasString(title.c_str())) return CKString(gStringStore->GetString(title.c_str()));
  char upper[64];
  std::snprintf(upper, sizeof upper, "%s", name.c_str());
  KernelStrUpr(upper);
  int number = 0;
  // sscanf matches the literal letters by case, hence the upper-casing above: "Mission07" becomes
  // "MISSION07", gives 7 and looks up "IDS_SCENARIO_DESC_SCENARIO7_a".
  if (std::sscanf(upper, "MISSION%d", &number) == 1) {
    const std::string mission = KernelFormat("IDS_SCENARIO_DESC_SCENARIO%d_a", number);
    if (gStringStore->HasString(mission.c_str())) return CKString(gStringStore->GetString(mission.c_str()));
  }
  return CKString(name.c_str());
}

void ShowScenarioNamePopup(CUIManager& ui, const std::string& name) {
  auto* popup = dynamic_cast<CUIText*>(ui.FindObject("ScenarioNamePop"));
  if (popup) popup->SetText(ScenarioNameTitle(name).GetText());
  ui.ShowScreen("ScenarioNamePop");
}
