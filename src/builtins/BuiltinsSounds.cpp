// Distance, sound, shake, lighting and marker built-ins: distances between units and tiles,
// sound effects of units, of the interface and at map points, the screen shake, the map's
// lighting files, text and effect markers on the map, and two flags of a unit (seen by both
// sides, not to be ordered by the player).
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinText.h"

#include "battle/seams/BattleSound.h"
#include "battle/seams/GameContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/map/BattleTextManager.h"
#include "world/units/Unit.h"
#include "world/units/WorldMath.h"

#include <cctype>
#include <cstdio>

namespace {

// Script calls arrive here as a TBuiltinCall, have their arguments checked or converted, and go on
// to the battle's sound, camera, options and text manager, or to the map or a unit. The handlers
// keep no state of their own: each call looks up the battle, map or unit again and gives up
// quietly when it is absent. Sound calls settle the bank first, because the valid sample range
// depends on it. The action handlers return 0 whether or not they did anything, except
// ShowCoverMarkers, so a script cannot detect failure from the result. The table at the end ties
// script names to handlers.
constexpr int32_t kBankCount = 8;
constexpr int32_t kSfxTypes = 8;
constexpr float kTileWorld = 32.0f;
constexpr float kTextMarkerLift = 10.0f;

// The whole tiles between two tiles: the integer square root of dx² + dy².
int32_t Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Unsigned subtraction wraps instead of overflowing, and squaring cancels the sign: from (5,5)
  // to (2,1) the differences stand for -3 and -4, their squares add up to 25 and the result is 5.
  // The sum is exact only while it stays below 2^32.
  uint32_t dx = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1);
  uint32_t dy = static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1);
  return static_cast<int32_t>(IntSqrt(dx * dx + dy * dy));
}

int32_t GetDistanceBetween(TBuiltinCall& call) {
  const CUnit* a = BuiltinUnit(call[0]);
  const CUnit* b = BuiltinUnit(call[1]);
  // A missing unit gives 0, the same answer as two units on one tile.
  return a && b ? Distance(a->mTileX, a->mTileY, b->mTileX, b->mTileY) : 0;
}

int32_t GetDistanceBetweenTiles(TBuiltinCall& call) {
  if (!CBattleScriptHandler::IsTileInMap(call[0], call[1]) || !CBattleScriptHandler::IsTileInMap(call[2], call[3])) {
    call.handler.Warning("Tiles outside of map: %d, %d, %d, %d", call[0], call[1], call[2], call[3]);
    return 0;
  }
  return Distance(call[0], call[1], call[2], call[3]);
}

int32_t GetDistanceFromUnit(TBuiltinCall& call) {
  const CUnit* unit = BuiltinUnit(call[0]);
  // The unit is tested first, so a bad unit and a bad tile share one warning, and the unit is
  // dereferenced below only once it is known to exist.
  if (!unit || !CBattleScriptHandler::IsTileInMap(call[1], call[2])) {
    call.handler.Warning("Tile outside map or invalid unit: %d, %d, %d", call[0], call[1], call[2]);
    return 0;
  }
  return Distance(unit->mTileX, unit->mTileY, call[1], call[2]);
}

// The bank argument `i` when passed: 0..7, else bank 0 after a warning.
int32_t Bank(TBuiltinCall& call, int32_t i) {
  if (!call.Has(i)) return 0;
  // A bad bank does not cancel the sound: 8 warns and the caller carries on with bank 0.
  if (call[i] >= 0 && call[i] < kBankCount) return call[i];
  call.handler.Warning("Invalid bank: %d", call[i]);
  return 0;
}

// -1 asks for no sound, silently.
bool SfxType(TBuiltinCall& call, int32_t type) {
  if (type == -1) return false;
  if (type >= 0 && type < kSfxTypes) return true;
  call.handler.Warning("Invalid SFX type %d", type);
  return false;
}

// Indices count from 0 within the given bank, so a bank of 12 samples accepts 0..11. The bank must
// already have gone through Bank; -1 means no sound and gives no warning.
bool Sample(TBuiltinCall& call, CBattleDisplay& battle, int32_t sample, int32_t bank) {
  if (sample == -1) return false;
  if (sample >= 0 && sample < battle.Sound().GetSampleCount(bank)) return true;
  call.handler.Warning("Invalid sample value (out of range) %d", sample);
  return false;
}

int32_t PlayUnitSound(TBuiltinCall& call, bool interface) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || !BuiltinUnit(call[0])) return 0;
  // Resolved before the type is checked, so a bad bank is reported even when the type is -1 and
  // nothing will play.
  int32_t bank = Bank(call, 2);
  if (!SfxType(call, call[1])) return 0;
  if (interface) {
    battle->Sound().PlayUnitUISFX(call[0], call[1], bank);
  } else {
    battle->Sound().PlayUnitSFX(call[0], call[1], bank);
  }
  return 0;
}

int32_t PlayUnitUISFX(TBuiltinCall& call) { return PlayUnitSound(call, true); }
int32_t PlayUnitSFX(TBuiltinCall& call) { return PlayUnitSound(call, false); }

int32_t PlayUISFX(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  int32_t bank = Bank(call, 1);
  if (Sample(call, *battle, call[0], bank)) battle->Sound().PlayUISFX(call[0], bank);
  return 0;
}

// Expects `high` to be 0 or more; a `high` of 0 turns every value into 0.
int32_t Clamp(int32_t value, int32_t high) { return value < 0 ? 0 : value > high ? high : value; }

// The point is kept on the map: 0 .. width (height) tiles, in hundredths.
int32_t PlaySFX(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  int32_t bank = Bank(call, 3);
  if (!Sample(call, *battle, call[2], bank)) return 0;
  const CBattleMap* map = battle->GetMap();
  // A map 60 tiles wide allows 0..6000, the far edge included, and 250 means 2.5 tiles. Without a
  // map both limits are 0, so the sound plays at point 0,0.
  int32_t width = map ? map->GetWidth() * 100 : 0;
  int32_t height = map ? map->GetHeight() * 100 : 0;
  battle->Sound().PlaySFX(Clamp(call[0], width), Clamp(call[1], height), call[2], bank);
  return 0;
}

int32_t Shake(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle || battle->Game().GetOption("DisableShake") != 0) return 0;
  // The second argument comes in hundredths, since script values are integers: 150 becomes 1.5.
  battle->CameraMoves().ShakeScreen(call[0], static_cast<float>(call[1]) / 100.0f);
  return 0;
}

int32_t ShowCoverMarkers(TBuiltinCall& call) {
  // The option hides while the script argument shows, hence the inversion: 1 stores 0. The stored
  // value is also the result, and it is returned even when there is no battle to store it in.
  int32_t hide = call[0] != 0 ? 0 : 1;
  if (CBattleDisplay* battle = BuiltinBattle()) battle->Game().SetOption("HideCoverMarks", hide);
  return hide;
}

// A passed name replaces its slot (day, twilight, night); the others keep the map's.
int32_t SetLightingFile(TBuiltinCall& call) {
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map) return 0;
  // Each buffer is as large as the map's own slot, so a longer name is cut to fit with its
  // terminator. All three are filled because SetLighting takes the full set.
  char names[3][sizeof map->mLighting[0]];
  for (int32_t i = 0; i < 3; ++i) {
    std::snprintf(names[i], sizeof names[i], "%s", call.Has(i) ? call.Text(i) : map->mLighting[i]);
    if (!call.Has(i)) continue;
    // Only passed names are upper-cased. The cast to unsigned char matters: toupper is undefined
    // for the negative values that bytes above 0x7F have where char is signed.
    for (char* p = names[i]; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  map->SetLighting(names[0], names[1], names[2]);
  return 0;
}

CBattleTextManager* TextManager() {
  CBattleDisplay* battle = BuiltinBattle();
  return battle ? battle->GetTextManager() : nullptr;
}

int32_t SetVisibilityTextMarker(TBuiltinCall& call) {
  if (CBattleTextManager* texts = TextManager()) texts->SetVisibilityTextMarker(call[0], call[1] != 0);
  return 0;
}

// Over the centre of the tile, 10 units above the ground.
int32_t ShowTextMarker(TBuiltinCall& call) {
  CBattleTextManager* texts = TextManager();
  const CBattleMap* map = CBattleScriptHandler::Map();
  if (!texts || !map) return 0;
  float x = static_cast<float>(call[1]) + 0.5f;
  float y = static_cast<float>(call[2]) + 0.5f;
  // World units are 32 to a tile and the third axis runs against the map's y: tile (3,2) has its
  // centre at 3.5, 2.5, giving 112 and -80. The height is sampled at that same centre, in map
  // steps, before the lift is added.
  float position[3] = {x * kTileWorld, map->GetHeightAt(x, y) * MapHeightStep() + kTextMarkerLift, -y * kTileWorld};
  // The cast keeps the low 16 bits, so 70000 arrives as 4464. The script's first argument goes
  // last here.
  texts->ShowTextMarker(position, call.Text(3), static_cast<uint16_t>(call[4]), BuiltinColour(call.Text(5)), 0.0f, -1,
                        call[0]);
  return 0;
}

int32_t HideTextMarker(TBuiltinCall& call) {
  if (CBattleTextManager* texts = TextManager()) texts->HideTextMarker(call[0]);
  return 0;
}

int32_t ShowEffectMarker(TBuiltinCall& call) {
  CBattleDisplay* battle = BuiltinBattle();
  if (!battle) return 0;
  char file[BUILTIN_NAME_SIZE];
  BuiltinCopyName(call, call.Text(3), file);
  // The last two script arguments are optional: without them the side is -1 and the minimap colour
  // 0.
  int32_t showSide = call.Has(5) ? call[5] : -1;
  uint32_t minimapColour = call.Has(6) ? BuiltinColour(call.Text(6)) : 0;
  // Unlike ShowTextMarker, this passes the tile centre in tiles, not world units, and gives no
  // height.
  battle->ShowEffectMarker(static_cast<float>(call[1]) + 0.5f, static_cast<float>(call[2]) + 0.5f, file, call[4], call[0],
                           showSide, minimapColour);
  return 0;
}

int32_t HideEffectMarker(TBuiltinCall& call) {
  if (CBattleDisplay* battle = BuiltinBattle()) battle->HideEffectMarker(call[0]);
  return 0;
}

// A unit's flag changes what the sides see: the next battle tick runs a sight pass.
int32_t SetUnitFlag(TBuiltinCall& call, uint8_t CUnit::*flag) {
  CUnit* unit = BuiltinUnit(call[0]);
  if (!unit) return 0;
  // Any non-zero argument is stored as 1. The member pointer lets both setters share this path.
  unit->*flag = call[1] != 0 ? 1 : 0;
  // Requested even when the flag already had this value. Without a combat the flag is still
  // stored, but no pass is requested.
  if (CCombat* combat = CombatOrNull()) combat->mLosRequest = 1;
  return 0;
}

int32_t SetForceVisible(TBuiltinCall& call) { return SetUnitFlag(call, &CUnit::mForceVisible); }
int32_t SetCannotControl(TBuiltinCall& call) { return SetUnitFlag(call, &CUnit::mCannotControl); }

int32_t GetCannotControl(TBuiltinCall& call) {
  const CUnit* unit = BuiltinUnit(call[0]);
  // A missing unit reads as 0, just like a unit whose flag is clear.
  return unit && unit->mCannotControl ? 1 : 0;
}

// Scripts know a handler by the name on the left, so renaming an entry breaks scripts that use it,
// while the C++ function can be renamed freely.
const TBuiltinBinding kBindings[] = {
    {"GetDistanceBetween", GetDistanceBetween},
    {"GetDistanceBetweenTiles", GetDistanceBetweenTiles},
    {"GetDistanceFromUnit", GetDistanceFromUnit},
    {"PlayUnitUISFX", PlayUnitUISFX},
    {"PlayUISFX", PlayUISFX},
    {"PlayUnitSFX", PlayUnitSFX},
    {"PlaySFX", PlaySFX},
    {"Shake", Shake},
    {"ShowCoverMarkers", ShowCoverMarkers},
    {"SetLightingFile", SetLightingFile},
    {"SetVisibilityTextMarker", SetVisibilityTextMarker},
    {"ShowTextMarker", ShowTextMarker},
    {"HideTextMarker", HideTextMarker},
    {"ShowEffectMarker", ShowEffectMarker},
    {"HideEffectMarker", HideEffectMarker},
    {"SetForceVisible", SetForceVisible},
    {"SetCannotControl", SetCannotControl},
    {"GetCannotControl", GetCannotControl},
};
// Nothing else here uses this object: its constructor receives the table during static
// initialisation.
const CBuiltinFamily kFamily(kBindings);

}  // namespace
