// A saved game or received turn read back into a battle that the set-up prepared from the
// same scenario, and the mode the battle goes on in: running, replaying a received turn, or
// back in the multiplayer force selection.
//
// Files come from other players as often as from this one, so nothing in them is trusted:
// the sections are read and checked into locals first, the binary state is read in the
// store's refusing mode, and a file refused at any point leaves the battle as it was (the
// state the battle had is written aside first and read back on a refusal).
#include "battle/save/BattleSaveGame.h"

#include "battle/BattleDisplay.h"

#include "battle/save/GlobalPairKeys.h"
#include "battle/seams/BattleLobby.h"
#include "battle/seams/BattleUI.h"
#include "battle/seams/GameContext.h"
#include "battle/state/BattleStateLayout.h"
#include "battle/turns/TurnFileSections.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "ui/manager/UIManager.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/state/RecordBytes.h"
#include "world/units/SideArena.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pins of the file: per viewing side and pin, whether it was given, its tile and text.
struct TLoadedPin {
  bool given = false;
  std::int32_t x = -1, y = -1;
  std::u16string text;
};

// The keys of the [BATTLE] section, checked, before any of them reaches the battle.
struct TBattleKeys {
  std::uint32_t version = 0;
  bool hasTurnTick = false, hasUniqueId = false, hasAchievements = false, hasSkip = false;
  std::int32_t turnTick = 0;
  std::uint32_t uniqueId = 0, achievements = 0;
  bool skip = false;
  std::uint32_t side = 0;
  bool hasSide = false;
  std::int32_t show = 0;
  bool hasShow = false;
  float sx = 0.0f, sy = 0.0f;
  bool hasSx = false, hasSy = false;
  std::uint32_t flags = 0;
  std::vector<std::string> briefings;
  std::string sideInfo;
  std::vector<std::pair<std::string, std::int32_t>> vars;
  std::vector<std::pair<std::string, std::int32_t>> arrays[MAX_UNIVERSAL_ARRAYS];
  TLoadedPin pins[MAX_BATTLE_SIDES][MAX_MAP_PINS];
  // What the battle had pending for its next tick (absent in older files).
  bool hasSightPass = false, sightPass = false;
  bool hasActing = false;
  std::int32_t acting[2] = {};  // the unit whose step may be reacted to, its reaction mode
  bool hasComputer = false;
  std::int32_t computer[6] = {};  // unit count, cursor, pass, passes allowed, end delay, current unit done
  std::int32_t computerUnits[MAX_AI_UNIT_LIST] = {};
};

// A text value of at most `limit` characters; longer ones are cut with a warning.
std::string Cut(const char* text, std::size_t limit, const char* what) {
  std::string value(text, strnlen(text, limit + 1));
  if (value.size() > limit) {
    KernelWarning("Battle file: %s longer than %u characters is cut", what, static_cast<unsigned>(limit));
    value.resize(limit);
  }
  return value;
}

// Numbered name and value pairs until the first missing one, at most a table's slots.
void ReadPairs(CParserChunk& chunk, std::int32_t array, std::vector<std::pair<std::string, std::int32_t>>& out) {
  for (std::int32_t n = 0; n < SCRIPT_GLOBAL_SLOTS; ++n) {
    const TGlobalPairKeys keys = GlobalPairKeys(array, n);
    const char* text = nullptr;
    std::int32_t number = 0;
    if (!chunk.GetString(keys.name, text) || !chunk.GetValue(keys.value, number)) break;
    // A pair without a name holds nothing a slot could keep.
    if (text[0]) out.emplace_back(Cut(text, sizeof(TScriptGlobal::name) - 1, keys.name), number);
  }
}

// The sight pass asked for and the computer's way through its turn; false with a warning for
// values no computer's turn has.
bool ReadPendingKeys(CParserChunk& chunk, TBattleKeys& k) {
  k.hasSightPass = chunk.GetBool("LOSPASS", k.sightPass);
  k.hasActing = chunk.GetValueArray("REACTTO", k.acting, 2) == 2;
  if (k.hasActing && (k.acting[1] < 0 || k.acting[1] > 255)) {
    KernelWarning("Battle file: reaction mode %d is not one a unit has", k.acting[1]);
    return false;
  }
  std::int32_t* ai = k.computer;
  k.hasComputer = chunk.GetValueArray("AITURN", ai, 6) == 6;
  if (!k.hasComputer) return true;
  const std::int32_t most = static_cast<std::int32_t>(MAX_AI_UNIT_LIST);
  if (ai[0] < 0 || ai[0] > most || ai[1] < -1 || ai[1] > most || ai[2] < 0 || ai[3] < 0 || ai[4] < 0 ||
      ai[4] > AI_END_TURN_DELAY || ai[5] < 0 || ai[5] > 1 ||
      chunk.GetValueArray("AIUNITS", k.computerUnits, MAX_AI_UNIT_LIST) != MAX_AI_UNIT_LIST) {
    KernelWarning("Battle file: the computer's turn %d %d %d %d %d %d is not one a battle has", ai[0], ai[1], ai[2],
                  ai[3], ai[4], ai[5]);
    return false;
  }
  return true;
}

// Whether the table has a slot for every name of the pairs (and `extra`, when given): a table
// with no room left would stop the game at the first name it cannot take.
bool HasRoom(const CScriptGlobals& table, const std::vector<std::pair<std::string, std::int32_t>>& pairs,
             const char* what, const char* extra = nullptr) {
  std::vector<std::string> names;
  for (const auto& pair : pairs) names.push_back(pair.first);
  if (extra) names.emplace_back(extra);
  if (table.CanTake(names)) return true;
  KernelWarning("Battle file: %s names more globals than the table has free slots for", what);
  return false;
}

// A whole [BATTLE] section read into keys; false with a warning for a value no battle has.
// A position on the map (the camera's focus, a pin) is checked against the battle's map of
// `width` by `height` tiles.
bool ReadBattleKeys(CParserChunk& chunk, TBattleKeys& k, std::int32_t width, std::int32_t height) {
  chunk.GetHex("VERSION", k.version);
  k.hasTurnTick = chunk.GetValue("TURNTICK", k.turnTick);
  k.hasSide = chunk.GetUnsigned("SIDE", k.side);
  k.hasUniqueId = chunk.GetUnsigned("UNIQUEID", k.uniqueId);
  k.hasAchievements = chunk.GetUnsigned("ACHM", k.achievements);
  k.hasShow = chunk.GetValue("SHOW", k.show);
  k.hasSx = chunk.GetFloat("SX", k.sx);
  k.hasSy = chunk.GetFloat("SY", k.sy);
  chunk.GetHex("FLAGS", k.flags);
  k.hasSkip = chunk.GetBool("SKIP", k.skip);
  if (k.hasSide && k.side > 1) {
    KernelWarning("Battle file: side to move %u", k.side);
    return false;
  }
  if (k.hasShow && (k.show < 0 || k.show > 1)) {
    KernelWarning("Battle file: viewing side %d", k.show);
    return false;
  }
  if ((k.hasSx && !std::isfinite(k.sx)) || (k.hasSy && !std::isfinite(k.sy))) {
    KernelWarning("Battle file: the camera's focus is not a number");
    return false;
  }
  if (k.hasTurnTick && (k.turnTick < 0 || k.turnTick > MAX_TURN_TICK)) {
    KernelWarning("Battle file: turn tick %d, a turn reaches %d", k.turnTick, MAX_TURN_TICK);
    return false;
  }
  // The camera looks at the map: a focus beyond it is brought to its edge.
  const float right = static_cast<float>(width), bottom = static_cast<float>(height);
  if ((k.hasSx && (k.sx < 0.0f || k.sx > right)) || (k.hasSy && (k.sy < 0.0f || k.sy > bottom))) {
    KernelWarning("Battle file: the camera's focus %g, %g is off the map", k.sx, k.sy);
    k.sx = std::clamp(k.sx, 0.0f, right);
    k.sy = std::clamp(k.sy, 0.0f, bottom);
  }

  std::int32_t count = 0;
  chunk.GetValue("BRC", count);
  if (count < 0 || count > static_cast<std::int32_t>(MAX_BRIEFING_ARGS)) {
    KernelWarning("Battle file: %d briefing texts, at most %u are kept", count, MAX_BRIEFING_ARGS);
    count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(MAX_BRIEFING_ARGS));
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const char* text = nullptr;
    if (!chunk.GetString("BRS", text)) break;
    k.briefings.push_back(Cut(text, BRIEFING_ARG_SIZE - 1, "a briefing text"));
  }
  char info[MP_SIDE_INFO_SIZE] = {};
  chunk.GetBinary("MPSIDEINFO", info, sizeof info);
  k.sideInfo.assign(info, strnlen(info, sizeof info - 1));

  if (!ReadPendingKeys(chunk, k)) return false;
  ReadPairs(chunk, -1, k.vars);
  for (std::int32_t a = 0; a < static_cast<std::int32_t>(MAX_UNIVERSAL_ARRAYS); ++a) ReadPairs(chunk, a, k.arrays[a]);

  for (std::int32_t side = 0; side < static_cast<std::int32_t>(MAX_BATTLE_SIDES); ++side) {
    for (std::int32_t n = 0; n < static_cast<std::int32_t>(MAX_MAP_PINS); ++n) {
      char tag[32];
      std::snprintf(tag, sizeof tag, "PIN_%d_%d", side, n);
      std::int32_t xy[2] = {};
      if (chunk.GetValueArray(tag, xy, 2) != 2) continue;
      // A pin lies on a tile of the map, or is free (x below 0).
      TLoadedPin& pin = k.pins[side][n];
      pin.given = true;
      if (xy[0] >= 0 && (xy[0] >= width || xy[1] < 0 || xy[1] >= height)) {
        KernelWarning("Battle file: pin %d of side %d at %d, %d is off the map and stays free", n, side, xy[0], xy[1]);
        continue;
      }
      pin.x = xy[0];
      pin.y = xy[1];
      std::uint8_t bytes[MAP_PIN_TEXT_BYTES];
      std::snprintf(tag, sizeof tag, "PINT_%d_%d", side, n);
      const std::uint32_t length = chunk.GetBinary(tag, bytes, sizeof bytes);
      for (std::uint32_t i = 0; i + 1 < length; i += 2)
        pin.text.push_back(static_cast<char16_t>(KernelReadLE16(bytes + i)));
    }
  }
  return true;
}

}  // namespace

// Reads a save or turn file into the battle set up from the same scenario and puts the battle in
// its mode. False, with a warning, for a file that is refused: the battle is then as it was.
bool CBattleSaveGame::LoadBattle(CParserFile& file) {
  mState.mBattleFlags = 0;
  mState.mTurnRefusalShown = 0;
  CCombat* combat = mBattle.GetCombat();
  if (!combat) return true;
  const std::int32_t mode = mBattle.Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (multiplayer) combat->mSyncLogging = 1;
  // The other player's answer to the turn this machine sent is checked against what it kept.
  TSentTurnNote sent;
  const bool answers = multiplayer && mBattle.TurnFiles().ReadSentTurnNote(sent);

  CParserChunk* chunk = file.FindChunk("BATTLE");
  if (!chunk) {
    KernelWarning("Trying to load a battle from a file without a battle chunk...");
    return false;
  }

  // Everything of the file, checked, before the battle changes.
  auto keys = std::make_unique<TBattleKeys>();
  if (file.HasError() || !ReadBattleKeys(*chunk, *keys, Map() ? Map()->GetWidth() : 0, Map() ? Map()->GetHeight() : 0))
    return false;
  const std::uint8_t forcePhase = mState.mForcePhase;
  {
    // The turn files' sections are read for the battle once it is taken: here only checked.
    std::uint32_t entries[2] = {};
    for (std::uint32_t side = 0; side < 2 && Map(); ++side) entries[side] = Map()->mPlacementCount[side];
    TForceSection force;
    TReplaySection replay;
    std::vector<TChatMessage> chat;
    std::string why;
    // An answer adds at most a turn's lines to the chat this machine kept; more is refused
    // before a line is read.
    const std::uint32_t chatLines =
        answers ? static_cast<std::uint32_t>(sent.chat.size()) + CHAT_LINES_PER_TURN : CHAT_LINES_UNCHECKED;
    if (ReadChatSection(file, chat, why, chatLines) == ETurnSection::Damaged) {
      if (answers) {
        mBattle.TurnFiles().RefuseReceivedTurn(why);
      } else {
        KernelWarning("Battle file: %s", why.c_str());
      }
      return false;
    }
    if (ReadForceSection(file, entries, force, why) == ETurnSection::Damaged ||
        ReadReplaySection(file, mBattle.GetSyncTrace() != nullptr, replay, why) == ETurnSection::Damaged) {
      KernelWarning("Battle file: %s", why.c_str());
      return false;
    }
    if (answers && !mBattle.TurnFiles().CheckReceivedChat(sent, chat, why)) {
      mBattle.TurnFiles().RefuseReceivedTurn(why);
      return false;
    }
    // A force step from the other player: its choices are within the rules, and this player's
    // own choice is the one it sent. (Co-operative partners buy for one side, each his part.)
    if (mode == GAME_MODE_VERSUS && force.phase != 0 && !mBattle.Game().IsSkirmish()) {
      if (!mBattle.TurnFiles().CheckForceChoice(force, why) ||
          (answers && !mBattle.TurnFiles().CheckReceivedForce(sent, force, why))) {
        mBattle.TurnFiles().RefuseReceivedTurn(why);
        return false;
      }
    }
    for (const char* name : {"MPFORCE", "MPCHAT", "REPLAY", "TRACE"})
      if (CParserChunk* section = file.FindChunk(name)) section->ClearReadFlags();
    mState.mForcePhase = force.phase;
  }
  const bool withState = mState.mForcePhase == 0 || mBattle.Game().IsSkirmish();
  BattleState state;
  if (withState && state.ReadChunk(*chunk) == EBattleChunkRead::Corrupt) return false;
  BattleState initial;
  CParserChunk* initialChunk = file.FindChunk("INITIAL");
  if (initialChunk && initial.ReadChunk(*initialChunk) == EBattleChunkRead::Corrupt) return false;
  std::vector<TPluginGlobals> plugins;
  if (!ReadSavedPluginChunk(file, plugins)) return false;

  // The binary state, with the battle's own written aside in case the file's is refused. The
  // state its turn began in is read through once as well: the replay takes it back later as
  // the battle's own, in the mode that stops the game on a fault.
  const bool readsStates = withState || initialChunk;
  const std::int32_t sideToMove = mState.mSideToMove, playingAs = mState.mPlayingAs;
  const std::string sideInfo = mState.mSetup.sourceText;
  BattleState backup;
  auto refuse = [&]() {
    mState.mSideToMove = sideToMove;
    mState.mPlayingAs = playingAs;
    mState.mSetup.sourceText = sideInfo;
    mState.mForcePhase = forcePhase;
    if (readsStates) mBattle.StateStore().ReadBattleState(&backup, true);
    return false;
  };
  if (readsStates) {
    mBattle.StateStore().WriteBattleStateAside(backup);
    if (mState.mParticles) mState.mParticles->ClearEmitters();
  }
  std::int32_t replayedSide = -1;
  if (initialChunk) {
    BattleState probe;
    initial.CopyTo(probe);
    probe.SetRefusing(true);
    if (!mBattle.StateStore().ReadBattleState(&probe, false)) {
      KernelWarning("The turn's start state of the file is damaged: the battle stays as it was");
      return refuse();
    }
    replayedSide = mState.mSideToMove;
    std::string why;
    if (answers && !mBattle.TurnFiles().CheckReceivedStart(sent, true, why)) {
      mBattle.TurnFiles().RefuseReceivedTurn(why);
      return refuse();
    }
    if (!withState) mBattle.StateStore().ReadBattleState(&backup, true);
  } else if (std::string why; answers && !mBattle.TurnFiles().CheckReceivedStart(sent, false, why)) {
    mBattle.TurnFiles().RefuseReceivedTurn(why);
    return refuse();
  }
  if (withState) {
    state.SetRefusing(true);
    if (!mBattle.StateStore().ReadBattleState(&state, true)) {
      KernelWarning("The battle state of the file is damaged: the battle stays as it was");
      return refuse();
    }
    if (mState.mForcePhase == 0) mState.mHideUnitIcons = gUnitIconsHiddenDefault;
  }

  // The sides: the file's must agree with what the lobby records of a multiplayer game.
  if (keys->hasSide) mState.mSideToMove = static_cast<std::int32_t>(keys->side);
  mState.mSetup.sourceText = keys->sideInfo;
  mBattle.SetCoopSide();
  const std::int32_t lobbyMove = multiplayer ? mBattle.Lobby().GetSideToMove() : -1;
  const std::int32_t lobbySide = mode == GAME_MODE_VERSUS ? mBattle.Lobby().GetLocalSide() : -1;
  // In co-operative play the lobby's sides are the partners: the one whose phase the file
  // hands the move to (a file never hands it to the computer's phase). A force step hands the
  // choice on whatever side its file names: the second step is side 1's (in co-operative play
  // the second partner's, both buying for side 0), then the battle begins with side 0.
  std::int32_t fileMove =
      mode == GAME_MODE_COOP ? (mState.mSideToMove == 0 ? mState.mCoopPhase : 2) : mState.mSideToMove;
  // A turn to replay hands the move to the side after the one whose turn it replays, whether
  // its sender wrote the battle before its end of turn ran (the program's Send Turn) or after.
  if (mode == GAME_MODE_VERSUS && replayedSide >= 0) fileMove = (replayedSide + 1) & 1;
  if (mState.mForcePhase == 2) fileMove = 1;
  if (mState.mForcePhase == 3) fileMove = 0;
  if ((lobbyMove >= 0 && lobbyMove != fileMove) || (lobbySide >= 0 && lobbySide != mState.mPlayingAs)) {
    KernelWarning("The file's sides (%d to move, playing %d) are not the lobby's (%d, %d)", fileMove, mState.mPlayingAs,
                  lobbyMove, lobbySide);
    return refuse();
  }

  // The names the file adds must find slots in the tables the battle now holds.
  bool room =
      HasRoom(mState.mUniversalVars, keys->vars, "[BATTLE]", gTweak[TWEAK_SHOW_RATINGS] ? "!gRangeDisplay" : nullptr);
  for (std::uint32_t a = 0; a < MAX_UNIVERSAL_ARRAYS; ++a)
    room = room && HasRoom(mState.mUniversalArrays[a], keys->arrays[a], "a universal array");
  for (std::size_t i = 0; i < plugins.size() && i < mState.mPlugins.size(); ++i)
    room = room && (!mState.mPlugins[i].script ||
                    HasRoom(mState.mPlugins[i].script->GetGlobals(), plugins[i].values, "[PLUGIN]"));
  if (!room) return refuse();

  // From here the file is taken.
  if (gSideArena) gSideArena->LoadSideData(file);
  mBattle.TurnFiles().ReadMPForce(file);
  mState.mSenderVersion = keys->version;
  if (keys->hasTurnTick) mState.mTurnTick = keys->turnTick;
  if (keys->hasUniqueId) mState.mUniqueBattleId = keys->uniqueId;
  if (keys->hasAchievements) mState.mAchievementsMet = keys->achievements;
  if (keys->hasShow) mState.mViewingSide = keys->show;
  if (keys->hasSx) mState.mCameraTarget[0] = keys->sx;
  if (keys->hasSy) mState.mCameraTarget[1] = keys->sy;
  mState.mBattleFlags = keys->flags;
  // The winner is the battle state's: a "WINNER" key, which no save writes, is not taken.
  if (keys->hasSkip) mState.mSkipFirstPlayerTurn = keys->skip ? 1 : 0;
  if (keys->hasSightPass) combat->mLosRequest = keys->sightPass ? 1 : 0;
  // A unit that is not in this battle leaves nothing to react to.
  combat->mActingUnit = keys->hasActing ? mBattle.GetUnit(keys->acting[0]) : nullptr;
  if (combat->mActingUnit) combat->mReactionMode = static_cast<std::uint8_t>(keys->acting[1]);
  if (keys->hasComputer) {
    mState.mAIUnitCount = keys->computer[0];
    mState.mAICursor = keys->computer[1];
    mState.mAIPass = keys->computer[2];
    mState.mAIPassLimit = keys->computer[3];
    mState.mAIEndDelay = keys->computer[4];
    std::memcpy(mState.mAIUnitList, keys->computerUnits, sizeof mState.mAIUnitList);
    if (CUnit* current = mBattle.GetSelectedUnit()) current->mAIDone = static_cast<std::uint8_t>(keys->computer[5]);
  }
  mState.mBriefingCount = static_cast<std::int32_t>(keys->briefings.size());
  std::memset(mState.mBriefingArgs, 0, sizeof mState.mBriefingArgs);
  for (std::size_t i = 0; i < keys->briefings.size(); ++i)
    std::memcpy(mState.mBriefingArgs[i], keys->briefings[i].data(), keys->briefings[i].size());
  // By name: the pairs are numbered without the free slots between them, and a value set in
  // slot n would leave a second slot of the same name where the binary state put it.
  for (const auto& [name, value] : keys->vars) mState.mUniversalVars.SetGlobal(name.c_str(), value);
  for (std::uint32_t a = 0; a < MAX_UNIVERSAL_ARRAYS; ++a)
    for (const auto& [name, value] : keys->arrays[a]) mState.mUniversalArrays[a].SetGlobal(name.c_str(), value);
  mBattle.StateStore().FollowRangeDisplayOption();
  for (std::uint32_t side = 0; side < MAX_BATTLE_SIDES; ++side) {
    for (std::uint32_t n = 0; n < MAX_MAP_PINS; ++n) {
      const TLoadedPin& pin = keys->pins[side][n];
      if (!pin.given) continue;
      mState.mPinsLoaded = 1;
      // A pin off the map (the file may be another player's) is freed.
      if (pin.x < 0) {
        mState.mMapPins[side][n].Free();
        continue;
      }
      mState.mMapPins[side][n].mTileX = pin.x;
      mState.mMapPins[side][n].mTileY = pin.y;
      if (!pin.text.empty()) mState.mMapPins[side][n].mText = pin.text.c_str();
    }
  }
  // The markers the state brought may be of other pins: every one is made again from the pins.
  mState.mMapPinRefresh = 1;
  ApplyPluginGlobals(plugins);
  mBattle.TurnFiles().ReadMPChat(file);

  // The state this turn started from, for the replay of a received turn.
  mState.mHasInitialState = initialChunk ? 1 : 0;
  if (initialChunk) initial.CopyTo(mBattle.StateStore().GetStore());
  mState.mLoadedBattle = (mode == GAME_MODE_SINGLE || initialChunk) ? 1 : 0;
  if (mode == GAME_MODE_COOP) {
    if (mState.mCoopPhase == 2) {
      mState.mSideToMove = 1;
    } else {
      mState.mSideToMove = 0;
      mState.mCoopLocalTurn = (initialChunk ? mState.mCoopPhase == 1 : mState.mCoopPhase == 0) ? 1 : 0;
    }
  }

  mState.mReplayOrders.clear();
  if (mBattle.TurnFiles().ReadReplay(file) == ETurnSection::Read) {
    if (mState.mForcePhase == 0 && !initialChunk) {
      if (mState.mHalfTurn == 0 && !mBattle.IsForcePurchaseNeeded()) mBattle.ShowBriefing(0);
      mBattle.TurnFiles().StartReplay();
      mBattle.EndTurn();
    } else if (mState.mForcePhase == 3) {
      mState.mSideToMove = 0;
      mState.mPlayingAs = 1;
      mBattle.BeginBattle();
      mState.mForcePhase = 0;
    } else if (mState.mForcePhase == 2) {
      if (mode == GAME_MODE_COOP) {
        mState.mSideToMove = 0;
        mState.mPlayingAs = 1;
        mState.mCoopLocalTurn = 1;
      } else {
        mState.mSideToMove = 1;
        mState.mPlayingAs = 0;
      }
      mBattle.SetupForcePurchase();
      mBattle.UI().ShowScreen("FORCE");
      mBattle.ShowBriefing(1);
    }
  }
  return true;
}

// The [PLUGIN] section: the globals of each loaded plug-in, in load order.
bool CBattleSaveGame::ReadSavedPluginChunk(CParserFile& file, std::vector<TPluginGlobals>& out) {
  ReadPluginGlobals(file.FindChunk("PLUGIN"), out);
  return true;
}

// A map's [PLUGIN] chunk, as the scenario editor saved it: the plug-ins' globals and, in the
// editor and the preview, which are shown. A plug-in whose globals have no room for the
// chunk's names keeps its own (a map may come from another player).
void CBattleSaveGame::TakeMapPluginChunk(CParserChunk& chunk) {
  std::vector<TPluginGlobals> globals;
  ReadPluginGlobals(&chunk, globals);
  for (std::size_t i = 0; i < globals.size() && i < mState.mPlugins.size(); ++i) {
    const CScriptInstance* script = mState.mPlugins[i].script;
    if (script && !HasRoom(script->GetGlobals(), globals[i].values, "[PLUGIN]")) globals[i].values.clear();
  }
  ApplyPluginGlobals(globals);
}

void CBattleSaveGame::ReadPluginGlobals(CParserChunk* chunk, std::vector<TPluginGlobals>& out) {
  out.clear();
  if (!chunk) return;
  for (const TBattlePlugin& plugin : mState.mPlugins) {
    TPluginGlobals globals;
    globals.folder = plugin.folder;
    for (std::uint32_t n = 0; plugin.script && n < MAX_PLUGIN_RECORDS; ++n) {
      char tag[64];
      std::snprintf(tag, sizeof tag, "%s_%u", plugin.folder.c_str(), n);
      std::uint8_t record[sizeof(TScriptGlobal)];
      if (chunk->GetBinary(tag, record, sizeof record) != sizeof record) break;
      // The name's last byte is always its end, whatever the file held there.
      record[sizeof(TScriptGlobal::name) - 1] = 0;
      CRecordReader r(record);
      char name[sizeof(TScriptGlobal::name)];
      r.Bytes(name, sizeof name);
      const std::int32_t value = r.I32();
      if (name[0]) globals.values.emplace_back(name, value);
    }
    char tag[64];
    std::snprintf(tag, sizeof tag, "%s_SHOW", plugin.folder.c_str());
    globals.shown = chunk->GetBool(tag, globals.shown) && globals.shown;
    out.push_back(std::move(globals));
  }
}

void CBattleSaveGame::ApplyPluginGlobals(const std::vector<TPluginGlobals>& globals) {
  CUIManager* manager = GetUIManager();
  CUIObject* pluginRoot = manager ? manager->FindObject(BATTLE_PLUGIN_ROOT_NAME) : nullptr;
  for (std::size_t i = 0; i < globals.size() && i < mState.mPlugins.size(); ++i) {
    TBattlePlugin& plugin = mState.mPlugins[i];
    if (plugin.script) {
      for (const auto& [name, value] : globals[i].values) plugin.script->GetGlobals().SetGlobal(name.c_str(), value);
    }
    // A plug-in's screen hangs under the root only while it is shown; the save says which are
    // in the editor and the preview, and a played battle shows none.
    if (!plugin.root || !pluginRoot) continue;
    if (plugin.root->GetParent() == pluginRoot) {
      pluginRoot->RemoveChild(plugin.root);
      plugin.held = true;
    }
    if (!mBattle.IsPreviewOrEditor()) continue;
    plugin.active = globals[i].shown;
    if (plugin.active && plugin.held) {
      pluginRoot->AddChild(plugin.root);
      plugin.held = false;
    }
  }
}
