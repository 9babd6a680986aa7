/*
 * Fills fixed tables by appending: AddSet opens a set at the current end of the definitions, and
 * AddDefinition counts each new record into the last set.
 */
#include "world/ObjectManager.h"

#include <cstdio>
#include <cstring>

CObjectManager* gObjectManager = nullptr;

CObjectManager::CObjectManager() {
  std::memset(mDefs, 0, sizeof(mDefs));
  std::memset(mSets, 0, sizeof(mSets));
}

std::int32_t CObjectManager::AddSet(const char* name) {
  if (mSetCount >= MAX_OBJECT_SETS) return -1;
  CObjectSet& set = mSets[mSetCount];
  std::memset(&set, 0, sizeof(set));
  // Longer names are cut to fit, with the terminator kept.
  std::snprintf(set.name, sizeof(set.name), "%s", name);
  set.firstDef = static_cast<std::uint16_t>(mDefCount);
  return static_cast<std::int32_t>(mSetCount++);
}

CObjectDef* CObjectManager::AddDefinition(const char* name) {
  if (mDefCount >= MAX_OBJECT_DEFS || mSetCount == 0) return nullptr;
  CObjectDef& def = mDefs[mDefCount++];
  std::memset(&def, 0, sizeof(def));
  std::snprintf(def.name, sizeof(def.name), "%s", name);
  def.placement = -1;
  def.scriptEntry = 65535;
  def.terrain = OBJECT_TERRAIN_NONE;
  def.cover = 100;
  mSets[mSetCount - 1].defCount++;
  return &def;
}

const CObjectSet& CObjectManager::GetObjectSet(const CObjectDef* def) const {
  // Null or a pointer from outside the used records skips the search and gets set 0.
  if (def >= mDefs && def < mDefs + mDefCount) {
    auto index = static_cast<std::uint32_t>(def - mDefs);
    for (std::uint32_t s = 0; s < mSetCount; ++s) {
      // A set with firstDef 10 and defCount 5 holds indices 10 to 14; an empty set matches
      // nothing.
      if (index >= mSets[s].firstDef && index < std::uint32_t{mSets[s].firstDef} + mSets[s].defCount) return mSets[s];
    }
  }
  return mSets[0];
}
