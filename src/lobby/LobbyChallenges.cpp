/*
 * Runs the lobby screens on which games are issued, accepted, cancelled, downloaded, claimed and
 * deleted. HandleControl gets the control that was used and picks the action by its name. A new
 * game comes from a catalogue record, found through the number stored in its list row, or in
 * skirmish mode from the shared setup; IssueChallenge gathers either into one TLobbyChallenge.
 * Accepting runs through callbacks (question, password if needed, request) and works on the copy
 * in mAccepting. While active, the object is also reachable as gSkirmishLobby.
 */
#include "lobby/LobbyChallenges.h"

#include "data/CampPackageManager.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "game/campaign/Campaign.h"
#include "game/Game.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyScenario.h"
#include "lobby/LobbyText.h"
#include "lobby/SkirmishDescription.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UISound.h"
#include "ui/widgets/UIListBox.h"

#include <json/value.h>

#include <cstdlib>
#include <cstring>

namespace {

std::u16string Text(const char* tag) {
  return gStringStore ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}

// 8-bit text of at most `limit` characters; characters above 255 become blanks.
std::string Narrow(const std::u16string& text, size_t limit) {
  std::string out;
  for (const char16_t c : text) {
    if (out.size() >= limit) break;
    // Each UTF-16 unit gives one byte, so a character stored as a surrogate pair becomes two
    // blanks.
    out += c < 256 ? static_cast<char>(c) : ' ';
  }
  return out;
}

// Text made of blanks and tabs alone gives an empty string, which IssueChallenge uses to detect a
// missing display name.
std::u16string Trimmed(const std::u16string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  return text.substr(first, last - first);
}

// Another player's text as it may be shown: line feeds stay, other control characters go.
std::u16string Shown(const std::u16string& text) {
  std::u16string out;
  for (const char16_t c : text)
    if (c == u'\n' || (c >= 32 && c != 127)) out += c;
  return out;
}

CUIManager* UI() { return GetUIManager(); }

// The type is checked before the cast, so a control of this name that is no list box gives null,
// just like a missing one.
CUIListBox* List(const char* name) {
  CUIManager* ui = UI();
  CUIObject* object = ui ? ui->FindObject(name) : nullptr;
  return object && object->GetTypeId() == UI_TYPE_LISTBOX ? static_cast<CUIListBox*>(object) : nullptr;
}

// A missing control reads as empty text; a caller that must tell the two apart has to look for the
// object itself.
std::u16string ObjectText(const char* name) {
  CUIManager* ui = UI();
  CUIObject* object = ui ? ui->FindObject(name) : nullptr;
  if (!object) return {};
  CKString text;
  object->GetText(text);
  return text.GetText();
}

void SetText(const char* name, const std::u16string& text) {
  if (CUIManager* ui = UI()) ui->SetObjectText(name, text.c_str());
}

void Enable(const char* name, bool enabled) {
  if (CUIManager* ui = UI()) ui->EnableObject(name, enabled, true);
}

void Show(const char* name, bool shown) {
  if (CUIManager* ui = UI()) ui->ShowObject(name, shown, true);
}

// Control names match without regard to case.
bool Is(const char* name, const char* other) { return KernelStricmp(name, other) == 0; }

bool IsPasswordCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

CLobbyChallenges::CLobbyChallenges(CLanLobby& lobby, CSkirmishInfo& setup) : mLobby(lobby), mSetup(setup) {}

CLobbyChallenges::~CLobbyChallenges() { Deactivate(); }

void CLobbyChallenges::Activate() {
  // A second call must not get past here: it would save this object as its own mPrevious, and
  // Deactivate would then leave gSkirmishLobby pointing at it.
  if (mActive) return;
  mPrevious = gSkirmishLobby;
  gSkirmishLobby = this;
  mActive = true;
}

void CLobbyChallenges::Deactivate() {
  if (!mActive) return;
  // The former lobby is put back only while this object is still the current one; if another has
  // been installed since, that one stays.
  if (gSkirmishLobby == this) gSkirmishLobby = mPrevious;
  mPrevious = nullptr;
  mActive = false;
}

// The pointer leads into a catalogue record, so it does not outlive the next refresh.
const TSkirmishCampaignRecord* CLobbyChallenges::FindSkirmishRecord(const char* entryText) {
  const TLobbyRecord* record = mCatalogue.Find(entryText, true);
  return record ? &record->campaign : nullptr;
}

// True means that the name is one handled here, not that its action succeeded: a challenge that
// could not be issued also returns true. A null control or an unknown name gives false.
bool CLobbyChallenges::HandleControl(CUIObject* control) {
  if (!control) return false;
  const char* name = control->GetName();
  if (Is(name, "MPNewGameList")) {
    const CUIListBox* list = List("MPNewGameList");
    UpdateNewGameButtons(list ? list->GetSelectedIndex() : -1);
  } else if (Is(name, "MPNewGamePWBox")) {
    CKString text;
    control->GetText(text);
    std::u16string password = text.GetText();
    // Looks at the last character and the total length, and takes off at most one character per
    // call.
    if (!password.empty() && (!IsPasswordCharacter(password.back()) || password.size() > LOBBY_PASSWORD_MAX)) {
      password.pop_back();
      control->SetText(password.c_str());
    }
  } else if (Is(name, "MPNewGameCoopButton")) {
    mCoop = !mCoop;
    if (mSkirmishMode) {
      // Campaigns are recorded under the kind of one mode (0 and 1, or 2 and 3), so a setup built
      // on one may have no record after the switch. It goes back to the core campaign, for which
      // AddSkirmishRecords makes a record in both modes.
      if (!mSetup.UsesCoreData()) {
        ShowHelp("IDS_MP_HELP_SKIRMISHSCENARIORESET");
        mSetup.ResetCampaignForLobby();
        mSetup.mCampaignKind = 0;
        if (CGame* game = GetGame()) game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, false);
      }
    }
    FillNewGameList();
  } else if (Is(name, "MPNewGameSkirmishButton")) {
    // The button is a toggle: in skirmish mode it drops the setup and returns to the scenario
    // list.
    if (mSkirmishMode) {
      mSetup.SetDefaults();
      mSkirmishMode = false;
      FillNewGameList();
    } else {
      if (CGame* game = GetGame()) game->SetCampaignPaths(SKIRMISH_CORE_CAMPAIGN, false);
      // Opening the setup does not yet enter skirmish mode; TakeSkirmishChoice does that, so a
      // setup without a choice leaves the scenario list as it was.
      mSetup.OpenScreen(true);
    }
  } else if (Is(name, "MPNewGameGoButton")) {
    // A skirmish of custom size needs a password: an empty box shows the error and ends here, with
    // nothing issued and the screen still open.
    if (mSkirmishMode && mSetup.mForceSizePreset == SKIRMISH_CUSTOM_SIZE) {
      CUIManager* ui = UI();
      if (!ui || !ui->FindObject("MPNewGamePWBox")) {
        KernelWarning("Missing MPNewGamePWBox password control.");
      } else if (ObjectText("MPNewGamePWBox").empty()) {
        ui->ShowError(Text("IDS_MP_CUSTOM_POINTS_WARN").c_str());
        return true;
      }
    }
    // The screen closes only on success, so after a refusal the player's entries are still there.
    if (IssueChallenge()) {
      if (CUIManager* ui = UI()) ui->HideScreen("MPNewGame");
    }
  } else if (Is(name, "MPNewGameDeleteButton")) {
    ConfirmDelete();
  } else if (Is(name, "MPNewGameExitButton")) {
    if (CUIManager* ui = UI()) ui->HideScreen("MPNewGame");
  } else if (Is(name, "LobbyIssuePlayButton")) {
    if (CUIManager* ui = UI()) ui->ShowScreen("MPNewGame");
  } else if (Is(name, "LobbyAcceptList")) {
    const CUIListBox* list = List("LobbyAcceptList");
    UpdateAcceptButtons(list ? list->GetSelectedIndex() : -1);
  } else if (Is(name, "LobbyAcceptPlayButton")) {
    ConfirmAccept();
  } else if (Is(name, "lobbyIssueCancelButton")) {
    CancelChallenge();
  } else if (Is(name, "LobbyMyGamesPlayButton")) {
    DownloadInstance();
  } else if (Is(name, "LobbyMyGamesClaimButton")) {
    KickPlayer();
  } else {
    return false;
  }
  return true;
}

// The catalogue has to be read before the list is filled, because the rows store positions in it.
// The choice between co-operative and versus play is kept.
void CLobbyChallenges::RefreshNewGameScreen() {
  SetText("MPNewGamePWBox", u"");
  SetText("MPNewGameComment", u"");
  mSkirmishMode = false;
  mCatalogue.Refresh();
  FillNewGameList();
}

void CLobbyChallenges::FillNewGameList() {
  // Resets the choice first: sides emptied, Go disabled, no row remembered. The skirmish branch
  // then enables Go and fills the sides itself, so this call has to stay ahead of it.
  UpdateNewGameButtons(-1);
  SetText("MPNewGameCoopText", Text(mCoop ? "IDS_MPNEWGAME_COOP_TEXT" : "IDS_MPNEWGAME_PVP_TEXT"));
  SetText("MPNewGameCoopButton", Text(mCoop ? "IDS_MPNEWGAME_COOP_TOGGLE" : "IDS_MPNEWGAME_PVP_TOGGLE"));
  CUIListBox* list = List("MPNewGameList");
  if (list) list->Clear();
  if (mSkirmishMode) {
    SetText("MPNewGameSkirmishButton", Text("IDS_MPNEWGAME_SKIRMISH_CANCEL"));
    Enable("MPNewGameGoButton", true);
    if (CUIListBox* sides = List("MPNewGameSideList")) {
      sides->Clear();
      const int first = mSetup.mSwapSides ? 1 : 0;
      for (int i = 0; i < 2; ++i) {
        // With swapped sides first is 1, and the rows become 1 ^ 0 = 1 and 1 ^ 1 = 0: side type 1
        // is listed on top. IssueChallenge sends the row position, not the side type.
        const std::string tag = KernelFormat("IDS_SIDETYPE%d", first ^ i);
        sides->AddItem(Text(tag.c_str()).c_str(), i, 0, TUITexture{}, nullptr);
      }
      sides->SetSelected(0);
    }
    SetText("MPNewGameDesc", DescribeScenario(mSetup, mCoop, SetupCampaign()));
    return;
  }
  SetText("MPNewGameSkirmishButton", Text("IDS_MPNEWGAME_SKIRMISH_CREATE"));
  if (!list) return;
  const TLobbyRecord* campaign = nullptr;
  bool headed = false;
  for (size_t i = 0; i < mCatalogue.Size(); ++i) {
    const TLobbyRecord& record = mCatalogue[i];
    if (record.IsCampaign()) {
      campaign = &record;
      headed = false;
      continue;
    }
    if (record.IsCoop() != mCoop) continue;
    // The header is added at the first scenario that fits the mode, so a campaign with none leaves
    // no empty heading. The core skirmish records, which no scenario follows, never show up here.
    if (!headed && campaign) list->AddItem(campaign->displayName.c_str(), 0, 0, TUITexture{}, nullptr);
    headed = true;
    // Stores the position plus one, because 0 marks a header: the record at position 4 is stored
    // as 5, and RecordOfRow takes the one off again.
    list->AddItem((u"    " + record.displayName).c_str(), static_cast<int32_t>(i + 1), 0, TUITexture{}, nullptr);
  }
}

// Gives null for a row outside the list, for a header (0) and for a number beyond the catalogue's
// end, so callers need just one test.
const TLobbyRecord* CLobbyChallenges::RecordOfRow(int32_t row) const {
  const CUIListBox* list = List("MPNewGameList");
  if (!list || row < 0 || row >= list->GetItemCount()) return nullptr;
  const int32_t value = list->GetItem(row).data;
  if (value < 1 || static_cast<size_t>(value) > mCatalogue.Size()) return nullptr;
  return &mCatalogue[static_cast<size_t>(value - 1)];
}

const TLobbyRecord* CLobbyChallenges::SelectedRecord() const {
  const CUIListBox* list = List("MPNewGameList");
  return list ? RecordOfRow(list->GetSelectedIndex()) : nullptr;
}

// Everything is reset before the row is looked up, so -1 or a row without a record leaves Go
// disabled and the sides empty.
void CLobbyChallenges::UpdateNewGameButtons(int32_t row) {
  CUIListBox* list = List("MPNewGameList");
  // A campaign header is no choice: the scenario chosen before stays.
  if (list && row >= 0 && row < list->GetItemCount() && list->GetItem(row).data == 0) {
    list->SetSelected(mNewGameRow);
    return;
  }
  CUIListBox* sides = List("MPNewGameSideList");
  if (sides) sides->Clear();
  Enable("MPNewGameGoButton", false);
  Show("MPNewGameDeleteButton", false);
  // In skirmish mode the description belongs to the setup and is written by FillNewGameList.
  if (!mSkirmishMode) SetText("MPNewGameDesc", u"");
  mNewGameRow = -1;
  const TLobbyRecord* record = RecordOfRow(row);
  if (!record) return;
  mNewGameRow = row;
  Enable("MPNewGameGoButton", true);
  const uint32_t kind = record->CampaignKind();
  // Kinds 1 and 3 come from the player's folder. DeleteNewGameEntry tests the kind again before it
  // removes anything.
  Show("MPNewGameDeleteButton", kind == 1 || kind == 3);
  if (sides) {
    for (int s = 0; s < 2; ++s) sides->AddItem(record->sideNames[s].c_str(), s, 0, TUITexture{}, nullptr);
    sides->SetSelected(0);
  }
  SetText("MPNewGameDesc", record->description);
}

const TLobbyRecord* CLobbyChallenges::SetupCampaign() const {
  TCampaignEntry entry;
  // Bit 0 is taken from the setup, but bit 1 from mCoop, since the setup's own bit 1 is brought up
  // to date only when a challenge is issued. Kind 1 in co-operative mode gives 3, which Find looks
  // up as 131.
  entry.kind = static_cast<uint32_t>(mSetup.mCampaignKind & 1) | (mCoop ? 2u : 0u);
  entry.campaign = mSetup.mCampaignEntry;
  entry.scenario = "SKIRMISH";
  return mCatalogue.Find(FormatCampaignEntry(entry), true);
}

bool CLobbyChallenges::IssueChallenge() {
  const CUIListBox* sides = List("MPNewGameSideList");
  const int32_t side = sides ? sides->GetSelectedIndex() : -1;
  // A missing list or no selection gives -1, and nothing is issued.
  if (side != 0 && side != 1) return false;
  TLobbyChallenge challenge;
  challenge.sideIndex = side;
  if (mSkirmishMode) {
    // Bit 1 of the setup is made to follow mCoop before the entry is built from it: kind 1 becomes
    // 3 in co-operative mode, and 3 becomes 1 otherwise.
    mSetup.mCampaignKind = (mSetup.mCampaignKind & ~2) | (mCoop ? 2 : 0);
    TCampaignEntry entry;
    entry.kind = static_cast<uint32_t>(mSetup.mCampaignKind);
    entry.campaign = mSetup.mCampaignEntry;
    entry.scenario = "SKIRMISH";
    challenge.entryText = FormatCampaignEntry(entry);
    challenge.kind = entry.kind;
    challenge.skirmish = true;
    challenge.gameName = Narrow(Text("IDS_SCENARIO_SKIRMISH"), LOBBY_RECORD_TEXT_LIMIT);
    challenge.skirmishKeys = Json::Value(Json::objectValue);
    mSetup.WriteSettings(challenge.skirmishKeys, true);
  } else {
    const TLobbyRecord* record = SelectedRecord();
    if (!record) return false;
    challenge.entryText = FormatCampaignEntry(record->entry);
    challenge.kind = record->entry.kind;
    challenge.hasMapCRC = true;
    // The CRC is asked for again at the time of issuing; record->mapCRC dates from the last
    // refresh.
    challenge.mapCRC =
        static_cast<uint32_t>(std::strtoul(GetScenarioMapCRC(record->entry).c_str(), nullptr, 16));
    const std::u16string name = Trimmed(record->displayName);
    // A display name that is empty or all blanks is replaced by the scenario's own name.
    challenge.gameName = name.empty() ? record->entry.scenario : Narrow(name, LOBBY_RECORD_TEXT_LIMIT);
  }
  challenge.comment = ObjectText("MPNewGameComment");
  CUIManager* ui = UI();
  KASSERT(ui && ui->FindObject("MPNewGamePWBox"));
  // Narrowed by the same function as on the accepting side, so the same typed password gives the
  // same bytes on both.
  challenge.password = Narrow(ObjectText("MPNewGamePWBox"), LOBBY_ENTERED_PASSWORD_LIMIT);
  if (!mLobby.IssueChallenge(challenge)) return false;
  // The help appears after the first challenge that goes through; a failed one returns earlier and
  // does not use it up.
  if (mIssuedHelp) {
    mIssuedHelp = false;
    ShowHelp("IDS_MP_HELP_ISSUED");
  }
  return true;
}

void CLobbyChallenges::TakeSkirmishChoice() {
  // FillNewGameList branches on this flag, so it has to be set first.
  mSkirmishMode = true;
  FillNewGameList();
}

void CLobbyChallenges::ShowHelp(const char* tag) {
  SetText("MPHText", Text(tag));
  if (CUIManager* ui = UI()) ui->ShowScreen("MPHelp");
}

void CLobbyChallenges::ShowWaitPanel() {
  if (CGame* game = GetGame()) {
    // With a game object the panel is left to it; otherwise it is raised here, with its cancel
    // button hidden.
    game->ShowLobbyTalking();
  } else if (CUIManager* ui = UI()) {
    ui->ShowObject("LobbyTalkingCancel", false, true);
    ui->ShowScreen("LobbyTalking");
  }
}

void CLobbyChallenges::Confirm(const std::u16string& text, std::function<void(int32_t)> callback, uint32_t buttons) {
  CUIManager* ui = UI();
  // Without a UI the question is dropped and the callback never runs, so whatever waits on the
  // answer does not happen.
  if (!ui) return;
  // Replies come when they come: a question still open gives way to the new one.
  if (ui->HasPendingConfirm() || ui->IsScreenActive("Confirm")) ui->CloseConfirm();
  ui->ShowConfirm(text.c_str(), std::move(callback), buttons);
  // The text can carry another player's comment, which ConfirmAccept adds, hence the second call
  // that sets it as literal text.
  ui->SetObjectLiteralText("ConfirmText", text.c_str());
}

// Returns a pointer into `games`, valid until that vector changes, or null when nothing is
// selected. Callers that go on after a question or a panel work on a copy.
const TLobbyGame* CLobbyChallenges::SelectedEntry(const char* listName, const std::vector<TLobbyGame>& games) const {
  const CUIListBox* list = List(listName);
  if (!list) return nullptr;
  const int32_t row = list->GetSelectedIndex();
  if (row < 0) return nullptr;
  KASSERT(row < list->GetItemCount());
  // Here the row holds the plain position, without the offset of the new-game list. The list must
  // have been filled from the same vector, which the check below enforces.
  const int32_t index = list->GetItem(row).data;
  KASSERT(index >= 0 && static_cast<size_t>(index) < games.size());
  return &games[static_cast<size_t>(index)];
}

void CLobbyChallenges::UpdateAcceptButtons(int32_t row) {
  CUIListBox* list = List("LobbyAcceptList");
  if (!list) return;
  // SelectedEntry reads the list's selection, so the row has to be selected before it is called.
  list->SetSelected(row);
  Enable("LobbyAcceptPlayButton", false);
  const TLobbyGame* entry = SelectedEntry("LobbyAcceptList", mLobby.Challenges());
  if (!entry) return;
  Enable("LobbyAcceptPlayButton", !entry->missingScenario);
  // Warns when the challenge's first player is the one logged in, that is, when the player is
  // about to accept a challenge of their own. The flag limits this to one warning per object.
  if (!mHotseatWarned && KernelStricmp(entry->playerName[0].c_str(), mLobby.LoginName().c_str()) == 0) {
    mHotseatWarned = true;
    Confirm(Text("IDS_HOTSEAT_WARNING"), nullptr, UI_CONFIRM_OK);
  }
}

void CLobbyChallenges::ConfirmAccept() {
  const TLobbyGame* entry = SelectedEntry("LobbyAcceptList", mLobby.Challenges());
  if (!entry) return;
  // Copied because the question stays open while the lobby's list may be replaced; the answer then
  // still refers to the game that was asked about.
  mAccepting = *entry;
  std::u16string text = Text("IDS_MP_ACCEPTCONFIRM");
  // Unescaped before it is filtered: control characters written as escapes exist only after that
  // step, and the reverse order would let them through.
  if (!mAccepting.comment.empty()) text += u"\n\n[" + Shown(UnescapeWideText(mAccepting.comment)) + u"]";
  // The callback holds `this`, so the object has to outlive the open question.
  Confirm(text, [this](int32_t result) { OnAcceptConfirmed(result); }, UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
}

void CLobbyChallenges::OnAcceptConfirmed(int32_t result) {
  // Any other result drops the request, and the copy simply stays until the next one overwrites
  // it.
  if (result == 1) AcceptChallenge(nullptr);
}

void CLobbyChallenges::AcceptChallenge(const std::string* password) {
  // A private game passes here twice: with null it opens the prompt, whose callback calls again
  // with the text. An empty entry still arrives as a non-null pointer, so it does not bring the
  // prompt up a second time.
  if (mAccepting.isPrivate && !password) {
    if (CUIManager* ui = UI()) {
      ui->ShowGetString(Text("IDS_MP_ENTERPASSWORD").c_str(), u"",
                        [this](int32_t ok, const char16_t* text) { return OnChallengePasswordEntered(ok, text); },
                        nullptr, true);
    }
    return;
  }
  // The wait panel comes up only after the lobby has taken the request; a refusal leaves the
  // screen as it was.
  if (!mLobby.AcceptChallenge(mAccepting, password ? *password : std::string())) return;
  ShowWaitPanel();
}

bool CLobbyChallenges::OnChallengePasswordEntered(int32_t ok, const char16_t* text) {
  // Copied before the edit box is cleared, because the pointer may lead into its contents.
  const std::u16string entered = text ? text : u"";
  // The entry is left with no password in it.
  SetText("GetStringEditBox", u"");
  // The length is tested before narrowing, which would otherwise cut a long entry down to a
  // different password. Leaving the prompt without confirming also ends in the refusal sound.
  if (ok == 1 && entered.size() <= LOBBY_ENTERED_PASSWORD_LIMIT) {
    const std::string password = Narrow(entered, LOBBY_ENTERED_PASSWORD_LIMIT);
    AcceptChallenge(&password);
  } else if (CUIManager* ui = UI()) {
    ui->Sound().PlaySound(LOBBY_REFUSED_SAMPLE, LOBBY_REFUSED_BANK);
  }
  return true;
}

void CLobbyChallenges::CancelChallenge() {
  // Issued and open challenges share one vector, so the rows of LobbyIssueList index the same
  // games as those of LobbyAcceptList.
  const TLobbyGame* entry = SelectedEntry("LobbyIssueList", mLobby.Challenges());
  if (!entry) return;
  ShowWaitPanel();
  mLobby.CancelChallenge(entry->challengeId);
}

bool CLobbyChallenges::DownloadInstance() {
  const TLobbyGame* entry = SelectedEntry("LobbyMyGamesList", mLobby.MyGames());
  if (!entry) return false;
  // A game whose scenario is missing goes to the lobby without the wait panel being raised.
  if (entry->missingScenario) return mLobby.DownloadInstance(*entry);
  // The selected entry lives in the lobby's own list; the copy stays valid if that list changes
  // while the panel is shown or the request runs.
  const TLobbyGame game = *entry;
  ShowWaitPanel();
  return mLobby.DownloadInstance(game);
}

bool CLobbyChallenges::KickPlayer() {
  const TLobbyGame* entry = SelectedEntry("LobbyMyGamesList", mLobby.MyGames());
  if (!entry) return false;
  // Copied for the same reason as in DownloadInstance.
  const TLobbyGame game = *entry;
  ShowWaitPanel();
  return mLobby.KickPlayer(game);
}

void CLobbyChallenges::ConfirmDelete() {
  // The selected record is not captured: DeleteNewGameEntry reads the selection anew, so the row
  // selected at the time of the answer is the one deleted.
  Confirm(Text("IDS_DELETE_CONFIRM"), [this](int32_t result) { OnDeleteConfirmed(result); },
          UI_CONFIRM_OK | UI_CONFIRM_CANCEL);
}

void CLobbyChallenges::OnDeleteConfirmed(int32_t result) {
  if (result == 1) DeleteNewGameEntry();
}

bool CLobbyChallenges::DeleteNewGameEntry() {
  const TLobbyRecord* record = SelectedRecord();
  if (!record) return false;
  const uint32_t kind = record->CampaignKind();
  // Only what the player installed goes, and only a folder of that name in the user folder.
  if ((kind != 1 && kind != 3) || !KernelIsPlainFileName(record->entry.campaign.c_str())) return false;
  char path[KERNEL_MAX_PATH];
  // Kind 3 and campaign "Ford" give "CAMPAIGNS/Ford" below the user folder. The two roots have to
  // match those in LoadCampaigns.
  const std::string name = std::string(kind == 1 ? "MULTIPLAYER/" : "CAMPAIGNS/") + record->entry.campaign;
  if (!UserFilePath(name.c_str(), path)) return false;
  CCampPackageManager packages;
  packages.RemoveFolder(path);
  // Empties the catalogue, so `record` must not be used from here on. It also clears the password
  // and comment boxes.
  RefreshNewGameScreen();
  return true;
}
