/*
 * Keeps the installed context twice: gInstalled may be null, while gInUse falls back to an empty
 * context, so readers can dereference it.
 */
#include "world/BattleContext.h"

namespace {

const BattleContext gEmptyContext;
BattleContext* gInstalled = nullptr;

}  // namespace

constinit const BattleContext* battle_context_detail::gInUse = &gEmptyContext;

void InstallBattleContext(BattleContext* context) {
  gInstalled = context;
  battle_context_detail::gInUse = context ? context : &gEmptyContext;
}

BattleContext* InstalledBattleContext() { return gInstalled; }

