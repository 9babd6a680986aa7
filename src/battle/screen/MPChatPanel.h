#pragma once
// CMPChatPanel: the play-by-mail chat "MPCHAT": the lines that go with a turn, read and written.
#include "battle/state/BattleScreenPart.h"
#include "battle/turns/TurnFileSections.h"

#include <string>
#include <vector>

class CMPChatPanel : public CBattleScreenPart {
 public:
  using CBattleScreenPart::CBattleScreenPart;

  // battle/screen/MPChatPanel.cpp.
  void ShowChatPanel(bool sendMode);
  void UpdateChatPanel();
  void OnChatOK();
  std::vector<std::u16string> ChatRows();
  void AddChatMessage(TChatMessage message);
};
