#pragma once
// A squad on the battle map. Units live in the fixed records of the two side blocks, so a
// unit's id is side * 1000 + its index within the side.

#include "world/SquadTemplate.h"

#include <cstdint>

inline constexpr std::uint32_t MAX_UNIT_MEN = 8;

// One man of a unit; positions in 1/64 tile, headings in degrees with 0 along +y.
struct TMan {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t targetX = 0;
  std::int32_t targetY = 0;
  std::int32_t heading = 0;
  std::int32_t targetHeading = 0;
  std::int32_t turnSpeed = 100;   // 1/1000 degree per tick
  std::int32_t turretHeading = 0;
  std::int32_t turretTarget = 0;
  std::int32_t frame = 0;
  std::uint8_t anim = 0;
  std::uint8_t situation = 0;
  std::uint8_t state = 0;
  std::uint8_t countdown[2] = {};
};

class CUnit {
 public:
  CUnit();

  // Current value of a required attribute (esaSpeed .. esaSeasonalMultiplier), its setter,
  // and the value the squad template gives.
  std::int32_t GetSquadDef(std::int32_t attrib) const;
  void SetSquadDef(std::int32_t attrib, std::int32_t value);
  std::int32_t GetBaseSquadDef(std::int32_t attrib) const;

  const CSquadTemplate& GetSquadTemplate() const;
  std::int32_t GetId() const { return mSide * 1000 + mIndex; }

  // Takes the unit off the map: 0 only off its tile; 1 also marks it removed and clears
  // its wreck; 2 clears its wreck and removes it after a countdown.
  void Remove(int mode);

  std::int32_t mTeam = 0;
  std::int32_t mReference = -1;
  TMan mMen[MAX_UNIT_MEN];
  std::uint32_t mManCount = 0;
  std::int32_t mAttribs[MAX_VALUE_ATTRIBS] = {};
  std::int32_t mArrays[MAX_ARRAY_ATTRIBS][ARRAY_ATTRIB_SIZE] = {};
  std::int32_t mTileX = 0;
  std::int32_t mTileY = 0;
  std::int32_t mDestX = -1;
  std::int32_t mDestY = -1;
  std::uint32_t mSquadTemplate = 0;
  std::int32_t mSide = 0;
  std::int32_t mIndex = 0;
  std::int8_t mStartState = 0;      // -1 ambush .. 2, from the placement
  std::uint8_t mReinforcement = 0;  // the placement's flag byte: bit 0 fixed, bits 1-7 group
  std::int32_t mCarrier = -1;   // index of the carrying unit in the same side block, -1 none
  std::uint8_t mRemovalCountdown = 0;
  std::uint8_t mDead = 0;
  std::uint8_t mForceVisible = 0;
  std::uint8_t mCannotControl = 0;
  std::uint8_t mHasTurret = 0;
  std::uint8_t mRemoved = 0;
  std::uint8_t mHold = 0;
  std::uint8_t mReactMode = 255;
  std::uint8_t mMoveStop = 0;
};
