// A skirmish starts on a map that the scenario "SKIRMISH" builds: the game sets that battle
// up, its map is made new, and the scenario's RandomMap_Build builds the field and the forces
// from the skirmish settings. The battle then goes to its force selection, and the state it
// starts from is kept as the initial state a turn file sends.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattleLobby.h"
#include "battle/seams/GameContext.h"
#include "battle/seams/SkirmishSettings.h"
#include "battle/seams/SkirmishSetup.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptStrings.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/state/BattleState.h"
#include "world/units/SideArena.h"

namespace {

std::int32_t Pack(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

CSkirmishSetup* gSkirmishSetup = nullptr;

// Of side 0's force points, the part the first co-operative partner spends: half, but no more than
// the even owners' entries still to be bought cost, and no less than what the odd owners' entries
// cannot take.
std::int32_t CBattleDisplay::CoopPointsShare(std::int32_t points) const {
  // What side 0's entries still to be bought cost, by the parity of their owner: the first
  // partner owns the even ones, the second the odd ones.
  std::int64_t sums[2] = {0, 0};
  for (std::uint32_t i = 0; mMap && gSideArena && i < mMap->mPlacementCount[0] && i < MAX_MAP_PLACEMENTS; ++i) {
    const MapUnitPlacement& p = mMap->mPlacements[0][i];
    if (p.flags & 1) continue;
    sums[p.team & 1] += gSideArena->GetSquadTemplate(p.squadTemplate).mCost;
  }
  std::int64_t share = points / 2;
  if (share > sums[0]) {
    share = sums[0];
  } else if (points - share > sums[1]) {
    share = points - sums[1];
  }
  return static_cast<std::int32_t>(share);
}

// the game sets the "SKIRMISH" battle up, its map is made new in the settings' style and the
// scenario's RandomMap_Build builds it from the settings; the extra points become the force points
// (in co-operative play with the first partner's share), the force selection follows and the state
// is kept as the initial state. False only when the game set no battle up.
bool CBattleDisplay::StartSkirmish(const TSkirmishSettings& settings) {
  Game().LoadSkirmishBattle();
  if (!mMap || !mCombat) {
    KernelWarning("The skirmish battle could not be set up");
    return false;
  }
  // A new map in the chosen style and size (the scenario map's size when none is given), for
  // the builder to fill.
  const std::int32_t width = settings.width > 0 ? settings.width : mMap->GetWidth();
  const std::int32_t height = settings.height > 0 ? settings.height : mMap->GetHeight();
  mMap->ResizeMap(width, height, 0, 0, settings.skSt.c_str(), false, 0);
  // The map names the nations its two sides are: a save of a skirmish whose sides were swapped
  // is told by them when it loads.
  if (gSideArena && gSideArena->GetSideCount() >= 2) {
    for (std::uint32_t s = 0; s < 2; ++s) mMap->mSideId[s] = static_cast<std::int32_t>(gSideArena->GetSide(s).nation);
  }
  mCombat->InitRouteGrid(mMap.get());
  mTileFlagBits.assign((static_cast<std::size_t>(mMap->GetWidth()) * mMap->GetHeight() + 31) / 32, 0);

  const CScriptCallText style(settings.skSt);
  const CScriptCallText army0(settings.armyNames[0]);
  const CScriptCallText army1(settings.armyNames[1]);
  // Only a player-against-player game of the lobby leaves the builder's lobby bit clear.
  const std::uint32_t lobbyFlag = Lobby().IsOnlineVersusGame() ? 0u : 1u;
  const std::int32_t args[12] = {
      settings.skType,
      style.Value(),
      Pack(static_cast<std::uint32_t>(settings.skFort) << 24 | (static_cast<std::uint32_t>(settings.skOpen) & 255u) << 16 |
           (static_cast<std::uint32_t>(settings.skDmg) & 255u)),
      Pack(lobbyFlag << 25 | static_cast<std::uint32_t>(settings.skRein) << 24 |
           static_cast<std::uint32_t>(settings.skScen) << 16 | (static_cast<std::uint32_t>(settings.skTLim) & 0xFFFFu)),
      settings.skDate,
      army0.Value(),
      army1.Value(),
      settings.skPoints[0][0],
      settings.skPoints[0][1],
      settings.skPoints[1][0],
      settings.skPoints[1][1],
      settings.skCust,
  };
  TryToCallScenarioFunction("RandomMap_Build", args, 12);

  // The extra points are what the force selection spends.
  mMap->mPoints[0] = settings.skPoints[0][1];
  mMap->mPoints[1] = settings.skPoints[1][1];
  const std::int32_t mode = Game().GetGameMode();
  const bool multiplayer = mode == GAME_MODE_VERSUS || mode == GAME_MODE_COOP;
  if (mode == GAME_MODE_COOP && mMap->mPoints[0] >= 1) mMap->mPointsCoop = CoopPointsShare(mMap->mPoints[0]);
  if (!multiplayer || IsForcePurchaseNeeded()) {
    SetupForcePurchase();
    if (multiplayer) mForcePhase = 1;
  }

  ShowForceSelect(false);
  mStateStore.GetStore().Free();
  mStateStore.WriteBattleState();
  return true;
}
