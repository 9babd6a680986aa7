// The play-by-mail chat "MPCHAT": the messages the two players wrote in this battle, one row
// "name: text" each in "MPChatList", and the edit box "MPCHATBOX" for a new one when the panel
// opens in send mode (a finished turn, before it goes). The messages travel with the turn.
//
// Names and texts come from the other player: they are shown as written, never as a format or
// markup, and every control character but the line feed is dropped.
#include "battle/screen/MPChatPanel.h"

#include "battle/BattleDisplay.h"

#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "data/StringStore.h"
#include "kernel/text/KernelWideText.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kScreen = "MPCHAT";
constexpr const char* kList = "MPChatList";
constexpr const char* kEditBox = "MPCHATBOX";
constexpr const char* kInstruction = "MPchat_instructionText";

const char16_t* Text(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

template <class T>
T* FindWidget(const char* name) {
  CUIManager* manager = GetUIManager();
  return manager ? dynamic_cast<T*>(manager->FindObject(name)) : nullptr;
}

std::u16string Shown(const char16_t* text) {
  std::u16string shown = text ? text : u"";
  shown.resize(KernelWStripControls(shown.data()));
  return shown;
}

// A message's row: the writer's name from the lobby (slot 0 the first player, 1 the second,
// none for any other), ": ", the text.
std::u16string ChatRow(CBattleLobby& lobby, const TChatMessage& message) {
  const char* name = message.side == 0 || message.side == 1 ? lobby.GetPlayerName(message.side) : "";
  const CKString wideName(name ? name : "");
  return Shown(wideName.GetText()) + u": " + Shown(message.text.GetText());
}

}  // namespace

// the battle's messages as "name: text" rows, and in send mode the line that goes with the turn.
void CMPChatPanel::ShowChatPanel(bool sendMode) {
  const char* instruction = "IDS_MPCHAT_SHOW";
  if (mState.mChatInstructionShown)
    instruction = mBattle.Game().GetGameMode() == GAME_MODE_COOP ? "IDS_COOP_CHAT_INSTRUCTION" : "IDS_MPCHAT_INSTRUCTION";
  mBattle.UI().SetObjectText(kInstruction, Text(instruction));
  if (!mState.mChatSendMode) mState.mChatSendMode = sendMode ? 1 : 0;

  CUIListBox* list = FindWidget<CUIListBox>(kList);
  CUIEditBox* box = FindWidget<CUIEditBox>(kEditBox);
  if (list && box) {
    list->mLiteralRows = true;
    list->mShowSelection = false;
    list->Clear();
    for (const std::u16string& row : ChatRows()) list->AddItem(row.c_str(), 0, 0, TUITexture{}, nullptr);
    // The newest message in view: the last row first, then as far back as fills the list.
    list->SetFirstRow(list->GetItemCount() - 1);
    box->SetText(u"");
    box->SetVisible(sendMode, false);
    if (sendMode) GetUIManager()->SetFocus(box);
  }
  if (sendMode || !mState.mChatMessages.empty()) mBattle.UI().ShowScreen(kScreen);
}

// The chat list's rows, one a message: "name: text" as shown.
std::vector<std::u16string> CMPChatPanel::ChatRows() {
  std::vector<std::u16string> rows;
  for (const TChatMessage& message : mState.mChatMessages) rows.push_back(ChatRow(mBattle.Lobby(), message));
  return rows;
}

// Once per battle update: in a game by mail the panel is first shown, once, when no screen moves.
void CMPChatPanel::UpdateChatPanel() {
  const std::int32_t mode = mBattle.Game().GetGameMode();
  if (mState.mChatInstructionShown || (mode != GAME_MODE_VERSUS && mode != GAME_MODE_COOP)) return;
  CUIManager* manager = GetUIManager();
  if (manager && manager->IsTransitionRunning()) return;
  // The other player's turn plays first, with the map in view; the messages come after it.
  if (mState.mReplayPosition != -1) return;
  ShowChatPanel(false);
  mState.mChatInstructionShown = 1;
}

// "MPChatOK": a typed text becomes the local player's message; in send mode the turn goes.
void CMPChatPanel::OnChatOK() {
  CUIEditBox* box = FindWidget<CUIEditBox>(kEditBox);
  if (box && !box->GetTextRef().IsEmpty()) {
    TChatMessage message;
    message.side = mBattle.Lobby().GetLocalSide();
    message.text = Shown(box->GetTextRef().GetText()).c_str();
    AddChatMessage(std::move(message));
  }
  mBattle.UI().HideScreen(kScreen);
  // A force step hands the move on with its purchase: it is never a message alone. Nor is the
  // last turn of a battle that ended: it goes whole, with the state it began in, so that the
  // other player checks and replays it as any turn and the server counts it as one.
  if (mState.mChatSendMode)
    mBattle.TurnFiles().SendTurnFile(mState.mForcePhase == 0 && mState.mWinner == NO_WINNER);
}

// A chat line that goes with the turn, as the panel's OK adds one.
void CMPChatPanel::AddChatMessage(TChatMessage message) { mState.mChatMessages.push_back(std::move(message)); }
