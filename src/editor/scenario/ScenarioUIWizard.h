#pragma once
// The editor's scenario UI wizard "ScenEdUIWizard": the scenario's title and up to five
// description lines, exported as the scenario's title screen (a UI file in the campaign's
// "DATA/UI") with its texts written to the campaign's string table.
#include "editor/panels/EditorPanelContext.h"
#include "editor/scenario/ScenarioUIFile.h"

#include <cstdint>
#include <string>

struct CUIEvent;
class CUIObject;
struct TUIDefaults;

// Where the title screen's boxes stand: the UI defaults' scenario title and description places.
TScenarioUILayout ScenarioUILayout(const TUIDefaults& defaults);

class CScenarioUIWizard {
 public:
  explicit CScenarioUIWizard(TEditorPanelContext& context);
  ~CScenarioUIWizard();

  // Shows the wizard filled from the string store, unless it is shown already.
  void Refresh();
  // Fills the boxes from the string store.
  void Fill();
  // A control of the wizard: true when it was one of the wizard's.
  bool OnCommand(const CUIEvent& event, CUIObject& control);
  // Writes the title screen and its texts; false when the UI file was not written (the
  // wizard then stays dirty).
  bool Export();
  // "<campaign>/DATA/UI/SCENUI_<NAME>.TXT"; empty when the scenario's name may not become a
  // file name.
  std::string ExportPath() const;

  bool IsDirty() const { return mDirty != 0; }

 private:
  void Close();
  static void OnConfirmClose(std::int32_t answer);
  static void OnConfirmOverwrite(std::int32_t answer);

  TEditorPanelContext& mContext;
  std::uint8_t mDirty = 0;
};
