#pragma once
// The objects of the battle in progress that the world's code reaches without being handed
// them: the map, the combat object, the battle as units see it and the map's host. The battle
// fills one context and installs it while it runs; tools and tests build and install their
// own. Without one installed, every pointer is null and the map host is the neutral one.
//
// Main thread only.

class CBattleMap;
class CCombat;
class CMapHost;
class CUnitBattle;

struct BattleContext {
  CBattleMap* map = nullptr;
  CCombat* combat = nullptr;
  CUnitBattle* battle = nullptr;
  CMapHost* mapHost = nullptr;
};

// The caller keeps ownership; null uninstalls.
void InstallBattleContext(BattleContext* context);
// The installed context, or null.
BattleContext* InstalledBattleContext();
// The installed context, or an empty one. Read many times in every unit's tick: inline, a
// pointer that always points at a context.
namespace battle_context_detail {
extern const BattleContext* gInUse;
}
inline const BattleContext& GetBattleContext() { return *battle_context_detail::gInUse; }

// Shorthands for the installed context's members (null when none is installed).
inline CBattleMap* BattleMapOrNull() { return GetBattleContext().map; }
inline CCombat* CombatOrNull() { return GetBattleContext().combat; }
inline CUnitBattle* UnitBattleOrNull() { return GetBattleContext().battle; }
