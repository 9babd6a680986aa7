/*
 * Keeps the listed casters in one heap array of fixed size, filled from the front and freed with
 * the list.
 */
#include "engine/ground/ShadowCaster.h"

CMObjectShadowList::CMObjectShadowList() : mEntries(new CMObjectShadow[CAPACITY]) {}

CMObjectShadowList::~CMObjectShadowList() { delete[] mEntries; }

bool CMObjectShadowList::Add(const CMObjectShadow& entry) {
  ++mCasters;
  if (mCount >= CAPACITY) return false;
  mEntries[mCount++] = entry;
  return true;
}
