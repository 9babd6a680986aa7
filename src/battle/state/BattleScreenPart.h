#pragma once
// CBattleScreenPart: what a part of the battle screen stands on. The screen (CBattleDisplay) holds
// each of its parts and hands it out by name (EditMode(), CameraMoves(), MapPins(), ...); a part
// serves one concern of the screen and changes the screen's state as the screen's own code does.
//
// Main thread only.
#include <cstdint>

class CBattleDisplay;
class CBattleMap;
class CSide;
struct TBattleScreenState;

class CBattleScreenPart {
 public:
  explicit CBattleScreenPart(CBattleDisplay& battle);
  CBattleScreenPart(const CBattleScreenPart&) = delete;
  CBattleScreenPart& operator=(const CBattleScreenPart&) = delete;

 protected:
  ~CBattleScreenPart() = default;
  // The battle's map (null between battles) and its two sides.
  CBattleMap* Map() const;
  CSide* Sides() const;
  // The combat's random seed, 0 between battles.
  std::uint32_t CombatSeed() const;

  CBattleDisplay& mBattle;
  TBattleScreenState& mState;
};
