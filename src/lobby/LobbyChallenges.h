#pragma once
// CLobbyChallenges: the player's actions on the lobby's games. The new-game screen "MPNewGame"
// (the catalogue of installed scenarios, the sides, the description, the challenge password and
// comment, co-op and skirmish modes) issues a challenge; the lobby's lists accept an open
// challenge (a yes-or-no question with the challenger's comment, then the password of a private
// one), cancel an own challenge, download a game to play its turn and claim a game whose
// opponent does not move; a campaign of the player's folder can be deleted from the catalogue.
//
// The lobby screen owns one and hands it the events of these controls (HandleControl). While
// activated it is the skirmish set-up's lobby: the set-up finds a challenge's campaign armies
// in the catalogue, and its Create in the lobby makes the set-up the challenge's skirmish.
//
// Texts from other players (comments, names) are shown literally, with their control
// characters other than line feeds removed. The password entries are masked and never logged.
#include "game/skirmish/SkirmishInfo.h"
#include "lobby/LobbyCatalogue.h"
#include "lobby/LobbyGame.h"

#include <cstdint>
#include <functional>
#include <string>

class CLanLobby;
class CUIObject;
class CUIListBox;

// The sound a refused entry makes: the interface bank's alarm.
inline constexpr int32_t LOBBY_REFUSED_SAMPLE = 1;
inline constexpr int32_t LOBBY_REFUSED_BANK = 1;
// The private-challenge password entry passes at most this many characters.
inline constexpr size_t LOBBY_ENTERED_PASSWORD_LIMIT = 20;

class CLobbyChallenges final : public CSkirmishLobbyRecords {
 public:
  CLobbyChallenges(CLanLobby& lobby, CSkirmishInfo& setup);
  ~CLobbyChallenges() override;
  CLobbyChallenges(const CLobbyChallenges&) = delete;
  CLobbyChallenges& operator=(const CLobbyChallenges&) = delete;

  // While activated the object is the skirmish set-up's lobby (the one before comes back when
  // deactivated).
  void Activate();
  void Deactivate();
  bool IsActive() const { return mActive; }

  CLobbyCatalogue& Catalogue() { return mCatalogue; }
  bool IsCoop() const { return mCoop; }
  bool IsSkirmishMode() const { return mSkirmishMode; }

  // The controls of the new-game screen and the lobby's game actions, by name; false for a
  // control that is none of them.
  bool HandleControl(CUIObject* control);

  // The new-game screen ------------------------------------------------------------------
  // Empties the password and comment, reads the catalogue again, leaves skirmish mode and
  // fills the list.
  void RefreshNewGameScreen();
  void FillNewGameList();
  // The sides, description and buttons for a row of "MPNewGameList" (-1: none). A campaign
  // header keeps the selection before it.
  void UpdateNewGameButtons(int32_t row);
  // Sends the challenge the screen describes; true when it went.
  bool IssueChallenge();
  // The skirmish screen's Create while the lobby is open: the set-up is the challenge's.
  void TakeSkirmishChoice() override;

  // Games and challenges of the lobby's lists -----------------------------------------------
  // A row of "LobbyAcceptList" chosen: Play follows whether its scenario is installed.
  void UpdateAcceptButtons(int32_t row);
  // "LobbyAcceptPlayButton": the question, with the challenger's comment.
  void ConfirmAccept();
  void OnAcceptConfirmed(int32_t result);
  // A private challenge without a password asks for it first (and stops).
  void AcceptChallenge(const std::string* password);
  // The password entry's answer; true: the entry closes.
  bool OnChallengePasswordEntered(int32_t ok, const char16_t* text);
  void CancelChallenge();
  bool DownloadInstance();
  bool KickPlayer();
  // "MPNewGameDeleteButton": a question, then the user-folder campaign of the selected row
  // deleted.
  void ConfirmDelete();
  void OnDeleteConfirmed(int32_t result);
  bool DeleteNewGameEntry();

  // CSkirmishLobbyRecords.
  const TSkirmishCampaignRecord* FindSkirmishRecord(const char* entryText) override;
  bool IsVersusGame() override { return !mCoop; }
  bool IsCoopGame() override { return mCoop; }

 private:
  // The catalogue record of a scenario row of "MPNewGameList", or null.
  const TLobbyRecord* RecordOfRow(int32_t row) const;
  const TLobbyRecord* SelectedRecord() const;
  // The entry of a lobby list's selected row (the row's value indexes `games`); null without a
  // selection.
  const TLobbyGame* SelectedEntry(const char* listName, const std::vector<TLobbyGame>& games) const;
  // The set-up's campaign record of the catalogue, or null.
  const TLobbyRecord* SetupCampaign() const;
  void ShowWaitPanel();
  void ShowHelp(const char* tag);
  // A question (or a note without a callback); one open before is closed first.
  void Confirm(const std::u16string& text, std::function<void(int32_t)> callback, uint32_t buttons);

  CLanLobby& mLobby;
  CSkirmishInfo& mSetup;
  CLobbyCatalogue mCatalogue;
  CSkirmishLobbyRecords* mPrevious = nullptr;
  bool mActive = false;
  bool mCoop = false;
  bool mSkirmishMode = false;
  bool mIssuedHelp = true;
  bool mHotseatWarned = false;
  int32_t mNewGameRow = -1;  // the scenario row the side list and buttons show
  TLobbyGame mAccepting;     // the challenge being accepted
};
