#pragma once
// The seams of a battle, handed to the battle screen when it is built. The caller keeps
// ownership; a seam left null is a fatal report when the battle first needs it.
class CBattleAssets;
class CBattleClock;
class CBattleInput;
class CBattleLobby;
class CBattleMetrics;
class CBattlePresenter;
class CBattleSound;
class CBattleUI;
class CBattleView;
class CGameContext;

struct TBattleSeams {
  CBattleClock* clock = nullptr;
  CBattleView* view = nullptr;
  CBattlePresenter* presenter = nullptr;
  CBattleSound* sound = nullptr;
  CBattleAssets* assets = nullptr;
  CBattleUI* ui = nullptr;
  CBattleInput* input = nullptr;
  CGameContext* game = nullptr;
  CBattleLobby* lobby = nullptr;
  CBattleMetrics* metrics = nullptr;
};
