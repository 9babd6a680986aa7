/*
 * Runs the online lobby: connects, logs the player in, fills the lists of its tabs from the lobby
 * object's records, and turns control events into requests. Update lets the lobby process its
 * replies and asks for the lists periodically; OnReplyHandled then moves the login along or
 * refills a list. Each list row carries the index of its record, while separate vectors of
 * challenge ids carry the selection over a refill. Events go to the screen's own controls first
 * and then to the challenge hooks. The services have to be set before the screen is constructed,
 * since its constructor picks the transport, server and hooks from them.
 */
#include "lobby/screens/LobbyScreen.h"

#include "data/StringStore.h"
#include "game/battle/GameBattleSeams.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyTransport.h"
#include "script/ScriptTrace.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdio>

namespace {

// Made on first use, so it does not depend on the order in which globals are initialised.
TLobbyScreenServices& Services() {
  static TLobbyScreenServices services;
  return services;
}

// The screen constructed last, or null. It is not owned: the constructor sets it and the
// destructor clears it.
CLobbyScreen* gLobbyScreen = nullptr;

// Without a way to the server nothing is ever sent.
class CNoLobbyTransport final : public CLobbyTransport {
 public:
  void Send(const TLobbyCall&) override {}
  void Purge(int32_t) override {}
  bool TakeResult(int32_t, HTTPResult&) override { return false; }
  bool IsConnected() override { return false; }
  void ForgetCookies(const std::string&) override {}
};

constexpr size_t kNameBoxLimit = 20;     // login name and password boxes
constexpr size_t kEmailBoxLimit = 255;
constexpr int32_t kChallengePasswordBox = 19;

// The filter buttons in the order of their ELobbyFilter bits.
constexpr const char* kFilterNames[6] = {"LobbyAcceptShowUserButton",    "LobbyAcceptShowOfficialButton",
                                         "LobbyAcceptShowPublicButton",  "LobbyAcceptShowPrivateButton",
                                         "LobbyAcceptShowPVPButton",     "LobbyAcceptShowCoopButton"};
constexpr const char* kTabButtons[3] = {"LobbyMyGamesButton", "LobbyIssueButton", "LobbyAcceptButton"};
constexpr const char* kTabRoots[3] = {"LobbyMyGamesRoot", "LobbyIssueRoot", "LobbyAcceptRoot"};
constexpr const char* kGamesFilterButtons[3] = {"LobbyMyGamesMyTurnButton", "LobbyMyGamesEnemyTurnButton",
                                                "LobbyMyGamesCompletedButton"};
constexpr const char* kGamesFilterCaptions[3] = {"IDS_MP_MYTURN", "IDS_MP_ENEMYTURN", "IDS_MP_COMPLETED"};

bool NameIs(const CUIObject& object, const char* name) { return KernelStricmp(object.GetName(), name) == 0; }

std::u16string Wide(const std::string& text) { return LobbyShownText(text); }

// Keeps the low byte of each unit, which is exact up to U+00FF. A null text gives an empty string,
// and reading stops at the terminator or at the limit.
std::string Narrow(const char16_t* text, size_t limit) {
  std::string out;
  for (const char16_t* c = text; c && *c && out.size() < limit; ++c) out += static_cast<char>(*c & 0xFF);
  return out;
}

// The result is null both for an unknown name and for an object of another type. Given a text in
// `missing`, either case is a fatal error; pass null there for a control that may be absent.
template <class T>
T* FindTyped(CUIManager& ui, const char* name, const char* missing) {
  auto* object = dynamic_cast<T*>(ui.FindObject(name));
  if (!object && missing) KernelFatalError(missing, __FILE__, __LINE__);
  return object;
}

}  // namespace

TLobbyRowColumns LobbyRowColumns(const KernelRect& row) {
  // Text, player and date take 48, 26 and 26 hundredths of the row.
  const int32_t width = row.right - row.left;
  // Both edges are measured from row.left and shared by neighbouring columns, so rounding leaves
  // no gap. A row from 0 to 1000 splits at 480 and 740; the date column ends at row.right and
  // takes what rounding leaves over.
  const int32_t playerLeft = row.left + width * 48 / 100;
  const int32_t dateLeft = row.left + width * 74 / 100;
  return {KernelRect{row.left, row.top, playerLeft, row.bottom}, KernelRect{playerLeft, row.top, dateLeft, row.bottom},
          KernelRect{dateLeft, row.top, row.right, row.bottom}};
}

// Call this before the screen is made: the transport and the challenge hooks are chosen once, in
// the constructor.
void SetLobbyScreenServices(TLobbyScreenServices services) { Services() = std::move(services); }

CLobbyScreen* CLobbyScreen::Get() { return gLobbyScreen; }

namespace {

// A dump of the script trace names the online game it came from while the lobby exists.
void LogLobbyGameInfo() {
  if (gLobbyScreen) gLobbyScreen->Lobby().LogGameInfo();
}

}  // namespace

CUIObject* CLobbyScreen::Make(const TUIObjectSpec& spec) { return new CLobbyScreen(spec.id, spec.parent, spec.rect); }

// The initialiser of mLobby dereferences mNoTransport when no transport was supplied, and reads
// mServices. Members are initialised in the order the class declares them, not in the order of
// this list, so both must stay declared ahead of mLobby.
CLobbyScreen::CLobbyScreen(UIObjectId id, CUIObject* parent, const KernelRect& rect)
    : CUIObject(id, parent),
      mServices(Services()),
      mNoTransport(std::make_unique<CNoLobbyTransport>()),
      mLobby(*this, mServices.transport ? *mServices.transport : *mNoTransport, mServices.server) {
  mTypeId = UI_TYPE_LOBBY;
  SetVirtualRect(rect, false);
  mChallenges = mServices.makeChallenges ? mServices.makeChallenges() : nullptr;
  // The plain hooks step in when there is no factory or the factory returns null. From here on
  // mChallenges is not null, and the other methods call it without a test.
  if (!mChallenges) mChallenges = std::make_unique<CLobbyChallengeHooks>();
  mLockIcon = UIFindTexture(UI_TEXTURE_FOLDER, "LOCK_ICON.TGA");
  mOpenIcon = UIFindTexture(UI_TEXTURE_FOLDER, "OPEN_ICON.TGA");
  mTab0 = UIFindTexture(UI_TEXTURE_FOLDER, "LOBBY_TAB_0.TGA");
  mTab1 = UIFindTexture(UI_TEXTURE_FOLDER, "LOBBY_TAB_1.TGA");
  mFilterIcon = UIFindTexture(UI_TEXTURE_FOLDER, "LOBBY_FILTER.TGA");
  // The pointers are published only now, when mLobby and mChallenges exist, because other code can
  // reach the lobby through them from this point on.
  gLobbyScreen = this;
  SetGameBattleLobby(&mLobby);
  CScriptTrace::SetGameInfoLogger(&LogLobbyGameInfo);
}

CLobbyScreen::~CLobbyScreen() {
  // Withdraws only what still points at this screen. If another one was constructed in the
  // meantime, it has already replaced these registrations and must keep them.
  if (GetGameBattleLobby() == &mLobby) SetGameBattleLobby(nullptr);
  if (gLobbyScreen == this) {
    gLobbyScreen = nullptr;
    CScriptTrace::SetGameInfoLogger(nullptr);
  }
}

// Needs a UI manager to be present, as the pointer is dereferenced without a test.
CUIManager& CLobbyScreen::UI() { return *GetUIManager(); }

std::u16string CLobbyScreen::String(const char* tag) {
  // Without a string store the text is empty, so callers can join the results without testing
  // them.
  return gStringStore ? std::u16string(gStringStore->GetString(tag)) : std::u16string();
}

// Boxes and screens.

void CLobbyScreen::ShowConfirmBox(const std::u16string& text, std::function<void(int32_t)> callback, uint32_t buttons) {
  CUIManager& ui = UI();
  // A box that is still open is closed first, so the newest one takes its place. That is how the
  // failure box of Connect replaces the wait box.
  if (ui.HasPendingConfirm()) ui.CloseConfirm();
  ui.ShowConfirm(text.c_str(), std::move(callback), buttons);
}

void CLobbyScreen::ShowError(const std::u16string& text) { UI().ShowError(text.c_str()); }

void CLobbyScreen::HideScreen(const char* name) {
  // The flag follows the panel only on this path; hiding "LobbyTalking" through the UI manager
  // directly would leave mWaitPanel set.
  if (KernelStricmp(name, "LobbyTalking") == 0) mWaitPanel = false;
  UI().HideScreen(name);
}

void CLobbyScreen::ShowWaitPanel() {
  mWaitPanel = true;
  // The panel opens without its cancel button, whose action CancelWait is meant for uploads. A
  // caller that wants the button has to show it afterwards.
  UI().ShowObject("LobbyTalkingCancel", false, true);
  UI().ShowScreen("LobbyTalking");
}

void CLobbyScreen::ShowHelp(const char* tag) {
  UI().SetObjectText("MPHText", String(tag).c_str());
  UI().ShowScreen("MPHelp");
}

// The game's part of the lobby host.

bool CLobbyScreen::StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) {
  // Without a game host the lobby gets neutral answers: false here, -1 from StartSkirmishGame and
  // side 0 from BattleSide, while ClearPendingTurn and UploadErrorLog do nothing.
  return mServices.gameHost && mServices.gameHost->StartGame(entryText, turn, size, side, over);
}

int32_t CLobbyScreen::StartSkirmishGame(const char* text, size_t length) {
  return mServices.gameHost ? mServices.gameHost->StartSkirmishGame(text, length) : -1;
}

bool CLobbyScreen::HasCampaignRecord(const std::string& entryText, bool skirmish) {
  // A scratch record with just the map name and map type filled in. It goes through the same
  // FindScenario as the list rows, so both give the same answer on which scenarios the player has.
  TLobbyGame game;
  game.mapName = entryText;
  // A record's map type says whether it is a skirmish; a scenario game has none.
  game.skirmish.mapType = skirmish ? 0 : -1;
  return mChallenges->FindScenario(game) != nullptr;
}

int32_t CLobbyScreen::BattleSide() { return mServices.gameHost ? mServices.gameHost->BattleSide() : 0; }

void CLobbyScreen::ClearPendingTurn() {
  if (mServices.gameHost) mServices.gameHost->ClearPendingTurn();
}

void CLobbyScreen::UploadErrorLog() {
  if (mServices.gameHost) mServices.gameHost->UploadErrorLog();
}

// Activation.

void CLobbyScreen::OnActivate(int32_t value) {
  CUIObject::OnActivate(value);
  mActivated = true;
  InitFromUI();
}

// The lists and filter buttons are required, and a missing one is a fatal error. The edit boxes
// are optional: each is set up only if it is found.
void CLobbyScreen::FindWidgets() {
  CUIManager& ui = UI();
  mMyGamesList = FindTyped<CUIListBox>(ui, "LobbyMyGamesList", "Missing LobbyMyGamesList UI Object");
  mIssueList = FindTyped<CUIListBox>(ui, "LobbyIssueList", "Missing LobbyIssueList UI Object");
  mAcceptList = FindTyped<CUIListBox>(ui, "LobbyAcceptList", "Missing LobbyAcceptList UI Object");
  for (CUIListBox* list : {mMyGamesList, mIssueList, mAcceptList}) {
    // The callback holds a plain pointer to this screen, so it may run only while the screen
    // exists.
    list->SetRowCallback([this](CUIListBox& l, const CUIListBoxItem* item, KernelRect& rect, int32_t mode,
                                int32_t state) { return DrawRow(l, item, rect, mode, state); });
  }
  for (int i = 0; i < 6; ++i) {
    const std::string missing = std::string("Missing UI ") + kFilterNames[i];
    mFilterButtons[i] = FindTyped<CUIButton>(ui, kFilterNames[i], missing.c_str());
    CUIButton* button = mFilterButtons[i];
    button->mSelected = false;
    // An off filter shows its mark at the button's right end.
    button->mDrawCallback = [this, i](CUIButton& b) {
      if (mHidden & (1u << i)) return;
      CUIRenderer* renderer = UI().GetContext().renderer;
      if (!renderer || !mFilterIcon.handle) return;
      // The inset is 5 pixels on a screen 1024 wide and grows with the width. The mark is a square
      // as high as the button, less the inset on each edge: at that width, a button at x 100, 200
      // wide and 30 high, gets its mark from x 275 to 295.
      const float inset = static_cast<float>(UI().GetScreenWidth()) * 5.0f / 1024.0f;
      const float side = static_cast<float>(b.GetHeight());
      const float x0 = static_cast<float>(b.GetX() + b.GetWidth()) - side + inset;
      const float y0 = static_cast<float>(b.GetY()) + inset;
      const float x1 = static_cast<float>(b.GetX() + b.GetWidth()) - inset;
      const float y1 = static_cast<float>(b.GetY()) + side - inset;
      TUIQuad quad;
      const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
      for (int c = 0; c < 4; ++c) {
        // All corners move by the same half pixel, so the size of the mark does not change.
        quad.x[c] = xs[c] - 0.5f;
        quad.y[c] = ys[c] - 0.5f;
        quad.u[c] = us[c];
        quad.v[c] = vs[c];
      }
      quad.texture = mFilterIcon.handle;
      renderer->DrawQuad(quad);
    };
  }
  if (auto* box = dynamic_cast<CUIEditBox*>(ui.FindObject("MPNewGamePWBox"))) {
    box->mMaxChars = kChallengePasswordBox;
  } else {
    KernelWarning("Missing MPNewGamePWBox UI object");
  }
  auto* login = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginLoginBox"));
  auto* password = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginPWBox"));
  auto* repeated = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginPWBox2"));
  auto* email = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginEmailBox"));
  // The next-field links run from login name to password, repeated password and e-mail. A missing
  // box leaves the link before it null, and the chain ends there.
  if (login) login->mMaxChars = kNameBoxLimit, login->mNextField = password;
  if (password) password->mMaxChars = kNameBoxLimit, password->mMasked = true, password->mNextField = repeated;
  if (repeated) repeated->mMaxChars = kNameBoxLimit, repeated->mMasked = true, repeated->mNextField = email;
  if (email) email->mMaxChars = kEmailBoxLimit;
}

// Puts the screen back to its starting state on each activation. The widgets have to be found
// before the lists are cleared, and ShowTab comes last because it forces a list request that uses
// the tick count set here.
void CLobbyScreen::InitFromUI() {
  mLobby.ResetLists();
  mGamesFilter = LOBBY_MY_TURN;
  UI().EnableObject("LobbyMyGamesPlayButton", true, true);
  UI().EnableObject("LobbyMyGamesClaimButton", false, true);
  mTicks = LOBBY_TICKS_ASK_NOW;
  mWaitPanel = false;
  // With a login still held, the widgets found earlier stay in use and no new connection is made.
  if (!mLobby.IsLoggedIn()) {
    FindWidgets();
    Connect();
  }
  for (CUIListBox* list : {mMyGamesList, mIssueList, mAcceptList}) {
    if (!list) continue;
    list->Clear();
    list->SetSelected(-1);
  }
  // Rows find their columns by record index, so the columns are dropped together with the rows.
  mGameColumns.clear();
  mChallengeColumns.clear();
  mChallenges->Refresh(*this);
  ShowTab(LOBBY_TAB_GAMES);
}

// Connecting and logging in.

void CLobbyScreen::Connect() {
  // Any answer to the failure boxes leaves the lobby; the wait box's OK only closes it.
  ShowConfirmBox(String("IDS_MP_SERVER_WAIT"), [](int32_t) {}, UI_CONFIRM_OK);
  // The wait box is up before this call. On success it stays until the LOBBY_INFO reply closes it
  // in OnReplyHandled; on failure the next box replaces it.
  if (mLobby.Connect()) return;
  ShowConfirmBox(String("IDS_MP_CONNECTION_FAILED"), [this](int32_t) { LeaveLobby(); }, UI_CONFIRM_OK);
}

void CLobbyScreen::ShowVersionError(const std::u16string& text) {
  ShowConfirmBox(text, [this](int32_t) { LeaveLobby(); }, UI_CONFIRM_OK);
}

// Shared by the exit button, the cancel button of the login screen and the failure boxes, so it
// has to work with or without a login.
void CLobbyScreen::LeaveLobby() {
  mLobby.LogOut();
  mActivated = false;
  mChallenges->Leave(*this);
  CUIManager& ui = UI();
  // Both password boxes are emptied so that nothing typed there is still present when the login
  // screen is next shown.
  if (auto* box = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginPWBox"))) box->SetText(u"");
  if (auto* box = dynamic_cast<CUIEditBox*>(ui.FindObject("MPLoginPWBox2"))) box->SetText(u"");
  if (mServices.showMainMenu) {
    mServices.showMainMenu();
  } else {
    ui.CloseAllScreens();
    ui.ShowScreen("MainMenu");
  }
}

// One screen serves both login and registration; mRegistering later tells OnLoginOK which request
// to send. OnLoginOK disables "MPLogin" while a request is out, so a failed reply must come back
// through here to let the player try again.
void CLobbyScreen::ShowLoginScreen(bool registering) {
  mRegistering = registering;
  CUIManager& ui = UI();
  ui.ShowScreen("MPLogin");
  ui.EnableObject("MPLogin", true, true);
  for (const char* name : {"MPLoginPWBox2", "MPLoginEmailBox"}) ui.ShowObjectWithBack(name, registering, true);
  for (const char* name : {"MPLoginPW2Label", "MPLoginEmailLabel"}) ui.ShowObject(name, registering, true);
  ui.ShowObject("MPLoginRegText", !registering, true);
  ui.SetObjectText("MPLoginTitle", String(registering ? "IDS_MP_REGISTER_TITLE" : "IDS_MP_LOGIN_NONE").c_str());
}

// False means only that the box is missing, and then `out` is left as it was. An empty box gives
// true and an empty text.
bool CLobbyScreen::ReadBox(const char* name, std::string& out, bool wipe) {
  auto* box = dynamic_cast<CUIEditBox*>(UI().FindObject(name));
  if (!box) return false;
  CKString text;
  box->GetText(text);
  // One more than the limit shows a text that is too long without keeping all of it.
  out = Narrow(text.GetText(), kEmailBoxLimit + 1);
  if (wipe) box->SetText(u"");
  return true;
}

void CLobbyScreen::OnLoginOK() {
  std::string name, password, repeated, email;
  const bool haveName = ReadBox("MPLoginLoginBox", name, false);
  // The password boxes are wiped as they are read, so after a rejected attempt the password has to
  // be typed again.
  const bool havePassword = ReadBox("MPLoginPWBox", password, true);
  if (mRegistering) {
    const bool haveRepeated = ReadBox("MPLoginPWBox2", repeated, true);
    if (haveName && havePassword && haveRepeated && ReadBox("MPLoginEmailBox", email, false) &&
        mLobby.SendRegister(name, password, repeated, email.substr(0, kEmailBoxLimit))) {
      UI().EnableObject("MPLogin", false, true);
    }
  } else if (haveName && havePassword && mLobby.SendLogin(name, password)) {
    // Disabled only after a request was accepted for sending; a refused one leaves the form
    // usable.
    UI().EnableObject("MPLogin", false, true);
  } else {
    ShowError(String("IDS_LOGIN_ERROR8"));
  }
  // Success and failure both arrive here, so the local copies are wiped either way.
  WipeText(password);
  WipeText(repeated);
}

// Status 0 is success. The list cases do not look at the status: FillMyGamesList asks the lobby
// for it and shows an error row itself.
void CLobbyScreen::OnReplyHandled(uint32_t requestId, int32_t status) {
  switch (requestId) {
    case LOBBY_INFO:
      if (status != 0) return;  // the version box is up
      if (UI().HasPendingConfirm()) UI().CloseConfirm();
      ShowLoginScreen(false);
      return;
    case LOBBY_LOGIN:
      if (status != 0) {
        // Passing mRegistering on reopens the form in the mode the player was using.
        ShowLoginScreen(mRegistering);
        return;
      }
      UI().HideScreen("MPLogin");
      if (mServices.requestPrivateMessages) mServices.requestPrivateMessages();
      mTicks = LOBBY_TICKS_ASK_NOW;
      // The awards are the player's: they can only be asked once he is known.
      if (!mAwardsAsked) mAwardsAsked = mLobby.RequestAwards();
      // The login asked for both lists: a refresh by hand waits as after any request.
      mCooldown = LOBBY_REFRESH_COOLDOWN;
      return;
    case LOBBY_REGISTER:
      if (status != 0) ShowLoginScreen(true);
      return;
    case LOBBY_GAMES:
      FillMyGamesList(true);
      return;
    case LOBBY_CHALLENGES:
      mWaitPanel = false;
      // FillAcceptList stands first in the condition because the lists must be refilled whether or
      // not the help is due. Its result counts only public challenges of other players that passed
      // the filters.
      if (FillAcceptList() == 0 && mHelpStartGame) {
        mHelpStartGame = false;
        ShowHelp("IDS_MP_HELP_STARTAGAME");
      }
      return;
    default:
      return;
  }
}

// The periodic update.

void CLobbyScreen::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  // While screens are in transition nothing moves: replies wait and both counters stand still.
  if (UI().IsTransitionRunning()) return;
  mLobby.ProcessReplies();
  if (animate) {
    ++mTicks;
    if (mCooldown > 0) {
      --mCooldown;
      // With no list outstanding the cooldown ends early, so it runs to its full length only while
      // an answer is missing.
      if (mLobby.PendingLists() == 0) mCooldown = 0;
    }
  }
  UI().EnableObject("LobbyRefresh", mCooldown == 0, true);
  // The counter moves only on a tick, so the periodic request is looked at only then: frames
  // come more often, and a reply that comes before the next tick would find the count still
  // due and have its list asked for again.
  if (animate && mLobby.IsLoggedIn()) RequestLists(false);
  UpdateTabButtons();
}

void CLobbyScreen::RequestLists(bool force) {
  if (!mLobby.IsLoggedIn()) return;
  // A forced request, or a negative count, restarts the count at 0. That passes the period test at
  // once and puts the next periodic request a full LOBBY_LIST_PERIOD away.
  if (force || mTicks < 0) mTicks = 0;
  if (mTicks % LOBBY_LIST_PERIOD != 0) return;
  // The issue and accept tabs share the challenge list; only the games tab asks for the player's
  // own games. The cooldown starts only if something was really sent.
  const bool sent = mTab == LOBBY_TAB_GAMES ? mLobby.RequestGamesList() : mLobby.RequestChallengeList();
  if (sent) mCooldown = LOBBY_REFRESH_COOLDOWN;
}

void CLobbyScreen::ShowTab(int32_t tab) {
  // Set before RequestLists, which chooses the list to ask for by mTab. Before a login that
  // request is dropped.
  mTab = tab;
  for (int i = 0; i < 3; ++i) UI().ShowObject(kTabRoots[i], i == tab, true);
  RequestLists(true);
}

// Runs at the end of Update, so the images and the cancel button follow the tab, the filter and
// the selection without each change having to refresh them.
void CLobbyScreen::UpdateTabButtons() {
  CUIManager& ui = UI();
  for (int i = 0; i < 3; ++i) {
    if (auto* button = dynamic_cast<CUIButton*>(ui.FindObject(kTabButtons[i]))) button->SetImage(i == mTab ? mTab1 : mTab0);
    if (auto* button = dynamic_cast<CUIButton*>(ui.FindObject(kGamesFilterButtons[i])))
      button->SetImage(i == mGamesFilter ? mTab1 : mTab0);
  }
  ui.EnableObject("lobbyIssueCancelButton", mIssueList && mIssueList->GetSelectedIndex() >= 0, true);
}

void CLobbyScreen::SetGamesFilter(int32_t filter) {
  mGamesFilter = filter;
  // These button states last only if the fill below returns early, for want of a list or on an
  // error status. Otherwise FillMyGamesList sets both again according to whether a row is
  // selected.
  UI().EnableObject("LobbyMyGamesPlayButton", filter != LOBBY_ENEMY_TURN && filter != LOBBY_COMPLETED, true);
  UI().EnableObject("LobbyMyGamesClaimButton", filter == LOBBY_ENEMY_TURN, true);
  FillMyGamesList(false);
}

void CLobbyScreen::OnSortHeader(int32_t key, const CUIEvent& event) {
  if (event.EVENT != 0) {
    // Any event code other than 0 on a header returns to the privacy order.
    mSortMode = LOBBY_SORT_PRIVACY;
  } else if (key == LOBBY_SORT_DATE) {
    // From the privacy order the first click sorts oldest first, the next newest first.
    mSortMode = mSortMode == LOBBY_SORT_DATE ? LOBBY_SORT_DATE + LOBBY_SORT_DESCENDING : LOBBY_SORT_DATE;
  } else {
    // Repeated clicks alternate: the scenario header gives 1, then 101, then 1 again. Coming from
    // another key, the first click is ascending.
    mSortMode = mSortMode == key ? key + LOBBY_SORT_DESCENDING : key;
  }
  FillAcceptList();
}

// Events.

bool CLobbyScreen::HandleEvent(const CUIEvent* event) {
  if (!event) return false;
  // The event carries only an id. If no object has it any more, the event is left unused.
  CUIObject* control = UI().FindObjectById(UIObjectId{event->ID});
  if (!control) return false;
  // A control's event reaches the screen twice, from the control's handler and again on its
  // way up to the screen's root, unless the first says it was used: each action answers true.
  if (HandleOwnControl(*control, *event)) return true;
  // Events of "LobbyAcceptList" are used up above, so from here the hooks learn of them through
  // OnAcceptSelection instead.
  return mChallenges->HandleEvent(*this, *control, *event);
}

bool CLobbyScreen::HandleOwnControl(CUIObject& control, const CUIEvent& event) {
  if (NameIs(control, "LobbyRefresh")) {
    RequestLists(true);
    return true;
  }
  for (int i = 0; i < 6; ++i) {
    if (!NameIs(control, kFilterNames[i])) continue;
    // Flips the button's own bit: with mHidden at 4, button 0 makes it 5 and a second click makes
    // it 4 again. This relies on kFilterNames keeping the order of the ELobbyFilter bits.
    mHidden ^= 1u << i;
    if (mFilterButtons[i]) mFilterButtons[i]->mSelected = (mHidden & (1u << i)) != 0;
    UpdateTabButtons();
    FillAcceptList();
    return true;
  }
  const struct {
    const char* name;
    int32_t key;
  } headers[] = {{"LobbyAcceptListDateModified", LOBBY_SORT_DATE},
                 {"LobbyAcceptListScenario", LOBBY_SORT_SCENARIO},
                 {"LobbyAcceptListPlayer", LOBBY_SORT_PLAYER}};
  for (const auto& header : headers) {
    if (!NameIs(control, header.name)) continue;
    OnSortHeader(header.key, event);
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (NameIs(control, kGamesFilterButtons[i])) {
      SetGamesFilter(i);
      return true;
    }
    if (NameIs(control, kTabButtons[i])) {
      ShowTab(i);
      return true;
    }
  }
  // Controls whose action needs no argument. A further one takes only a row here and a member
  // function without parameters.
  const struct {
    const char* name;
    void (CLobbyScreen::*action)();
  } actions[] = {{"LobbyTalkingCancel", &CLobbyScreen::CancelWait},
                 {"LobbyMyGamesPlayButton", &CLobbyScreen::DownloadSelected},
                 {"LobbyMyGamesClaimButton", &CLobbyScreen::ClaimSelected},
                 {"lobbyIssueCancelButton", &CLobbyScreen::CancelSelected},
                 {"LobbyExitButton", &CLobbyScreen::LeaveLobby},
                 {"MPLoginCancel", &CLobbyScreen::LeaveLobby},
                 {"MPLoginRegButton", &CLobbyScreen::ShowRegistration},
                 {"MPLoginOK", &CLobbyScreen::OnLoginOK},
                 {"LobbyAcceptList", &CLobbyScreen::OnAcceptListChoice}};
  for (const auto& action : actions) {
    if (!NameIs(control, action.name)) continue;
    (this->*action.action)();
    return true;
  }
  return false;
}

void CLobbyScreen::CancelWait() {
  mLobby.CancelUpload();
  HideScreen("LobbyTalking");
}

void CLobbyScreen::ShowRegistration() { ShowLoginScreen(true); }

void CLobbyScreen::OnAcceptListChoice() { mChallenges->OnAcceptSelection(*this); }

// The selected records.

const TLobbyGame* CLobbyScreen::SelectedGame() {
  const CUIListBoxItem* item = mMyGamesList ? mMyGamesList->GetSelectedItem() : nullptr;
  const auto& games = mLobby.MyGames();
  // The row's data is an index into MyGames(), and the error row carries -1, which counts as no
  // selection. The pointer returned leads into the lobby's own records, so it should be used
  // before they can be replaced.
  if (!item || item->data < 0 || static_cast<size_t>(item->data) >= games.size()) return nullptr;
  return &games[static_cast<size_t>(item->data)];
}

const TLobbyGame* CLobbyScreen::SelectedChallenge(bool own) {
  // Both lists index the same vector of challenges; `own` only decides whose selection is read.
  CUIListBox* list = own ? mIssueList : mAcceptList;
  const CUIListBoxItem* item = list ? list->GetSelectedItem() : nullptr;
  const auto& challenges = mLobby.Challenges();
  if (!item || item->data < 0 || static_cast<size_t>(item->data) >= challenges.size()) return nullptr;
  return &challenges[static_cast<size_t>(item->data)];
}

void CLobbyScreen::DownloadSelected() {
  const TLobbyGame* game = SelectedGame();
  if (!game) return;
  if (game->missingScenario) {
    ShowError(String("IDS_MP_MISSING_SCENARIO"));
    return;
  }
  ShowWaitPanel();
  // The panel is already up at this point, so when no download was started it has to be taken down
  // again here.
  if (!mLobby.DownloadInstance(*game)) HideScreen("LobbyTalking");
}

void CLobbyScreen::ClaimSelected() {
  const TLobbyGame* game = SelectedGame();
  // The filter is tested as well as the button's state, so a claim goes out only for a game that
  // waits for the opponent.
  if (!game || mGamesFilter != LOBBY_ENEMY_TURN) return;
  ShowWaitPanel();
  if (!mLobby.KickPlayer(*game)) HideScreen("LobbyTalking");
}

void CLobbyScreen::CancelSelected() {
  const TLobbyGame* challenge = SelectedChallenge(true);
  if (!challenge) return;
  ShowWaitPanel();
  mLobby.CancelChallenge(challenge->challengeId);
}

// The lists.

int32_t CLobbyScreen::SelectedRowId(const CUIListBox& list, const std::vector<int32_t>& rowIds) {
  // An id of 0 stands for no selection. Call this before the list and its row ids are cleared, or
  // there is nothing left to read.
  const int32_t row = list.GetSelectedIndex();
  return row >= 0 && static_cast<size_t>(row) < rowIds.size() ? rowIds[static_cast<size_t>(row)] : 0;
}

// `value` is the record's index in its vector. It is stored in the row, and the selection and the
// columns are looked up by it later.
void CLobbyScreen::AddGameRow(CUIListBox& list, const TLobbyGame& game, int32_t value, bool challenge, bool acceptList) {
  std::u16string text;
  std::u16string detail;
  const TLobbyScenarioInfo* info = mChallenges->FindScenario(game);
  if (game.IsSkirmish()) {
    text = mChallenges->DescribeSkirmish(game, detail);
  } else if (info) {
    text = info->name;
    detail = info->description;
  } else {
    TLobbyGame named = game;
    // The search starts at the second character so that a leading '*' of a user folder is not
    // taken for the separator: "*Folder*Map" gives campaign "*Folder" and scenario "Map". Without
    // a separator the whole name is the campaign.
    const size_t star = named.mapName.find('*', 1);
    const std::string campaign = star == std::string::npos ? named.mapName : named.mapName.substr(0, star);
    const std::string scenario = star == std::string::npos ? std::string() : named.mapName.substr(star + 1);
    text = String("IDS_MP_MISSING_SCEN_TAG");
    detail = String("IDS_MP_MISSING_SCENARIO") + Wide(campaign) + String("IDS_MP_MISSING_SCENARIO2") + Wide(scenario);
  }
  if (challenge && game.coop) text = String("IDS_MPNEWGAME_COOP_TEXT") + u" " + text;
  // Unescaped first and filtered afterwards, so control characters that were written as escapes
  // are dropped too.
  if (!game.comment.empty()) detail += u"\n\n" + LobbyShownText(UnescapeWideText(game.comment));
  // Colour 0 means the row has none of its own; DrawRow then uses 0xFFFFFFFF for the player and
  // date columns.
  uint32_t colour = 0;
  if (!challenge && game.gameOver && !game.viewed) colour = 0xFFFFFFFF;
  if (acceptList && game.coop) colour = LOBBY_COOP_COLOUR;
  const TUITexture icon = challenge ? (game.isPrivate ? mLockIcon : mOpenIcon) : TUITexture{};
  list.AddItem(LobbyShownText(text).c_str(), value, colour, icon, LobbyShownText(detail).c_str());
}

// Rebuilds the rows from the lobby's records. A list reply keeps the selection, while a change of
// filter starts afresh on the first row.
void CLobbyScreen::FillMyGamesList(bool keepSelection) {
  if (!mMyGamesList) return;
  CUIListBox& list = *mMyGamesList;
  // The records may be new since the rows were made: the row's own id says what was selected.
  const int32_t reselect = keepSelection ? SelectedRowId(list, mGameRowIds) : 0;
  const bool hadSelection = reselect != 0;
  list.Clear();
  list.SetSelected(-1);
  const auto& games = mLobby.MyGames();
  const LobbyScenarioLookup lookup = [this](const TLobbyGame& g) { return mChallenges->FindScenario(g); };
  // An error is shown as a single row with data -1, which SelectedGame and ColumnsOf both reject,
  // so it can be neither opened nor given columns.
  if (const int32_t status = mLobby.GamesListStatus(); status != 0) {
    char number[16];
    std::snprintf(number, sizeof number, " : %d", status);
    list.AddItem((String("IDS_MP_ERROR") + Wide(number)).c_str(), -1, 0, TUITexture{}, nullptr);
    return;
  }
  int32_t counts[3] = {0, 0, 0};
  // One entry for each record, not for each row, because rows look their columns up by record
  // index. Games outside the current filter keep empty columns. mGameRowIds, in contrast, follows
  // the rows.
  mGameColumns.assign(games.size(), {});
  mGameRowIds.clear();
  int32_t selectRow = -1;
  for (const uint32_t index : SortLobbyGames(games, LOBBY_SORT_DATE + LOBBY_SORT_DESCENDING, lookup)) {
    const TLobbyGame& game = games[index];
    const int32_t filter = LobbyGameFilter(game, mLobby.LoginName());
    // Counted before the filter test, since the captions show the totals of all three filters.
    ++counts[filter];
    if (filter != mGamesFilter) continue;
    const bool ownIsFirst = KernelStricmp(game.playerName[1].c_str(), mLobby.LoginName().c_str()) == 0;
    // With the player's own name in slot 1 the opponent is in slot 0; otherwise slot 1 is shown.
    const int opponent = ownIsFirst ? 0 : 1;
    mGameColumns[index] = {FormatLobbyAwards(game.awards[opponent], [](const char* tag) {
                             return gStringStore && gStringStore->HasString(tag) ? gStringStore->GetString(tag) : nullptr;
                           }) + Wide(game.playerName[opponent]),
                           FormatLobbyDate(game.lastDate, [](const char* tag) {
                             return gStringStore && gStringStore->HasString(tag) ? gStringStore->GetString(tag) : nullptr;
                           })};
    // Taken before the row is added, when the count equals the index the new row will get: with
    // three rows present it becomes row 3.
    if (hadSelection && game.challengeId == reselect) selectRow = list.GetItemCount();
    AddGameRow(list, game, static_cast<int32_t>(index), false, false);
    mGameRowIds.push_back(game.challengeId);
  }
  for (int i = 0; i < 3; ++i) {
    char count[16];
    std::snprintf(count, sizeof count, " (%d)", counts[i]);
    UI().SetObjectText(kGamesFilterButtons[i], (String(kGamesFilterCaptions[i]) + Wide(count)).c_str());
  }
  // Shown only when no games request is outstanding, so an empty list means there are no games and
  // not that they are still on their way. Completed games do not count, and clearing the flag
  // keeps the help from returning at each refill.
  if (!(mLobby.PendingLists() & LOBBY_PENDING_GAMES) && mHelpNoGames && counts[0] + counts[1] == 0) {
    mHelpNoGames = false;
    ShowHelp("IDS_MP_HELP_NOMYGAMES");
  }
  UI().EnableObject("LobbyMyGamesPlayButton", false, true);
  UI().EnableObject("LobbyMyGamesClaimButton", false, true);
  // The first row is chosen only if nothing was selected before. If the selected game has left
  // this filter, no row is selected, so the play or claim button does not pass to another game
  // unasked.
  if (selectRow < 0 && !hadSelection && list.GetItemCount() > 0) selectRow = 0;
  if (selectRow >= 0) {
    list.SetSelected(selectRow);
    UI().EnableObject(mGamesFilter == LOBBY_ENEMY_TURN ? "LobbyMyGamesClaimButton" : "LobbyMyGamesPlayButton", true,
                      true);
  }
}

// Fills both challenge lists in one pass: the player's own challenges go to the issue list, the
// others to the accept list. Returns how many public challenges of other players are listed.
int32_t CLobbyScreen::FillAcceptList() {
  if (!mAcceptList || !mIssueList) return 0;
  // Both ids are read before anything is cleared; after that the selection could no longer be
  // recovered.
  const int32_t openId = SelectedRowId(*mAcceptList, mAcceptRowIds);
  const int32_t ownId = SelectedRowId(*mIssueList, mIssueRowIds);
  mAcceptRowIds.clear();
  mIssueRowIds.clear();
  mAcceptList->Clear();
  mAcceptList->SetSelected(-1);
  mIssueList->Clear();
  mIssueList->SetSelected(-1);
  const auto& challenges = mLobby.Challenges();
  const LobbyScenarioLookup lookup = [this](const TLobbyGame& g) { return mChallenges->FindScenario(g); };
  const LobbyStringLookup strings = [](const char* tag) {
    // HasString is asked first so that an absent tag gives null. FormatLobbyAwards relies on that
    // to go on to the next lower award.
    return gStringStore && gStringStore->HasString(tag) ? gStringStore->GetString(tag) : nullptr;
  };
  mChallengeColumns.assign(challenges.size(), {});
  int32_t publicCount = 0;
  for (const uint32_t index : SortLobbyGames(challenges, mSortMode, lookup)) {
    const TLobbyGame& challenge = challenges[index];
    const bool mine = KernelStricmp(challenge.playerName[0].c_str(), mLobby.LoginName().c_str()) == 0;
    const TLobbyScenarioInfo* info = lookup(challenge);
    // The player's own challenges skip both tests and stay visible under any filter, so they can
    // still be cancelled.
    if (!mine && (LobbyFilterHides(mHidden, challenge) || LobbyChecksumHides(challenge, info))) continue;
    std::u16string player = FormatLobbyAwards(challenge.awards[0], strings) + Wide(challenge.playerName[0]);
    // The challenger is named with the side he chose on his new-game screen.
    if (const int32_t side = LobbyGameSide(challenge.side); side >= 0)
      player += u" (" + (info ? info->sideNames[side] : String("IDS_MP_UNKNOWN")) + u")";
    mChallengeColumns[index] = {player, FormatLobbyDate(challenge.firstDate, strings)};
    CUIListBox& list = mine ? *mIssueList : *mAcceptList;
    const int32_t reselect = mine ? ownId : openId;
    AddGameRow(list, challenge, static_cast<int32_t>(index), true, !mine);
    (mine ? mIssueRowIds : mAcceptRowIds).push_back(challenge.challengeId);
    // The row has been added by now, so its index is the count less one.
    if (reselect != 0 && challenge.challengeId == reselect) list.SetSelected(list.GetItemCount() - 1);
    if (!mine && !challenge.isPrivate) ++publicCount;
  }
  // Called once both lists are complete, also when no selection survived, so whatever depends on
  // it can follow.
  mChallenges->OnAcceptSelection(*this);
  return publicCount;
}

int32_t CLobbyScreen::DrawRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t) {
  const TColumns* columns = ColumnsOf(list, item);
  // Rows without columns, such as the error row, keep their full width.
  if (!columns || mode != UI_ROW_DRAW_BEFORE) return 0;
  CUIRenderer* renderer = UI().GetContext().renderer;
  const TLobbyRowColumns parts = LobbyRowColumns(rect);
  if (renderer) {
    const uint32_t colour = item->colour ? item->colour : 0xFFFFFFFF;
    renderer->DrawText(columns->player.c_str(), parts.player, 0, list.GetFont(), colour, 1.0f);
    renderer->DrawText(columns->date.c_str(), parts.date, 0, list.GetFont(), colour, 1.0f);
  }
  // The rectangle is passed by reference: narrowing it to the first column leaves the list only
  // that part, clear of the player and date.
  rect = parts.text;
  return 0;
}

const CLobbyScreen::TColumns* CLobbyScreen::ColumnsOf(const CUIListBox& list, const CUIListBoxItem* item) const {
  // Any list other than the games list uses the challenge columns, which the issue and accept
  // lists share by record index.
  const auto& columns = &list == mMyGamesList ? mGameColumns : mChallengeColumns;
  if (!item || item->data < 0 || static_cast<size_t>(item->data) >= columns.size()) return nullptr;
  return &columns[static_cast<size_t>(item->data)];
}

std::u16string CLobbyScreen::PlayerColumn(const CUIListBox& list, int32_t row) const {
  if (row < 0 || row >= list.GetItemCount()) return std::u16string();
  // Sorting and filtering make row numbers differ from record indices, so the way to the columns
  // goes through the item's data.
  const TColumns* columns = ColumnsOf(list, &list.GetItem(row));
  return columns ? columns->player : std::u16string();
}
