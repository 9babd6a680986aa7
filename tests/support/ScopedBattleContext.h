#pragma once
// A battle context installed for the life of the scope. It starts as a copy of the context
// installed before it, so scopes nest and each adds what it holds; the earlier one is put back
// when the scope ends. Tests fill `context` and build a fresh scope each.
#include "world/BattleContext.h"

class ScopedBattleContext {
 public:
  ScopedBattleContext() : mPrevious(InstalledBattleContext()) {
    context = GetBattleContext();
    InstallBattleContext(&context);
  }
  ~ScopedBattleContext() { InstallBattleContext(mPrevious); }
  ScopedBattleContext(const ScopedBattleContext&) = delete;
  ScopedBattleContext& operator=(const ScopedBattleContext&) = delete;

  BattleContext context;

 private:
  BattleContext* mPrevious;
};
