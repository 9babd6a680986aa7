// Side, attribute, variable, option and turn-state built-ins: the scenario's side ids, the
// named unit attributes (single values and arrays of eight) with their synchronised random
// form, the campaign's variables and arrays, the universal variables every script shares, the
// player's options, the state of the turn, the per-side bonus values and the icon masks.
//
// A unit id that names no unit makes a unit built-in do nothing and give 0, without a warning.
#include "builtins/BattleScriptHandler.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/GameContext.h"
#include "data/Options.h"
#include "kernel/files/KernelEndian.h"
#include "world/BattleContext.h"
#include "world/combat/Combat.h"
#include "world/map/BattleMap.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <cstring>

namespace {

CUnit* Unit(int32_t id) { return CBattleScriptHandler::Unit(id); }

bool CheckSide(TBuiltinCall& call, int32_t side, const char* format) {
  if (side == 0 || side == 1) return true;
  call.handler.Warning(format, side);
  return false;
}

// Sides -----------------------------------------------------------------------------------

int32_t GetSideID(TBuiltinCall& call) {
  if (!CheckSide(call, call[0], "Invalid side index: %d")) return 0;
  const CBattleMap* map = CBattleScriptHandler::Map();
  return map ? map->mSideId[call[0]] : -1;
}

int32_t SetSideID(TBuiltinCall& call) {
  if (!CheckSide(call, call[0], "Invalid side index: %d")) return 0;
  CBattleMap* map = CBattleScriptHandler::Map();
  if (!map) return 0;
  map->mSideId[call[0]] = call[1];
  // The unit icon sheets are chosen by the sides' ids.
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->Presenter().RefreshUnitIconSheets();
  return 0;
}

// Attributes ------------------------------------------------------------------------------

int32_t FindAttrib(const char* name) { return gSideArena ? gSideArena->FindAttrib(name) : -1; }
int32_t FindAttribArray(const char* name) { return gSideArena ? gSideArena->FindAttribArray(name) : -1; }

// The value attribute's index, or -1 after the warning.
int32_t ValueAttrib(TBuiltinCall& call, const char* name) {
  int32_t attrib = FindAttrib(name);
  if (attrib < 0) call.handler.Warning("Unknown attrib %s in %s", name, call.handler.GetRow(call.handler.GetCurrentFunction()).name);
  return attrib;
}

// The array attribute's entry, or null after the warning (an unknown name or an index
// outside 0..7).
int32_t* ArrayEntry(TBuiltinCall& call, int32_t (*arrays)[ARRAY_ATTRIB_SIZE], const char* name, int32_t index) {
  int32_t attrib = FindAttribArray(name);
  if (attrib < 0 || index < 0 || index >= static_cast<int32_t>(ARRAY_ATTRIB_SIZE)) {
    call.handler.Warning("Unknown attrib %s in %s", name, call.handler.GetRow(call.handler.GetCurrentFunction()).name);
    return nullptr;
  }
  return &arrays[attrib][index];
}

int32_t GetAttribRand(TBuiltinCall& call) {
  call.handler.TraceSynchronisedDraw();
  CUnit* unit = Unit(call[0]);
  CCombat* combat = CombatOrNull();
  if (!unit || !combat) return 0;
  int32_t attrib = FindAttribArray(call.Text(1));
  int32_t index = call[2];
  if (attrib < 0 || index < 0 || index > 6) return 0;
  // Between entries index and index + 1, whichever is larger, with exactly one draw.
  uint32_t low = static_cast<uint32_t>(unit->mArrays[attrib][index]);
  uint32_t high = static_cast<uint32_t>(unit->mArrays[attrib][index + 1]);
  int32_t d = static_cast<int32_t>(high - low);
  uint32_t draw = combat->Random();
  if (d >= 1) return static_cast<int32_t>(low + draw % (static_cast<uint32_t>(d) + 1u));
  return static_cast<int32_t>(low - draw % (1u - static_cast<uint32_t>(d)));
}

int32_t GetAttrib(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  int32_t attrib = ValueAttrib(call, call.Text(1));
  return attrib < 0 ? 0 : unit->mAttribs[attrib];
}

int32_t SetAttrib(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  int32_t attrib = ValueAttrib(call, call.Text(1));
  if (attrib >= 0) unit->mAttribs[attrib] = call[2];
  return 0;
}

int32_t GetAttribArray(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  const int32_t* entry = ArrayEntry(call, unit->mArrays, call.Text(1), call[2]);
  return entry ? *entry : 0;
}

int32_t SetAttribArray(TBuiltinCall& call) {
  CUnit* unit = Unit(call[0]);
  if (!unit) return 0;
  if (int32_t* entry = ArrayEntry(call, unit->mArrays, call.Text(1), call[2])) *entry = call[3];
  return 0;
}

// The squad template of a unit id, or of 65536 + a template index; null after the warning for
// an index beyond the templates, and quietly for any other id.
CSquadTemplate* BaseTemplate(TBuiltinCall& call) {
  int32_t id = call[0];
  int32_t type;
  if (const CUnit* unit = Unit(id)) {
    type = static_cast<int32_t>(unit->mSquadTemplate);
  } else if (id & 0x10000) {
    type = id & 0xFFFF;
  } else {
    return nullptr;
  }
  int32_t count = gSideArena ? static_cast<int32_t>(gSideArena->mNumSquadTemplates) : 0;
  if (type < 0 || type >= count) {
    call.handler.Warning("Invalid type index: %d (from param %d)", type, id);
    return nullptr;
  }
  return &gSideArena->GetSquadTemplate(static_cast<uint32_t>(type));
}

int32_t GetBaseAttrib(TBuiltinCall& call) {
  CSquadTemplate* base = BaseTemplate(call);
  if (!base) return 0;
  int32_t attrib = ValueAttrib(call, call.Text(1));
  return attrib < 0 ? 0 : base->mAttribs[attrib];
}

int32_t GetBaseAttribArray(TBuiltinCall& call) {
  CSquadTemplate* base = BaseTemplate(call);
  if (!base) return 0;
  const int32_t* entry = ArrayEntry(call, base->mArrays, call.Text(1), call[2]);
  return entry ? *entry : 0;
}

// The index of a name, added when new. A name too long to keep would never be found again and
// would be added once more at every call, so it is refused like a full table.
template <int32_t (CSideArena::*Find)(const char*) const, int32_t (CSideArena::*Add)(const char*)>
int32_t AddAttribute(TBuiltinCall& call, const char* failure) {
  const char* name = call.Text(0);
  int32_t index = gSideArena ? (gSideArena->*Find)(name) : -1;
  if (index >= 0) return index;
  if (gSideArena && std::strlen(name) < ATTRIB_NAME_SIZE) index = (gSideArena->*Add)(name);
  if (index < 0) call.handler.Warning(failure, name);
  return index;
}

int32_t AddAttrib(TBuiltinCall& call) {
  return AddAttribute<&CSideArena::FindAttrib, &CSideArena::AddAttrib>(call, "Failed to AddAttrib %s");
}

int32_t AddAttribArray(TBuiltinCall& call) {
  return AddAttribute<&CSideArena::FindAttribArray, &CSideArena::AddAttribArray>(call, "Failed to AddAttribArray %s");
}

// Campaign variables ----------------------------------------------------------------------

// The campaign's entry a call names (name, then optionally the index at argument `indexArg`),
// or null after a warning.
int32_t* CampaignEntry(TBuiltinCall& call, int32_t indexArg) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle || !battle->Game().GetCampaignFolder()[0]) {
    call.handler.Warning("No campaign loaded");
    return nullptr;
  }
  const char* name = call.Text(0);
  int32_t index = call.Has(indexArg) ? call[indexArg] : 0;
  // A name beginning with "$" is an array of 256, any other a variable of 8.
  bool array = name[0] == '$';
  int32_t* values = array ? battle->Game().FindCampaignArray(name) : battle->Game().FindCampaignVar(name);
  if (!values) {
    call.handler.Warning(array ? "Unknown array name: %s" : "Unknown var name: %s", name);
    return nullptr;
  }
  if (index < 0 || index >= (array ? 256 : 8)) {
    call.handler.Warning(array ? "Invalid array index: %s : %d" : "Invalid index: %s : %d", name, index);
    index = 0;
  }
  return values + index;
}

int32_t GetCampaignVar(TBuiltinCall& call) {
  const int32_t* entry = CampaignEntry(call, 1);
  return entry ? *entry : 0;
}

int32_t SetCampaignVar(TBuiltinCall& call) {
  if (int32_t* entry = CampaignEntry(call, 2)) *entry = call[1];
  return 0;
}

// Universal variables ---------------------------------------------------------------------

// Whether the table can hold the name: it holds it already, or the name fits and a slot is
// free. A script's mistake here is a warning; it never stops the game.
bool CanHold(TBuiltinCall& call, const CScriptGlobals& table, const char* name) {
  if (std::strlen(name) > SCRIPT_GLOBAL_NAME_MAX) {
    call.handler.Warning("Universal name too long: %s", name);
    return false;
  }
  if (table.HasGlobal(name)) return true;
  for (int i = 0; i < SCRIPT_GLOBAL_SLOTS; ++i) {
    if (!table.GetSlot(i).name[0]) return true;
  }
  call.handler.Warning("No room for universal name: %s", name);
  return false;
}

int32_t GetUniversalVar(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const char* name = call.Text(0);
  if (!battle) return 0;
  // Read every tick by the victory rules: a name the table holds is looked up once.
  int32_t value = 0;
  if (std::strlen(name) <= SCRIPT_GLOBAL_NAME_MAX && battle->UniversalVars().ReadGlobal(name, value)) return value;
  if (!CanHold(call, battle->State().mUniversalVars, name)) return 0;
  return battle->UniversalVars().GetGlobal(name);
}

int32_t SetUniversalVar(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const char* name = call.Text(0);
  if (battle && CanHold(call, battle->UniversalVars(), name)) battle->UniversalVars().SetGlobal(name, call[1]);
  return 0;
}

// Element `index` of a universal array lives in table `index` under the array's name; a new
// name is made in all eight tables at once, so the eight elements always exist together.
CScriptGlobals* UniversalArray(TBuiltinCall& call, const char* name, int32_t index) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle) return nullptr;
  if (index < 0 || index >= static_cast<int32_t>(MAX_UNIVERSAL_ARRAYS)) {
    call.handler.Warning("array index out of range: %s[%d]", name, index);
    return nullptr;
  }
  CScriptGlobals* tables = battle->UniversalArrays();
  if (!tables[0].HasGlobal(name)) {
    for (uint32_t i = 0; i < MAX_UNIVERSAL_ARRAYS; ++i) {
      if (!CanHold(call, tables[i], name)) return nullptr;
    }
    for (uint32_t i = 0; i < MAX_UNIVERSAL_ARRAYS; ++i) tables[i].SetGlobal(name, 0);
  }
  return &tables[index];
}

int32_t GetUniversalArray(TBuiltinCall& call) {
  const char* name = call.Text(0);
  CScriptGlobals* table = UniversalArray(call, name, call[1]);
  return table ? table->GetGlobal(name) : 0;
}

int32_t SetUniversalArray(TBuiltinCall& call) {
  const char* name = call.Text(0);
  if (CScriptGlobals* table = UniversalArray(call, name, call[1])) table->SetGlobal(name, call[2]);
  return 0;
}

// Options ---------------------------------------------------------------------------------

// The free value's four bytes in the options' VALUES block, or null after the warning.
uint8_t* OptionValue(TBuiltinCall& call, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(OPTIONS_BLOCK_BYTES / 4)) {
    call.handler.Warning("Index out of bounds: %d", index);
    return nullptr;
  }
  return gOptions ? gOptions->mBlock + 4 * index : nullptr;
}

int32_t GetOptionValue(TBuiltinCall& call) {
  const uint8_t* value = OptionValue(call, call[0]);
  return value ? static_cast<int32_t>(KernelReadLE32(value)) : 0;
}

int32_t SetOptionValue(TBuiltinCall& call) {
  if (uint8_t* value = OptionValue(call, call[0])) KernelWriteLE32(value, static_cast<uint32_t>(call[1]));
  return 0;
}

int32_t GetOption(TBuiltinCall& call) { return gOptions ? gOptions->GetOption(call.Text(0)) : 0; }

int32_t SetOption(TBuiltinCall& call) {
  if (gOptions) gOptions->SetOption(call.Text(0), call[1]);
  return 0;
}

// Turn state ------------------------------------------------------------------------------

int32_t IsDeploying(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle && battle->HasBattle() && battle->State().mPhase != BATTLE_PHASE_TURNS ? 1 : 0;
}

int32_t SkipFirstPlayerTurn(TBuiltinCall&) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->SkipFirstPlayerTurn();
  return 0;
}

int32_t DisableStartTurn(TBuiltinCall&) {
  if (CBattleDisplay* battle = CBattleScriptHandler::Battle()) battle->DisableStartTurnPanel();
  return 0;
}

int32_t IsValidTile(TBuiltinCall& call) {
  const CBattleMap* map = CBattleScriptHandler::Map();
  int32_t x = call[0];
  int32_t y = call[1];
  if (!map || !map->IsOnMap(x, y)) return -1;
  return map->IsPlayable(x, y) ? 1 : 0;
}

int32_t IsAITurn(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle && battle->HasBattle() && battle->IsAITurn() ? 1 : 0;
}

// The side the battle shows, as the turn being played or replayed had it.
int32_t GetShowSide(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? battle->StateViewingSide() : 0;
}

int32_t GetCurrentSelectedUnit(TBuiltinCall&) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  const CUnit* unit = battle ? battle->GetSelectedUnit() : nullptr;
  return unit ? unit->GetId() : -1;
}

int32_t SetCurrentSelectedUnit(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (!battle) return 0;
  const CUnit* unit = battle->GetUnit(call[0]);
  battle->SetCurrentSelectedUnit(unit && unit->mSide == battle->State().mSideToMove ? unit->mIndex : -1);
  return 0;
}

// Bonus values and icon masks -------------------------------------------------------------

CGameContext* BonusGame(TBuiltinCall& call, int32_t side) {
  if (!CheckSide(call, side, "Side index bad: %d")) return nullptr;
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? &battle->Game() : nullptr;
}

int32_t SetBonusBaseValue(TBuiltinCall& call) {
  if (CGameContext* game = BonusGame(call, call[1])) game->SetBonusBaseValue(call.Text(0), call[1], call[2]);
  return 0;
}

int32_t GetBonusBaseValue(TBuiltinCall& call) {
  CGameContext* game = BonusGame(call, call[1]);
  return game ? game->GetBonusBaseValue(call.Text(0), call[1]) : 0;
}

int32_t GetBonusValue(TBuiltinCall& call) {
  CGameContext* game = BonusGame(call, call[1]);
  if (!game) return 0;
  return game->GetBonusValue(call.Text(0), call[1], call.Has(2) ? call.Text(2) : nullptr);
}

int32_t SetIconMask(TBuiltinCall& call) {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  if (battle) battle->Orders().SetIconMask(static_cast<uint8_t>(call[0]));
  return 0;
}

int32_t SetUnitIconMask(TBuiltinCall& call) {
  if (CUnit* unit = Unit(call[0])) unit->mIconMask |= static_cast<uint32_t>(call[1]);
  return 0;
}

int32_t ResetUnitIconMask(TBuiltinCall& call) {
  if (CUnit* unit = Unit(call[0])) unit->mIconMask &= ~static_cast<uint32_t>(call[1]);
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"GetSideID", GetSideID},
    {"SetSideID", SetSideID},
    {"GetAttribRand", GetAttribRand},
    {"GetAttrib", GetAttrib},
    {"GetAttribArray", GetAttribArray},
    {"GetBaseAttrib", GetBaseAttrib},
    {"GetBaseAttribArray", GetBaseAttribArray},
    {"SetAttrib", SetAttrib},
    {"SetAttribArray", SetAttribArray},
    {"AddAttrib", AddAttrib},
    {"AddAttribArray", AddAttribArray},
    {"GetCampaignVar", GetCampaignVar},
    {"SetCampaignVar", SetCampaignVar},
    {"GetUniversalVar", GetUniversalVar},
    {"SetUniversalVar", SetUniversalVar},
    {"GetUniversalArray", GetUniversalArray},
    {"SetUniversalArray", SetUniversalArray},
    {"GetOptionValue", GetOptionValue},
    {"SetOptionValue", SetOptionValue},
    {"GetOption", GetOption},
    {"SetOption", SetOption},
    {"IsDeploying", IsDeploying},
    {"SkipFirstPlayerTurn", SkipFirstPlayerTurn},
    {"DisableStartTurn", DisableStartTurn},
    {"IsValidTile", IsValidTile},
    {"IsAITurn", IsAITurn},
    {"GetCurrentSide", BuiltinBattleValue<&TBattleTurnState::mSideToMove>},
    {"GetShowSide", GetShowSide},
    {"GetCurrentSelectedUnit", GetCurrentSelectedUnit},
    {"SetCurrentSelectedUnit", SetCurrentSelectedUnit},
    {"SetBonusBaseValue", SetBonusBaseValue},
    {"GetBonusBaseValue", GetBonusBaseValue},
    {"GetBonusValue", GetBonusValue},
    {"SetIconMask", SetIconMask},
    {"SetUnitIconMask", SetUnitIconMask},
    {"ResetUnitIconMask", ResetUnitIconMask},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
