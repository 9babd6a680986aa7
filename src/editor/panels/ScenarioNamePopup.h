#pragma once
// The small popup "ScenarioNamePop" that shows the title of the scenario being edited.
#include "kernel/text/KernelString.h"

#include <string>

class CUIManager;

// The scenario's title: its "IDS_SCENARIO_<name>" text; for a scenario named "MISSION<n>"
// without one, the campaign mission's "IDS_SCENARIO_DESC_SCENARIO<n>_a" when the store has
// it; else the name itself.
CKString ScenarioNameTitle(const std::string& name);
// Puts the title into the popup (when it is a text object) and shows its screen.
void ShowScenarioNamePopup(CUIManager& ui, const std::string& name);
