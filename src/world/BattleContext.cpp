#include "world/BattleContext.h"

namespace {

const BattleContext gEmptyContext;
BattleContext* gInstalled = nullptr;

}  // namespace

void InstallBattleContext(BattleContext* context) { gInstalled = context; }

BattleContext* InstalledBattleContext() { return gInstalled; }

const BattleContext& GetBattleContext() { return gInstalled ? *gInstalled : gEmptyContext; }
