// Small operations of the battle screen that built-ins and the drawing call: system tips, the
// selection and team positions scripts ask for, the list of lighting files, the scenario's
// achievement FUNCTIONs, the visible-tile set and the reaction-chance dial.
#include "battle/BattleDisplay.h"

#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleView.h"
#include "battle/seams/GameContext.h"
#include "data/Tweak.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/CScript.h"
#include "script/ScriptInstance.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Whether `name` begins with `prefix`, without regard to case.
bool HasPrefix(const char* name, const char* prefix) {
  for (; *prefix; ++prefix, ++name) {
    if (*name == 0 || KernelFoldCase(static_cast<unsigned char>(*name)) != KernelFoldCase(static_cast<unsigned char>(*prefix)))
      return false;
  }
  return true;
}

}  // namespace

// A tip of two texts; beyond eight the oldest goes.
void CBattleDisplay::ShowSystemTip(const CKString& a, const CKString& b) {
  if (mSystemTipCount == MAX_SYSTEM_TIPS) {
    for (std::uint32_t i = 1; i < MAX_SYSTEM_TIPS; ++i) mSystemTips[i - 1] = mSystemTips[i];
    mSystemTipCount = MAX_SYSTEM_TIPS - 1;
  }
  TSystemTip& tip = mSystemTips[mSystemTipCount++];
  tip.first = b;
  tip.second = a;
  tip.shown = 0;
}

// The id of the selected unit of the side to move, -1 without a selection.
std::int32_t CBattleDisplay::GetCurrentSelectedUnit() {
  CUnit* unit = GetSelectedUnit();
  return unit ? unit->GetId() : -1;
}

// The average tile of the team's members that are alive, not carried and on the map (0, 0 when
// none), kept in the map's record of the team. Side and team out of range are fatal.
void CBattleDisplay::GetTeamPosition(std::int32_t side, std::int32_t team, std::int32_t& x, std::int32_t& y) {
  if (!(side >= 0 && side < static_cast<std::int32_t>(MAX_BATTLE_SIDES)))
    KernelFatalError("side>=0 && side<MAX_COMBAT_SIDES", __FILE__, __LINE__);
  if (!(team >= 0 && team < MAX_TEAMS_PER_SIDE))
    KernelFatalError("team>=0 && team<MAX_TEAMS_PER_SIDE", __FILE__, __LINE__);
  std::int32_t sumX = 0, sumY = 0, count = 0;
  const CSide& units = mSides[side];
  for (std::uint32_t i = 0; i < units.mUnitCount; ++i) {
    const CUnit& unit = units.mUnits[i];
    if (unit.mTeam != team || unit.mDead || unit.IsCarried() || unit.mRemoved) continue;
    sumX += unit.mTileX;
    sumY += unit.mTileY;
    ++count;
  }
  x = count ? sumX / count : 0;
  y = count ? sumY / count : 0;
  if (mMap) {
    MapAITeam& record = mMap->mAITeams[side][team];
    record.SetStateValue(AI_TEAM_AVERAGE_X, x);
    record.SetStateValue(AI_TEAM_AVERAGE_Y, y);
  }
}

// The lighting files a scenario may use: the campaign's, then the core's, by name once, and the
// map's three lighting slots as positions in that list (from 1; 0 none).
void CBattleDisplay::BuildLightingList() {
  mLightingList = ListLightingNames(Game().GetCampaignFolder());
  for (std::uint32_t s = 0; s < 3; ++s) {
    mLightingSlots[s] = 0;
    for (std::size_t i = 0; mMap && i < mLightingList.size() && !mLightingSlots[s]; ++i) {
      if (KernelStricmp(mMap->mLighting[s], mLightingList[i].c_str()) == 0)
        mLightingSlots[s] = static_cast<std::int32_t>(i + 1);
    }
  }
}

// Registers the scenario's ACHIEVEMENT_ FUNCTIONs (at most five) and fills one slot for each with
// its name and whether `player` has met it (none met without a record).
void CBattleDisplay::RegisterAchievementFunctions(const CAchievementRecord* player,
                                                  TAchievementSlot (&output)[MAX_SCENARIO_ACHIEVEMENTS]) {
  mAchievementCount = 0;
  std::memset(output, 0, sizeof output);
  if (!mScenarioScript) return;
  const CCScript& script = *mScenarioScript->GetScript();
  const std::size_t prefix = std::strlen(ACHIEVEMENT_FUNCTION_PREFIX);
  std::uint32_t found = 0;
  for (std::int32_t f = 0; f < script.GetFunctionCount(); ++f) {
    const char* name = script.GetFunction(f).name;
    if (!HasPrefix(name, ACHIEVEMENT_FUNCTION_PREFIX)) continue;
    if (++found > MAX_SCENARIO_ACHIEVEMENTS && gTweak[TWEAK_DEBUG_MODE])
      KernelFatalError("Too many achievement functions defined in the scenario script", __FILE__, __LINE__);
    if (mAchievementCount >= MAX_SCENARIO_ACHIEVEMENTS) continue;
    TAchievementSlot& slot = output[mAchievementCount];
    mAchievementFunctions[mAchievementCount++] = f;
    char global[SCRIPT_FUNCTION_NAME_MAX + 2];
    std::snprintf(global, sizeof global, "g%s", name);
    KernelStrUpr(global + 1);
    mScenarioScript->GetGlobals().SetGlobal(global, 0);
    std::snprintf(slot.name, sizeof slot.name, "%s", name + prefix);
    slot.met = player && player->HasMet(mSetup.scenarioPath.c_str(), name) ? 1 : 0;
  }
}

// The tiles the camera may see this frame, from the view seam's camera.
void CBattleDisplay::CollectVisibleTiles() {
  if (!mMap) return;
  if (mVisibleTiles.GetWidth() != mMap->GetWidth() || mVisibleTiles.GetHeight() != mMap->GetHeight())
    mVisibleTiles.Allocate(mMap->GetWidth(), mMap->GetHeight());
  TBattleCameraFrame camera;
  View().GetCameraFrame(camera);
  TFrustum frustum;
  BuildFrustum(camera, frustum);
  mVisibleTiles.Collect(frustum, camera.focusX, camera.focusY);
}

// The reaction-chance dial of a unit, when the squads have REACTIONCHANCE, the unit stands on the
// map alive and the battle is no editor or preview: its vertices (at most REACTION_CHANCE_ENTRIES x
// REACTION_CHANCE_TRIANGLES x 3) and their count, else 0.
std::uint32_t CBattleDisplay::ShowReactionChance(const CUnit& unit, TOverlayVertex* out) {
  if (!gSideArena || !mMap || mEditorMode || mPreviewMode) return 0;
  std::int32_t attrib = gSideArena->FindAttrib("REACTIONCHANCE");
  if (attrib < 0 || unit.mDead || unit.IsCarried() || unit.mRemoved) return 0;
  if (!mMap->IsOnMap(unit.mTileX, unit.mTileY)) return 0;
  std::int32_t values[REACTION_CHANCE_ENTRIES] = {100};
  for (std::uint32_t i = 1; i < REACTION_CHANCE_ENTRIES; ++i) {
    std::uint32_t index = static_cast<std::uint32_t>(attrib) + i - 1;
    values[i] = index < MAX_VALUE_ATTRIBS ? unit.mAttribs[index] : 0;
  }
  float cx = static_cast<float>(unit.mTileX) + 0.5f;
  float cy = static_cast<float>(unit.mTileY) + 0.5f;
  float ground = mMap->GetHeightAt(cx, cy) * MapHeightStep();
  return BuildReactionChanceDial(cx * 32.0f, -cy * 32.0f, ground, values, out);
}

// Plays an effect on one man of the unit.
void CBattleDisplay::SetUnitAnimation(const CUnit& unit, std::uint32_t man, const char* effect) {
  Presenter().PlayManEffect(unit.GetId(), man, effect);
}
