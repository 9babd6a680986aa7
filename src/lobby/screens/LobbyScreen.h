#pragma once
// CLobbyScreen (TYPE LOBBY): the play-by-mail lobby as the player sees it, the root of the
// "LOBBY" UI file. It connects and logs in (the login screen "MPLogin"), lists the player's
// games and the open challenges on three tabs, asks for the lists again now and then, filters
// and sorts them, and hands the challenge actions to CLobbyChallengeHooks. The conversation with
// the server is its CLanLobby's, which is also the battle's lobby while the screen exists.
//
// Names, comments and dates from the server are shown as sent, never read as formats. The
// password is read from its box only to be sent, then wiped with the box's text.
#include "lobby/screens/LobbyChallengeHooks.h"
#include "lobby/screens/LobbyLists.h"
#include "lobby/LanLobby.h"
#include "lobby/LobbyHost.h"
#include "lobby/LobbyRequests.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"
#include "ui/files/UIObjectSpec.h"
#include "ui/widgets/UIListBox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLobbyTransport;
class CUIButton;
class CUIManager;

// UI ticks between two requests of the shown tab's list; a refresh by hand waits this long.
inline constexpr int32_t LOBBY_LIST_PERIOD = 2100;
inline constexpr int32_t LOBBY_REFRESH_COOLDOWN = 300;
// The tick counter after a login and on activation: the first tick asks at once.
inline constexpr int32_t LOBBY_TICKS_ASK_NOW = -10;
inline constexpr int32_t LOBBY_TAB_GAMES = 0;
inline constexpr int32_t LOBBY_TAB_ISSUED = 1;
inline constexpr int32_t LOBBY_TAB_ACCEPT = 2;
// A co-op challenge's row colour (ARGB).
inline constexpr uint32_t LOBBY_COOP_COLOUR = 0xFFD0C000;

// A row of the three lists in its columns, left to right: the row's text, the player and the
// date (the accept list's headers stand over them). The date takes a quarter of the row: at
// 640 x 480 the longest date is still whole.
struct TLobbyRowColumns {
  KernelRect text, player, date;
};
TLobbyRowColumns LobbyRowColumns(const KernelRect& row);

// What the lobby screen needs of the program: the game's side of the lobby (starting games,
// the battle's side), the way to the server, and the steps of the game object it asks for.
struct TLobbyScreenServices {
  CLobbyHost* gameHost = nullptr;
  CLobbyTransport* transport = nullptr;
  TLobbyServer server;
  std::function<void()> showMainMenu;
  std::function<void()> requestPrivateMessages;
  std::function<std::unique_ptr<CLobbyChallengeHooks>()> makeChallenges;
};
// Lobby screens made from now on use these.
void SetLobbyScreenServices(TLobbyScreenServices services);

class CLobbyScreen final : public CUIObject, public CLobbyHost {
 public:
  CLobbyScreen(UIObjectId id, CUIObject* parent, const KernelRect& rect);
  ~CLobbyScreen() override;
  // The UI file loader's factory of TYPE LOBBY.
  static CUIObject* Make(const TUIObjectSpec& spec);
  // The screen while it exists, else null.
  static CLobbyScreen* Get();

  void Update(bool active, bool animate) override;
  void Render(float) override {}
  void OnActivate(int32_t value) override;
  void OnDeactivate() override {}
  bool HandleEvent(const CUIEvent* event) override;

  CLanLobby& Lobby() { return mLobby; }
  CLobbyChallengeHooks& Challenges() { return *mChallenges; }
  int32_t Tab() const { return mTab; }
  int32_t GamesFilter() const { return mGamesFilter; }
  int32_t SortMode() const { return mSortMode; }
  uint32_t HiddenFilters() const { return mHidden; }
  int32_t TickCounter() const { return mTicks; }
  int32_t RefreshCooldown() const { return mCooldown; }
  bool RegistrationMode() const { return mRegistering; }
  // The listed record of an own-games or accept-list row (null for none).
  const TLobbyGame* SelectedGame();
  const TLobbyGame* SelectedChallenge(bool own);
  // The wait panel "LobbyTalking" is shown for the lobby until the next list reply.
  void ShowWaitPanel();
  // Shows a yes/no or OK box, closing any box still open: replies come when they come.
  void ShowConfirmBox(const std::u16string& text, std::function<void(int32_t)> callback, uint32_t buttons);
  std::u16string String(const char* tag);
  // The help screen with the text of the tag.
  void ShowHelp(const char* tag);

  // Filling the lists again from the lobby's records (also after a filter or order change);
  // the own-games list selects the game selected before, or else its first row.
  void FillMyGamesList(bool keepSelection);
  // Returns how many public challenges the accept list shows.
  int32_t FillAcceptList();
  // The player column of a row of one of the three lists ("" for none): the name with its
  // award prefix, and for a challenge the challenger's side.
  std::u16string PlayerColumn(const CUIListBox& list, int32_t row) const;

  // CLobbyHost: the screen's own boxes and screens, the game's part through the services.
  std::u16string GetString(const char* tag) override { return String(tag); }
  void ShowError(const std::u16string& text) override;
  void HideScreen(const char* name) override;
  bool StartGame(const std::string& entryText, const void* turn, size_t size, int32_t side, bool over) override;
  int32_t StartSkirmishGame(const char* text, size_t length) override;
  bool HasCampaignRecord(const std::string& entryText, bool skirmish) override;
  int32_t BattleSide() override;
  void ClearPendingTurn() override;
  void UploadErrorLog() override;
  void ShowVersionError(const std::u16string& text) override;
  void OnReplyHandled(uint32_t requestId, int32_t status) override;

 private:
  void InitFromUI();
  void FindWidgets();
  void Connect();
  void LeaveLobby();
  void RequestLists(bool force);
  void ShowTab(int32_t tab);
  void UpdateTabButtons();
  void SetGamesFilter(int32_t filter);
  void OnSortHeader(int32_t key, const CUIEvent& event);
  void ShowLoginScreen(bool registering);
  void OnLoginOK();
  void ShowRegistration();
  // The screen's own controls: true when the event was one of theirs.
  bool HandleOwnControl(CUIObject& control, const CUIEvent& event);
  void CancelWait();
  void OnAcceptListChoice();
  // Reads a box's text, narrowed; false when the box is missing.
  bool ReadBox(const char* name, std::string& out, bool wipe);
  void DownloadSelected();
  void ClaimSelected();
  void CancelSelected();
  static int32_t SelectedRowId(const CUIListBox& list, const std::vector<int32_t>& rowIds);
  void AddGameRow(CUIListBox& list, const TLobbyGame& game, int32_t value, bool challenge, bool acceptList);
  int32_t DrawRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t state);
  struct TColumns;
  const TColumns* ColumnsOf(const CUIListBox& list, const CUIListBoxItem* item) const;

  CUIManager& UI();
  TLobbyScreenServices mServices;
  std::unique_ptr<CLobbyTransport> mNoTransport;
  CLanLobby mLobby;
  std::unique_ptr<CLobbyChallengeHooks> mChallenges;
  int32_t mTicks = LOBBY_TICKS_ASK_NOW;
  int32_t mCooldown = 0;
  int32_t mTab = LOBBY_TAB_GAMES;
  int32_t mGamesFilter = LOBBY_MY_TURN;
  int32_t mSortMode = LOBBY_SORT_PRIVACY;
  uint32_t mHidden = 0;
  bool mActivated = false;
  bool mRegistering = false;
  bool mWaitPanel = false;
  bool mHelpStartGame = true;
  bool mHelpNoGames = true;
  bool mAwardsAsked = false;
  CUIListBox* mMyGamesList = nullptr;
  CUIListBox* mIssueList = nullptr;
  CUIListBox* mAcceptList = nullptr;
  CUIButton* mFilterButtons[6] = {};
  std::vector<bool> mFilterStates;
  TUITexture mLockIcon, mOpenIcon, mTab0, mTab1, mFilterIcon;
  // Per row value of the three lists: the player column and the date column.
  struct TColumns {
    std::u16string player;
    std::u16string date;
  };
  std::vector<TColumns> mGameColumns, mChallengeColumns;
  // The challenge id of each row as the lists were last filled.
  std::vector<int32_t> mGameRowIds, mIssueRowIds, mAcceptRowIds;
};
