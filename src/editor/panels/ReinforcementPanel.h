#pragma once
// The reinforcement tool's panel "ScenEdReinf": which side's group is edited, the turn it
// arrives, whether the camera follows it, its announcement, and the export of the group as
// a script fragment. Units join a group by clicks on the map, which read the group edited.
#include "editor/panels/EditorPanelContext.h"

#include <cstdint>

struct CUIEvent;
class CUIObject;
struct ReinforcementEntry;

class CReinforcementPanel {
 public:
  explicit CReinforcementPanel(TEditorPanelContext& context) : mContext(context) {}

  // Shows the panel with the group's values.
  void Refresh();
  // A control of the panel: true when it was one of the panel's (the message box's other
  // events pass on).
  bool OnCommand(const CUIEvent& event, CUIObject& control);
  // Exports the group edited to the first free "REINFORCEMENTS<n>.BSF" of the user folder and
  // tells the player how it went ("HelpPopup"); true when the file was written.
  bool Export();

  std::int32_t GetGroup() const { return mGroup; }
  bool IsAdvanced() const { return mAdvanced != 0; }

 private:
  // The using side's group being edited; null without a map.
  ReinforcementEntry* Group();
  void ShowExportMessage(const char* tag, const char* path);
  void StoreMessage(CUIObject& box);

  TEditorPanelContext& mContext;
  std::uint8_t mGroup = 0;
  std::uint8_t mAdvanced = 0;
};
