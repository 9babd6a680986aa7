/*
 * Carries the lobby's conversation with its server: queries are built here, pass through Send to
 * the transport, and come back through ProcessReplies, which gives a finished reply to Dispatch.
 * Connect has to run first, because Send refuses while mConnected is false. The two list requests
 * share the bits in mPending and mStale, which prevent doubled requests and repeat those overtaken
 * by a change. A download fixes mGame, mOwnSide and mEntryText before its reply comes, and
 * SendTurn later packs and addresses the upload from them. An upload the server takes leaves a
 * record on disk, and the next downloaded turn of that game is checked against it.
 */
#include "lobby/LanLobby.h"

#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/UserFile.h"
#include "game/campaign/CampaignEntry.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/KernelVersion.h"
#include "lobby/LobbyHost.h"
#include "lobby/LobbyReplies.h"
#include "lobby/LobbyText.h"
#include "lobby/LobbyTransport.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr size_t kGameNameLimit = 63;
constexpr size_t kKickedNameLimit = 20;
constexpr size_t kLoginLineSize = 32;
constexpr size_t kInfoLineSize = 256;

// Player names go through this, so a login typed as "PLAYER" still matches "Player" in a listed
// game.
bool EqualNoCase(const std::string& a, const std::string& b) { return KernelStricmp(a.c_str(), b.c_str()) == 0; }

// One byte becomes one UTF-16 unit from 0 to 255; nothing is decoded as UTF-8. The step through
// unsigned char matters where char is signed: byte 0xE9 would otherwise widen to 0xFFE9.
std::u16string Widen(const std::string& text) {
  std::u16string out;
  for (const char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// The entry part of "<entry>?<options>".
std::string EntryPart(const std::string& text) { return text.substr(0, text.find('?')); }

// Kinds 2 and 3 are the co-op ones, both for a challenge being issued and for a game being
// started.
bool IsCoopKind(uint32_t kind) { return kind == 2 || kind == 3; }

}  // namespace

// The host and the transport are held by reference, so both must outlive the lobby.
CLanLobby::CLanLobby(CLobbyHost& host, CLobbyTransport& transport, TLobbyServer server)
    : mHost(host), mTransport(transport), mServer(std::move(server)) {}

CLanLobby::~CLanLobby() { WipeText(mPassword); }

bool CLanLobby::Connect() {
  if (!mServer.IsSet() || !mTransport.IsConnected()) return false;
  // Set before the request goes out, since Send returns false while it is unset.
  mConnected = true;
  // An approval from an earlier connection does not carry over; OnInfoReply decides anew.
  mVersionAccepted = false;
  return Send(LOBBY_INFO, CLobbyQuery());
}

// The login name, mGame and the last upload result stay. With mHasGame false the side getters
// answer -1 and SendTurn refuses, and with mConnected false ProcessReplies takes nothing from the
// transport.
void CLanLobby::ResetState() {
  mConnected = false;
  mLoggedIn = false;
  mVersionAccepted = false;
  mPending = 0;
  mStale = 0;
  mMyGames.clear();
  mAccepts.clear();
  mDownloaded.clear();
  mAnsweredRecord.clear();
  mHasGame = false;
  WipeText(mPassword);
}

// Clearing the pending bits does not recall a request already out: its reply is still parsed when
// it comes. It only lets the next RequestLists send at once.
void CLanLobby::ResetLists() {
  mPending = 0;
  mStale = 0;
  mGamesStatus = 0;
  mMyGames.clear();
  mAccepts.clear();
}

void CLanLobby::LogOut() {
  mTransport.ForgetCookies(mServer.host);
  ResetState();
}

// True means the call was handed to the transport, not that the server answered. Callers change
// their own state only after that where a failed send must leave no trace, as with the pending
// bits and the upload result.
bool CLanLobby::Send(uint32_t id, const CLobbyQuery& query, std::string body) {
  if (!mConnected) return false;
  TLobbyCall call;
  if (!LobbyMakeCall(mServer, id, query.Text(), call)) {
    // Free texts are limited, so only an odd server address or a very long name gets here.
    mHost.ShowError(mHost.GetString("IDS_MP_REQUEST_TOO_LONG"));
    return false;
  }
  call.body = std::move(body);
  mTransport.Send(call);
  return true;
}

// The number becomes part of the text's tag: 7 looks up "IDS_LOGIN_ERROR7", and a negative number
// keeps its minus sign.
void CLanLobby::ShowErrorNumber(int32_t number) {
  mHost.ShowError(mHost.GetString(("IDS_LOGIN_ERROR" + std::to_string(number)).c_str()));
}

void CLanLobby::ShowErrorText(const char* tag, const std::string& tail) {
  mHost.ShowError(mHost.GetString(tag) + Widen(tail));
}

bool CLanLobby::SendLogin(const std::string& login, const std::string& password) {
  // The limit itself is excluded, so 19 characters is the longest name or password that goes out.
  if (login.size() >= LOBBY_NAME_LIMIT || password.size() >= LOBBY_NAME_LIMIT) return false;
  mTransport.ForgetCookies(mServer.host);
  mLogin = login;
  // OnRegisterReply passes mPassword itself as the argument, and then there is nothing to copy.
  // The copy stays held until OnLoginReply wipes it.
  if (&password != &mPassword) mPassword = password;
  return Send(LOBBY_LOGIN, CLobbyQuery().Add("login", login).Add("password", password));
}

bool CLanLobby::SendRegister(const std::string& login, const std::string& password, const std::string& repeated,
                             const std::string& email) {
  // Name and password stop short of their limit (19 of 20), while an e-mail address may reach its
  // limit of 255.
  if (password != repeated || login.size() >= LOBBY_NAME_LIMIT || password.size() >= LOBBY_NAME_LIMIT ||
      email.size() > LOBBY_EMAIL_LIMIT) {
    return false;
  }
  if (!Send(LOBBY_REGISTER, CLobbyQuery().Add("login", login).Add("password", password).Add("email", email)))
    return false;
  // Kept only once the request is out: OnRegisterReply logs in with these two when the server
  // accepts.
  mLogin = login;
  mPassword = password;
  return true;
}

void CLanLobby::RequestLists() {
  RequestGamesList();
  RequestChallengeList();
}

// Example: the games list is out (bit 1) and the challenges are not. mStale becomes 1,
// RequestLists skips the games and asks for the challenges, and mPending is 5. When the old games
// reply comes, AskAgainIfStale sends a second games request.
void CLanLobby::RequestListsAfterChange() {
  // A list still out was asked before the change: its reply shows the lists as they were, so a
  // fresh request follows it.
  mStale |= mPending;
  RequestLists();
}

bool CLanLobby::RequestGamesList() {
  // The bit is set only after a successful Send. Set earlier, a failed send would block the list,
  // as no reply would come to clear it.
  if ((mPending & LOBBY_PENDING_GAMES) || !Send(LOBBY_GAMES, CLobbyQuery())) return false;
  mPending |= LOBBY_PENDING_GAMES;
  return true;
}

// The caller must have cleared the list's pending bit first, or the request below would be turned
// down. The stale bit goes before the request, so a change causes one repeat and not a loop.
void CLanLobby::AskAgainIfStale(uint32_t list) {
  if (!(mStale & list)) return;
  mStale &= ~list;
  if (list == LOBBY_PENDING_GAMES) {
    RequestGamesList();
  } else {
    RequestChallengeList();
  }
}

bool CLanLobby::RequestChallengeList() {
  if ((mPending & LOBBY_PENDING_CHALLENGES) || !Send(LOBBY_CHALLENGES, CLobbyQuery())) return false;
  mPending |= LOBBY_PENDING_CHALLENGES;
  return true;
}

// The order of the steps follows the checksums: the misc text and the body are finished first,
// then measured, and only then does the query carry their CRC32 values and the body's size.
bool CLanLobby::IssueChallenge(const TLobbyChallenge& challenge) {
  if (challenge.sideIndex != 0 && challenge.sideIndex != 1) return false;
  if (!challenge.password.empty() &&
      (challenge.password.size() < LOBBY_PASSWORD_MIN || challenge.password.size() > LOBBY_PASSWORD_MAX)) {
    mHost.ShowError(mHost.GetString("IDS_MP_BADPASSWORD"));
    return false;
  }
  TMiscData misc;
  misc.mapName = challenge.entryText;
  misc.coop = IsCoopKind(challenge.kind);
  // A skirmish sends its settings keys instead of a map checksum, even if the caller filled in
  // hasMapCRC.
  misc.hasMapCRC = challenge.hasMapCRC && !challenge.skirmish;
  misc.mapCRC = challenge.mapCRC;
  if (challenge.skirmish) misc.skirmishKeys = challenge.skirmishKeys;
  char comment[LOBBY_COMMENT_SIZE];
  EscapeWideText(challenge.comment, comment, sizeof comment);
  misc.comment = comment;
  // Built once and used for both the field and its CRC32, so the two cannot disagree.
  const std::string miscText = WriteMiscData(misc);
  const std::string body =
      challenge.skirmish
          ? MakeNewSkirmishBody(WriteCompactJson(challenge.skirmishKeys) + "\n", challenge.sideIndex, mLogin)
          : MakeNewGameBody(challenge.entryText, challenge.sideIndex, mLogin);
  const TLobbyBodyCheck check = CheckLobbyBody(body);
  CLobbyQuery query;
  // A longer game name is cut to its first 63 bytes and not refused, unlike a password of the
  // wrong length.
  query.Add("GameName", challenge.gameName.substr(0, kGameNameLimit))
      .Add("ChallengerSide", LobbySideNumber(challenge.sideIndex))
      .Add("PlayersNum", 2)
      .Add("ProductID", 0)
      .Add("InitialTurnNum", 1)
      .Add("MiscData", miscText)
      .AddUnsigned("MiscDataCRC32", CRC32(miscText.data(), static_cast<uint32_t>(miscText.size())));
  if (!challenge.password.empty()) query.Add("ChallengePassword", challenge.password);
  query.AddUnsigned("FileSize", check.fileSize).AddUnsigned("CRC32", check.crc32);
  return Send(LOBBY_ISSUE, query, body);
}

bool CLanLobby::AcceptChallenge(const TLobbyGame& challenge, const std::string& password) {
  if (challenge.isPrivate && password.empty()) return false;
  // Any value of LobbyGameSide but 1 names the challenger in PlayerNext and sends PlayerSide 1.
  // The value 1 names this player and sends PlayerSide 2. SideNext is 2 either way.
  const bool challengerFirst = LobbyGameSide(challenge.side) != 1;
  CLobbyQuery query;
  query.Add("ChallengeID", challenge.challengeId)
      .AddUnsigned("PreviousMiscDataCRC32", challenge.miscDataCRC)
      .Add("PlayerSide", challengerFirst ? 1 : 2)
      .Add("PlayerNext", challengerFirst ? challenge.playerName[0] : mLogin)
      .Add("SideNext", 2);
  // A password at or over the limit is left out, but the acceptance itself still goes out.
  if (challenge.isPrivate && password.size() < LOBBY_NAME_LIMIT) query.Add("ChallengePassword", password);
  if (!Send(LOBBY_ACCEPT, query)) return false;
  // Asked right behind the acceptance, without waiting for its reply; that is why Dispatch
  // requests no lists for LOBBY_ACCEPT.
  RequestListsAfterChange();
  return true;
}

void CLanLobby::CancelChallenge(int32_t challengeId) {
  if (Send(LOBBY_CANCEL, CLobbyQuery().Add("ChallengeID", challengeId))) RequestListsAfterChange();
}

bool CLanLobby::DownloadInstance(const TLobbyGame& game) {
  if (game.missingScenario) {
    mHost.ShowError(mHost.GetString("IDS_MP_MISSING_SCENARIO"));
    return false;
  }
  // With two different players the own side is the index of the name equal to the login, and 0 if
  // neither is. With equal names the comparison cannot tell the sides apart, so the turn decides:
  // turn 1 gives side 0, a later turn with turnSide 1 gives side 1.
  if (!EqualNoCase(game.playerName[0], game.playerName[1])) {
    mOwnSide = EqualNoCase(game.playerName[0], mLogin) ? 0 : EqualNoCase(game.playerName[1], mLogin) ? 1 : 0;
  } else {
    // A game against oneself: the side to move, but the first turn is side 0's.
    mOwnSide = game.turnNum == 1 ? 0 : static_cast<int32_t>(game.turnSide);
  }
  // Stored before the request, because the reply's handler checks the file against mGame.fileCRC
  // and the form against mOwnSide.
  mGame = game;
  mHasGame = true;
  mEntryText = game.mapName;
  return Send(LOBBY_DOWNLOAD, CLobbyQuery().Add("InstanceID", game.instanceId));
}

// Works from the listed game passed in, not from mGame. The turn number is sent unchanged with
// GameOver set, and the checksums of the listed misc data and file tell the server which state the
// claim refers to.
bool CLanLobby::KickPlayer(const TLobbyGame& game) {
  const std::string body = MakeKickBody(game.turnPlayer);
  const TLobbyBodyCheck check = CheckLobbyBody(body);
  CLobbyQuery query;
  query.Add("InstanceID", game.instanceId)
      .Add("PlayerNext", game.turnPlayer)
      .AddUnsigned("PreviousMiscDataCRC32", game.miscDataCRC)
      .Add("TurnNum", game.turnNum)
      .Add("GameOver", 1)
      .AddUnsigned("FileSize", check.fileSize)
      .AddUnsigned("CRC32", check.crc32)
      .AddUnsigned("PreviousCRC32", game.fileCRC);
  return Send(LOBBY_KICK, query, body);
}

bool CLanLobby::RequestAwards() {
  if (mLogin.empty()) return false;
  return Send(LOBBY_AWARDS, CLobbyQuery().Add("login", mLogin));
}

// The pointer leads into mGame, so it holds only until another game becomes the current one.
const char* CLanLobby::GetPlayerName(std::int32_t side) {
  if (!mHasGame || side < 0 || side > 1) return "";
  return mGame.playerName[side].c_str();
}

bool CLanLobby::SendTurn(const std::vector<std::uint8_t>& turnFile, bool chatOnly, bool winnerSet) {
  if (!mHasGame || !mConnected) return false;
  std::string body;
  // The size test comes first because packing and CRC32 both take a 32-bit length. On failure
  // nothing is sent and mUploadResult keeps its value.
  if (turnFile.size() > UINT32_MAX ||
      !PackTurnBody(mEntryText, turnFile.data(), static_cast<uint32_t>(turnFile.size()), body)) {
    KernelDebugPrint("Players: %s -vs- %s\n", mGame.playerName[0].c_str(), mGame.playerName[1].c_str());
    KernelDebugPrint("Map: %s\n", mGame.mapName.c_str());
    mHost.UploadErrorLog();
    return false;
  }
  const bool pass = !chatOnly;
  const int32_t side = mHost.BattleSide() == 1 ? 1 : 0;
  std::string next = mLogin;
  // A message only leaves the move with this player; a real turn names the other one. In a game
  // against oneself both names are equal, so the result is the same login.
  if (pass) next = EqualNoCase(mGame.playerName[0], mLogin) ? mGame.playerName[1] : mGame.playerName[0];
  const TLobbyBodyCheck check = CheckLobbyBody(body);
  CLobbyQuery query;
  // Passing from battle side 0 sends SideNext 1 and from side 1 sends 2; a message only sends 2
  // and 1 instead. A passing turn also raises the number, so a game at turn 7 goes up as 8, while
  // a message stays at 7.
  query.Add("InstanceID", mGame.instanceId)
      .Add("PlayerNext", next)
      .Add("SideNext", pass ? side + 1 : 2 - side)
      .Add("TurnNum", mGame.turnNum + (pass ? 1 : 0))
      .Add("GameOver", winnerSet ? 1 : 0)
      .AddUnsigned("FileSize", check.fileSize)
      .AddUnsigned("CRC32", check.crc32)
      .Add("Resigned", 0);
  // The queue keeps running: the lobby's own requests make way for the upload, and a list
  // dropped so is asked again.
  mTransport.Purge(LOBBY_REQUESTER);
  // The purged list requests get no reply that would clear their bits, and bits left set would
  // block both lists from then on.
  mPending = 0;
  mStale = 0;
  if (!Send(LOBBY_UPLOAD, query, std::move(body))) return false;
  // Reached only when the upload was handed over, so a refused Send never starts a wait.
  mUploadResult = LOBBY_UPLOAD_WAITING;
  // These values wait in memory until the server takes the turn, when KeepSentTurnRecord writes
  // them out.
  mUploadTurnNum = mGame.turnNum + (pass ? 1 : 0);
  mUploadPasses = pass;
  // Taken over the turn file as it is before packing, because CheckAgainstSentTurn compares it
  // with the unpacked turn.
  mUploadCRC = CRC32(turnFile.data(), static_cast<uint32_t>(turnFile.size()));
  return true;
}

// Instance 512 played as side 1 gives "SAVES/SENT/G512S1.TXT".
std::string CLanLobby::SentTurnRecordName() const {
  return "SAVES/SENT/G" + std::to_string(mGame.instanceId) + "S" + std::to_string(mOwnSide) + ".TXT";
}

void CLanLobby::KeepSentTurnRecord() {
  if (!mHasGame) return;
  // The battle's note follows the SENTTURN chunk in the same file, and SentTurnNote later hands
  // out the whole text, chunk included.
  const std::string record = KernelFormat("[SENTTURN]\nTURNNUM %d\nPASSED %d\nCRC %08X\n\n", mUploadTurnNum,
                                          mUploadPasses ? 1 : 0, mUploadCRC) +
                             mUploadNote;
  // The next turn received is then checked by nothing: the log says so.
  if (!WriteNamedUserFile(SentTurnRecordName().c_str(), record))
    KernelWarning("The record of the sent turn could not be kept: the answer to it goes unchecked");
}

// Example: the last turn went up as 8 and passed the move. A download listed at 9 is accepted, and
// so is 8 with the same bytes; 8 with other bytes, 7 or 10 is refused. Had it been a message only,
// just 8 with the same bytes would do. Without a readable record the turn is let through.
bool CLanLobby::CheckAgainstSentTurn(const std::vector<uint8_t>& turn) {
  mAnsweredRecord.clear();
  char path[KERNEL_MAX_PATH];
  std::vector<char> text;
  if (!mHasGame || !UserFilePath(SentTurnRecordName().c_str(), path) || !ReadWholeFile(path, text)) return true;
  // Parse errors are returned and not reported as fatal, so HasError must be asked before a chunk
  // is looked up.
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = file.HasError() ? nullptr : file.FindChunk("SENTTURN");
  int32_t turnNum = 0;
  bool passed = false;
  uint32_t crc = 0;
  if (!chunk || !chunk->GetValue("TURNNUM", turnNum) || !chunk->GetBool("PASSED", passed) || !chunk->GetHex("CRC", crc)) {
    KernelWarning("The record of the turn sent last in game %d cannot be read: the turn goes unchecked", mGame.instanceId);
    return true;
  }
  // This machine's own turn back: a message only, or the last turn of a finished game.
  if (mGame.turnNum == turnNum && CRC32(turn.data(), static_cast<uint32_t>(turn.size())) == crc) return true;
  // The record is a file and may hold any number; the INT32_MAX test keeps turnNum + 1 from
  // overflowing. Only this case stores the record, so the player's own turn coming back gives the
  // battle no note.
  if (passed && turnNum < INT32_MAX && mGame.turnNum == turnNum + 1) {
    mAnsweredRecord.assign(text.begin(), text.end());
    return true;
  }
  KernelWarning("The downloaded turn of game %d is refused: listed at turn %d, the turn sent last went up as %d%s",
                mGame.instanceId, mGame.turnNum, turnNum, passed ? "" : " (a message only)");
  mHost.ShowError(mHost.GetString("IDS_MP_TURN_OUT_OF_STEP"));
  return false;
}

bool CLanLobby::SentTurnNote(std::string& note) {
  // Once: the load of the download it came with checks by it, a later load by nothing.
  if (mAnsweredRecord.empty()) return false;
  note = std::move(mAnsweredRecord);
  // A moved-from string has no guaranteed content, and the emptiness test above relies on it being
  // empty.
  mAnsweredRecord.clear();
  return true;
}

void CLanLobby::LogGameInfo() {
  KernelDebugPrint("INFO: %d %s %s\n", mGame.challengeId, mGame.playerName[0].c_str(), mGame.playerName[1].c_str());
  KernelDebugPrint("Map: %s\n", mGame.mapName.c_str());
}

// Progress results are passed over, and the first finished reply ends the loop, so one call
// handles at most one reply and the rest wait for later frames. The upload result is returned
// whatever kind of reply was taken.
std::int32_t CLanLobby::ProcessReplies() {
  if (!mConnected) return mUploadResult;
  std::this_thread::yield();
  HTTPResult result;
  while (mTransport.TakeResult(LOBBY_REQUESTER, result)) {
    if (result.IsProgress()) continue;
    // A reply that did not arrive whole, or came with a failing status, counts as empty.
    const std::string body = result.Succeeded() ? std::move(result.body) : std::string();
    Dispatch(result, body);
    break;
  }
  return mUploadResult;
}

// The first switch acts on the reply, the second tells the host. A break inside a case, such as
// after a refused challenge, still reaches the second switch; only an unknown request id returns
// without telling the host.
void CLanLobby::Dispatch(const HTTPResult& result, const std::string& body) {
  switch (result.requestId) {
    case LOBBY_INFO:
      OnInfoReply(body);
      break;
    case LOBBY_LOGIN:
      OnLoginReply(body);
      break;
    case LOBBY_REGISTER:
      OnRegisterReply(body);
      break;
    case LOBBY_CHALLENGES:
      // Cleared before AskAgainIfStale below, which could not send the repeat otherwise.
      mPending &= ~LOBBY_PENDING_CHALLENGES;
      // The wait panel waits for the lists as they are after the player's action.
      if (!(mStale & LOBBY_PENDING_CHALLENGES)) mHost.HideScreen("LobbyTalking");
      // An empty reply leaves the list from the last good one in place.
      if (body.empty()) {
        KernelDebugPrint("Got empty return message from list_challenges\n");
      } else {
        ParseChallengeList(
            body, [this](const std::string& entry, bool skirmish) { return MissingScenario(entry, skirmish); },
            mAccepts);
      }
      AskAgainIfStale(LOBBY_PENDING_CHALLENGES);
      break;
    case LOBBY_GAMES:
      mPending &= ~LOBBY_PENDING_GAMES;
      if (body.empty()) {
        KernelDebugPrint("Got empty return message from games_list\n");
      } else {
        mGamesStatus = ParseGamesList(
            body, mLogin, [this](const std::string& entry, bool skirmish) { return MissingScenario(entry, skirmish); },
            mMyGames);
      }
      AskAgainIfStale(LOBBY_PENDING_GAMES);
      break;
    case LOBBY_ISSUE:
      if (!body.empty()) {
        if (const int32_t status = ParseStatusToken(body); status != 0) {
          ShowErrorNumber(status);
          break;
        }
      }
      // The help box tells the player his challenge waits under his challenges: it is there
      // at once, not at the next timed refresh half a minute later.
      RequestListsAfterChange();
      break;
    case LOBBY_ACCEPT:
      if (!body.empty()) {
        const int32_t status = ParseStatusToken(body);
        if (status == LOBBY_ERROR_BAD_PASSWORD) {
          mHost.ShowError(mHost.GetString("IDS_MP_INVALIDPASSWORD"));
        } else if (status != 0) {
          ShowErrorNumber(status);
        }
      }
      break;
    case LOBBY_DOWNLOAD:
      mHost.HideScreen("LobbyTalking");
      HandleDownloadedInstance(body);
      break;
    case LOBBY_UPLOAD:
      // An answer that says nothing does not say the turn was taken: it counts as no reply,
      // so the wait ends and the turn is still the player's to send.
      if (!result.Succeeded() || body.empty()) {
        mUploadResult = LOBBY_UPLOAD_NO_REPLY;
      } else {
        const int32_t status = ParseStatusToken(body);
        // Both success codes become 0, so whoever polls ProcessReplies has one value to test for.
        mUploadResult = status == 0 || status == LOBBY_UPLOAD_ACCEPTED ? 0 : status;
        // Written only on success: after a refused upload the record of the turn before it still
        // stands.
        if (mUploadResult == 0) KeepSentTurnRecord();
      }
      break;
    case LOBBY_CANCEL:
      mHost.HideScreen("LobbyTalking");
      break;
    case LOBBY_KICK:
      RequestListsAfterChange();
      mHost.HideScreen("LobbyTalking");
      if (!body.empty()) {
        if (const int32_t status = ParseStatusToken(body); status != 0) ShowErrorNumber(status);
      }
      break;
    default:
      return;
  }
  // The login's own replies told the host themselves.
  switch (result.requestId) {
    case LOBBY_INFO:
    case LOBBY_LOGIN:
    case LOBBY_REGISTER:
      break;
    case LOBBY_GAMES:
      mHost.OnReplyHandled(LOBBY_GAMES, mGamesStatus);
      break;
    default:
      mHost.OnReplyHandled(result.requestId, 0);
      break;
  }
}

void CLanLobby::OnInfoReply(const std::string& body) {
  if (body.empty()) return;
  char line[kInfoLineSize];
  // The reply is a first line followed by JSON; npos means that nothing follows the line, and root
  // then stays null.
  const size_t rest = ReadReplyLine(body, line, sizeof line);
  Json::Value root;
  if (rest != std::string::npos) ParseLobbyJson(body.data() + rest, body.data() + body.size(), root);
  const Json::Value& info = JsonFirstObject(root);
  // Stays 0 when the reply names no version as a string, and 0 passes the comparison below. The
  // text is read as hexadecimal: "10A" is 266.
  uint32_t version = 0;
  if (info.isObject() && info["clientVersion"].isString())
    version = static_cast<uint32_t>(std::strtoul(info["clientVersion"].asString().c_str(), nullptr, 16));
  mVersionAccepted = version <= GetGameVersion();
  if (!mVersionAccepted) mHost.ShowVersionError(mHost.GetString("IDS_MP_VERSION_ERROR"));
  mHost.OnReplyHandled(LOBBY_INFO, mVersionAccepted ? 0 : 1);
}

// Success takes two zeros, one on the first line and one in the JSON's ErrorCode. The error starts
// as "empty reply" and becomes "no error code" once the first line reads 0, so a reply that breaks
// off at either step still ends as a failure. An ErrorCode that is not a JSON string counts as
// absent.
void CLanLobby::OnLoginReply(const std::string& body) {
  int32_t error = LOBBY_ERROR_EMPTY_REPLY;
  if (!body.empty()) {
    char line[kLoginLineSize];
    const size_t rest = ReadReplyLine(body, line, sizeof line);
    error = ParseSmallInt(line);
    if (error == 0) {
      error = LOBBY_ERROR_NO_ERROR_CODE;
      Json::Value root;
      if (rest != std::string::npos) ParseLobbyJson(body.data() + rest, body.data() + body.size(), root);
      const Json::Value& reply = JsonFirstObject(root);
      if (reply.isObject() && reply["ErrorCode"].isString()) error = ParseSmallInt(reply["ErrorCode"].asString().c_str());
    }
  }
  // The password has done its work either way: a new try reads the boxes again.
  WipeText(mPassword);
  if (error != 0) {
    ShowErrorNumber(error);
    mHost.OnReplyHandled(LOBBY_LOGIN, error);
    return;
  }
  mLoggedIn = true;
  RequestLists();
  mHost.OnReplyHandled(LOBBY_LOGIN, 0);
}

void CLanLobby::OnRegisterReply(const std::string& body) {
  const int32_t status = body.empty() ? LOBBY_ERROR_EMPTY_REPLY : ParseStatusToken(body);
  if (status != 0) {
    // A failed registration has no login to follow, so the password is dropped here; after a
    // success OnLoginReply wipes it.
    WipeText(mPassword);
    ShowErrorNumber(status);
    mHost.OnReplyHandled(LOBBY_REGISTER, status);
    return;
  }
  SendLogin(mLogin, mPassword);
  mHost.OnReplyHandled(LOBBY_REGISTER, 0);
}

bool CLanLobby::MissingScenario(const std::string& entryText, bool skirmish) {
  return !mHost.HasCampaignRecord(entryText, skirmish);
}

bool CLanLobby::StartFromEntry(const std::string& text, const void* turn, size_t size, int32_t side, bool over) {
  TCampaignEntry entry;
  // Options after '?' are cut off for the checks only; StartGame gets the full text.
  const std::string entryText = EntryPart(text);
  // The entry can come from a downloaded file, so campaign and scenario must be plain file names
  // before the host looks them up.
  const bool plain = ParseCampaignEntry(entryText.c_str(), entry) && KernelIsPlainFileName(entry.campaign.c_str()) &&
                     KernelIsPlainFileName(entry.scenario.c_str());
  if (!plain || !mHost.HasCampaignRecord(entryText, entry.scenario == "SKIRMISH")) {
    mHost.ShowError(mHost.GetString("IDS_MP_MISSING_SCENARIO"));
    return false;
  }
  // Set before the game starts, because IsOnlineVersusGame answers from it.
  mCoop = IsCoopKind(entry.kind);
  return mHost.StartGame(text, turn, size, side, over);
}

void CLanLobby::HandleDownloadedInstance(const std::string& body) {
  // Dropped first, so a download that fails leaves no older turn for LoadDownloadedTurn to start.
  mDownloaded.clear();
  mHost.ClearPendingTurn();
  // The tests below read as far as body[7], so a shorter reply has to be turned away here.
  if (body.size() < LOBBY_TAG_SIZE) {
    ShowErrorText("IDS_MP_FAILEDLOAD", "\n0");
    return;
  }
  if (EqualNoCase(body.substr(0, 4), "JSON")) {
    // This reply carries no game file: the new game starts as side 0 from the entry in the list.
    mOwnSide = 0;
    StartFromEntry(mGame.mapName + "?0=" + mLogin, nullptr, 0, -1, false);
    return;
  }
  if (body[7] == '#') {
    // The file must be the one the list named; anything else is refused before it starts.
    if (mHasGame && CRC32(body.data(), static_cast<uint32_t>(body.size())) != mGame.fileCRC) {
      KernelWarning("The downloaded game does not match its listed checksum");
      ShowErrorText("IDS_MP_FAILEDLOAD", "\n2");
      return;
    }
    const std::string form = body.substr(0, 7);
    const std::string rest = body.substr(LOBBY_TAG_SIZE);
    if (form == "NEWGAME") {
      // Only side 0 opens a new game, here and for a new skirmish; side 1 gets a box.
      if (mOwnSide != 0) {
        ShowErrorNumber(LOBBY_ERROR_WRONG_SIDE);
        return;
      }
      StartFromEntry(rest, nullptr, 0, -1, false);
    } else if (form == "RUNNING") {
      // Stored before the call, since DecompressTurn reads from it, and kept afterwards so that
      // LoadDownloadedTurn can start the turn again without a download.
      mDownloaded = body;
      DecompressTurn();
    } else if (form == "KICKING") {
      // The name ends at its first NUL or after 20 bytes, whichever comes first: one of 26 bytes
      // shows its first 20.
      ShowErrorText("IDS_MP_KICKED", rest.substr(0, std::min(kKickedNameLimit, std::strlen(rest.c_str()))));
    } else if (form == "NEWSKRM") {
      if (mOwnSide != 0) {
        ShowErrorNumber(LOBBY_ERROR_WRONG_SIDE);
        return;
      }
      const int32_t mode = mHost.StartSkirmishGame(rest.data(), rest.size());
      if (mode < 0) {
        ShowErrorText("IDS_MP_FAILEDLOAD", "\n1");
        return;
      }
      mCoop = mode == 2 || mode == 3;
      mSkirmish = true;
    }
    return;
  }
  // What is left is read as an error number. Text without leading digits gives 0 and falls under
  // the failed load; the clamp below matters where long is wider than 32 bits.
  const long number = std::strtol(body.c_str(), nullptr, 10);
  if (number < 1) {
    ShowErrorText("IDS_MP_FAILEDLOAD", "\n1");
  } else {
    ShowErrorNumber(number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number));
  }
}

bool CLanLobby::DecompressTurn() {
  if (mDownloaded.empty()) return false;
  std::string entryText;
  std::vector<uint8_t> turn;
  if (UnpackTurnBody(mDownloaded.data(), mDownloaded.size(), entryText, turn) != ETurnUnpack::Ok) {
    mHost.ShowError(u"Failed to decompress the downloaded turn - corrupted data?");
    return false;
  }
  // The entry from the games list has priority; the file's own is taken only when none is set, as
  // after LoadDebugTurn.
  if (mEntryText.empty()) mEntryText = entryText;
  // Must pass before the start, as it also fills the record the battle fetches through
  // SentTurnNote.
  if (!CheckAgainstSentTurn(turn)) return false;
  return StartFromEntry(entryText, turn.data(), turn.size(), mOwnSide, mGame.gameOver);
}

bool CLanLobby::LoadDebugTurn() {
  char path[KERNEL_MAX_PATH];
  std::vector<char> text;
  if (!UserFilePath("SAVES/DEBUG.TXT", path) || !ReadWholeFile(path, text)) return false;
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_RETURN);
  CParserChunk* chunk = file.GetDefaultChunk();
  const char* login = nullptr;
  const char* players[2] = {nullptr, nullptr};
  const char* name = nullptr;
  // The tests run left to right and stop at the first failure, so nothing is read from a file that
  // did not parse.
  if (file.HasError() || !chunk->GetString("LOGIN", login) || !chunk->GetString("PLAYER1", players[0]) ||
      !chunk->GetString("PLAYER2", players[1]) || !chunk->GetString("FILENAME", name)) {
    KernelWarning("SAVES/DEBUG.TXT needs LOGIN, PLAYER1, PLAYER2 and FILENAME");
    return false;
  }
  // The file is one name in SAVES, never a way out of it.
  std::vector<char> body;
  if (!KernelIsPlainFileName(name) || !UserFilePath((std::string("SAVES/") + name).c_str(), path) ||
      !ReadWholeFile(path, body)) {
    KernelWarning("The debug turn %s cannot be read", name);
    return false;
  }
  // The current game is replaced only from here on, after both files were read, so a failure above
  // leaves it untouched.
  mLogin = login;
  mGame = TLobbyGame{};
  mGame.playerName[0] = players[0];
  mGame.playerName[1] = players[1];
  // Taken from the file itself, so the checksum test in HandleDownloadedInstance matches.
  mGame.fileCRC = CRC32(body.data(), static_cast<uint32_t>(body.size()));
  mEntryText.clear();
  mHasGame = true;
  mOwnSide = EqualNoCase(players[1], mLogin) ? 1 : 0;
  HandleDownloadedInstance(std::string(body.begin(), body.end()));
  // Says that the file was handed on, not that its game started.
  return true;
}
