#pragma once
// CLanLobby: the play-by-mail lobby's conversation with its server. It logs in, lists the
// player's games and the open challenges, issues, accepts, cancels and claims challenges,
// downloads a game and starts it, and packs and uploads the turns the battle writes (it is the
// battle's lobby seam). Requests go out through a transport under the requester tag 6775; the
// replies are taken one a frame by ProcessReplies.
//
// The server, its replies and the game files it hands over are outside input: they are read
// without a fatal report, and what cannot be read is refused with a box, the lobby's state
// kept. No query, password, cookie or reply body reaches the log.
//
// Main thread only.
#include "battle/seams/BattleLobby.h"
#include "lobby/LobbyBodies.h"
#include "lobby/LobbyGame.h"
#include "lobby/LobbyRequests.h"

#include <cstdint>
#include <string>
#include <vector>

class CLobbyHost;
class CLobbyTransport;
struct HTTPResult;

// Pending bits of the list requests: a list is not asked again while its bit is set.
inline constexpr uint32_t LOBBY_PENDING_GAMES = 1;
inline constexpr uint32_t LOBBY_PENDING_CHALLENGES = 4;
// Login names and passwords are shorter than this; e-mail addresses at most 255 characters.
inline constexpr size_t LOBBY_NAME_LIMIT = 20;
inline constexpr size_t LOBBY_EMAIL_LIMIT = 255;
// A challenge password has 4 to 16 characters; a comment is escaped into 64 bytes.
inline constexpr size_t LOBBY_PASSWORD_MIN = 4;
inline constexpr size_t LOBBY_PASSWORD_MAX = 16;
inline constexpr size_t LOBBY_COMMENT_SIZE = 64;
// The upload result when no reply came (a transport failure or a status outside 2xx).
inline constexpr int32_t LOBBY_UPLOAD_NO_REPLY = -10;
inline constexpr int32_t LOBBY_UPLOAD_CANCELLED = -99;

// A challenge as the new-game screen gives it.
struct TLobbyChallenge {
  std::string entryText;        // the campaign entry; a skirmish's is "<name>*SKIRMISH"
  uint32_t kind = 0;            // the entry's kind: co-op for 2 and 3
  int32_t sideIndex = 0;        // the challenger's side, 0 or 1
  std::string gameName;         // at most 63 characters
  std::string password;         // "" for a public challenge
  std::u16string comment;
  bool hasMapCRC = false;       // scenario challenges
  uint32_t mapCRC = 0;
  bool skirmish = false;
  Json::Value skirmishKeys;     // a skirmish's settings keys
};

class CLanLobby final : public CBattleLobby {
 public:
  CLanLobby(CLobbyHost& host, CLobbyTransport& transport, TLobbyServer server);
  ~CLanLobby() override;
  CLanLobby(const CLanLobby&) = delete;
  CLanLobby& operator=(const CLanLobby&) = delete;

  // Connecting: false (nothing sent) without a server or a network; else the version request.
  bool Connect();
  bool IsConnected() const { return mConnected; }
  bool IsLoggedIn() const { return mLoggedIn; }
  // Whether a password is still held: only from a registration until its own login is sent
  // and answered.
  bool HoldsPassword() const { return mPassword.find_first_not_of('\0') != std::string::npos; }
  // Whether the server's version reply has come and allows this program.
  bool VersionAccepted() const { return mVersionAccepted; }
  // Leaving the lobby: not connected, not logged in, the lists and the held turn dropped,
  // the password wiped.
  void ResetState();
  // Logging out: the server's session cookies are forgotten and the password wiped.
  void LogOut();
  // The lists emptied and no list request counted as out (the lobby screen's activation).
  void ResetLists();
  // The player gave up waiting for the upload.
  void CancelUpload() { mUploadResult = LOBBY_UPLOAD_CANCELLED; }

  // False (nothing sent) for a name or password of 20 characters or more. The server's old
  // session cookies are forgotten first; the password is wiped once the reply came.
  bool SendLogin(const std::string& login, const std::string& password);
  // Nothing is sent unless the passwords match and every text is within its limit.
  bool SendRegister(const std::string& login, const std::string& password, const std::string& repeated,
                    const std::string& email);
  // Both lists, each unless its request is still out.
  void RequestLists();
  // One list unless its request is still out; true when it was sent.
  bool RequestGamesList();
  bool RequestChallengeList();
  bool IssueChallenge(const TLobbyChallenge& challenge);
  // A private challenge needs its password (false and nothing sent without one); a password of
  // 20 characters or more is not sent.
  bool AcceptChallenge(const TLobbyGame& challenge, const std::string& password);
  void CancelChallenge(int32_t challengeId);
  // Makes the game the current one and asks for its file; a game whose scenario the player
  // lacks is refused with a box.
  bool DownloadInstance(const TLobbyGame& game);
  bool KickPlayer(const TLobbyGame& game);
  // The player's award list, answered to the game object; not sent before a login.
  bool RequestAwards();

  // What the server sent for a download: starts the game it holds, or says why not.
  void HandleDownloadedInstance(const std::string& body);
  // Inflates the held "RUNNING#" file and starts its turn.
  bool DecompressTurn();
  // A game file of the user folder as if downloaded: "SAVES/DEBUG.TXT" names the login
  // (LOGIN), the two players (PLAYER1, PLAYER2) and the file in "SAVES" (FILENAME, a plain
  // name). False when any is missing or the file cannot be read.
  bool LoadDebugTurn();

  const std::vector<TLobbyGame>& MyGames() const { return mMyGames; }
  const std::vector<TLobbyGame>& Challenges() const { return mAccepts; }
  // The status of the last list reply that failed (0 when it was read).
  int32_t GamesListStatus() const { return mGamesStatus; }
  uint32_t PendingLists() const { return mPending; }
  const TLobbyGame& CurrentGame() const { return mGame; }
  bool IsCoopGame() const { return mCoop; }
  bool IsSkirmish() const { return mSkirmish; }
  int32_t UploadResult() const { return mUploadResult; }
  const std::string& LoginName() const { return mLogin; }

  // CBattleLobby.
  const char* GetPlayerName(std::int32_t side) override;
  const char* GetLocalPlayerName() override { return mLogin.c_str(); }
  std::int32_t GetLocalSide() override { return mOwnSide; }
  std::int32_t GetSideToMove() override { return mHasGame ? static_cast<int32_t>(mGame.turnSide) : -1; }
  std::int32_t GetGameSide() override { return mHasGame ? mOwnSide : -1; }
  bool IsOnlineVersusGame() override { return mHasGame && !mCoop; }
  bool IsReplayable() override { return mHasGame && mGame.gameOver; }
  bool HasDownloadedTurn() override { return !mDownloaded.empty(); }
  bool LoadDownloadedTurn() override { return DecompressTurn(); }
  // Packs the turn and posts it; `chatOnly` keeps the move with this player.
  bool SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) override;
  void KeepSentTurnNote(const std::string& note) override { mUploadNote = note; }
  bool SentTurnNote(std::string& note) override;
  void LogGameInfo() override;
  // Takes one reply, if any; returns the upload result (-9999 while an upload waits).
  std::int32_t ProcessReplies() override;

 private:
  bool Send(uint32_t id, const CLobbyQuery& query, std::string body = {});
  void ShowErrorNumber(int32_t number);
  void ShowErrorText(const char* tag, const std::string& tail);
  void Dispatch(const HTTPResult& result, const std::string& body);
  // After the player's accept, cancel or claim: both lists, and a list still out is asked again
  // once its reply, which predates the change, has come.
  void RequestListsAfterChange();
  void AskAgainIfStale(uint32_t list);
  void OnInfoReply(const std::string& body);
  void OnLoginReply(const std::string& body);
  void OnRegisterReply(const std::string& body);
  bool MissingScenario(const std::string& entryText, bool skirmish);
  // The record of the turn this machine sent last in the game in hand, as its own side (a
  // game against oneself keeps one a side): "SAVES/SENT/G<instance>S<side>.TXT".
  std::string SentTurnRecordName() const;
  // Written once the server has taken the upload: the turn number it went up with, whether it
  // passed the move, the CRC32 of the turn file and the battle's note.
  void KeepSentTurnRecord();
  // A downloaded turn checked against that record: the same turn back (its number and bytes),
  // or the next turn number, whose battle then checks the note; anything else is refused with
  // a box. A game without a record has nothing to check by.
  bool CheckAgainstSentTurn(const std::vector<uint8_t>& turn);
  bool StartFromEntry(const std::string& text, const void* turn, size_t size, int32_t side, bool over);

  CLobbyHost& mHost;
  CLobbyTransport& mTransport;
  TLobbyServer mServer;
  bool mConnected = false;
  bool mLoggedIn = false;
  bool mVersionAccepted = false;
  std::string mLogin;
  std::string mPassword;
  uint32_t mPending = 0;
  uint32_t mStale = 0;  // pending lists asked before the last change: asked again on their reply
  int32_t mGamesStatus = 0;
  std::vector<TLobbyGame> mMyGames;
  std::vector<TLobbyGame> mAccepts;
  bool mHasGame = false;
  TLobbyGame mGame;
  std::string mEntryText;  // the current game's campaign entry
  int32_t mOwnSide = 0;
  bool mCoop = false;
  bool mSkirmish = false;
  int32_t mUploadResult = 0;
  std::string mDownloaded;  // the held "RUNNING#" file
  // The upload out: its turn number, whether it passes the move, the turn's CRC32, the note.
  int32_t mUploadTurnNum = 0;
  bool mUploadPasses = false;
  uint32_t mUploadCRC = 0;
  std::string mUploadNote;
  // The record of the turn the held download answers, for the battle's check ("" for none).
  std::string mAnsweredRecord;
};
