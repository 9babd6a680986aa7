/*
 * Answers repeated object lookups from two small tables, one of found objects and one of names and
 * ids that were not found. Both are searched linearly. A rising stamp marks each fill and hit, and
 * a fill overwrites the entry with the lowest stamp; misses are appended in order until their
 * table is full.
 */
#include "ui/manager/UIObjectCache.h"

#include <cstring>

CUIObject* CUIObjectCache::Hit(TEntry& entry) {
  entry.stamp = mStamp++;
  return entry.object;
}

CUIObject* CUIObjectCache::FindName(const char* upperName, uint32_t hash) {
  for (TEntry& entry : mEntries) {
    // The object's own name is compared, so a renamed object is never found by its old name.
    if (entry.object && entry.hash == hash && std::strcmp(entry.object->GetName(), upperName) == 0) {
      return Hit(entry);
    }
  }
  return nullptr;
}

CUIObject* CUIObjectCache::FindId(UIObjectId id) {
  for (TEntry& entry : mEntries) {
    if (entry.object && entry.object->GetId() == id) return Hit(entry);
  }
  return nullptr;
}

bool CUIObjectCache::IsKnownMissingName(const char* upperName, uint32_t hash) const {
  for (int32_t i = 0; i < mMissCount; ++i) {
    // UI_ID_NONE marks a miss noted by name; one noted by id is told by its empty name.
    if (mMisses[i].hash == hash && mMisses[i].id == UI_ID_NONE && std::strcmp(mMisses[i].name, upperName) == 0) {
      return true;
    }
  }
  return false;
}

bool CUIObjectCache::IsKnownMissingId(UIObjectId id) const {
  for (int32_t i = 0; i < mMissCount; ++i) {
    if (mMisses[i].id == id && mMisses[i].name[0] == 0) return true;
  }
  return false;
}

void CUIObjectCache::Fill(CUIObject* object) {
  // Used entries have stamps from 1 up and free ones hold 0, so a free entry wins.
  TEntry* oldest = &mEntries[0];
  for (TEntry& entry : mEntries) {
    if (entry.stamp < oldest->stamp) oldest = &entry;
  }
  oldest->hash = object->GetNameHash();
  oldest->id = object->GetId();
  oldest->object = object;
  oldest->stamp = mStamp++;
}

void CUIObjectCache::NoteMissingName(const char* upperName, uint32_t hash) {
  if (mMissCount >= UI_MISS_LIST_SIZE) return;
  TMiss& miss = mMisses[mMissCount++];
  miss.hash = hash;
  miss.id = UI_ID_NONE;
  // strncpy writes no terminator when the name fills the limit, so the last byte is set
  // separately.
  std::strncpy(miss.name, upperName, UI_NAME_MAX);
  miss.name[UI_NAME_MAX] = 0;
}

void CUIObjectCache::NoteMissingId(UIObjectId id) {
  if (mMissCount >= UI_MISS_LIST_SIZE) return;
  TMiss& miss = mMisses[mMissCount++];
  miss.hash = 0;
  miss.id = id;
  miss.name[0] = 0;
}

void CUIObjectCache::Forget(const CUIObject* object) {
  for (TEntry& entry : mEntries) {
    // Resetting the whole entry also returns its stamp to 0, which makes it free for Fill.
    if (entry.object == object) entry = TEntry{};
  }
}

void CUIObjectCache::ClearObjects() {
  for (TEntry& entry : mEntries) entry = TEntry{};
  mStamp = 1;
}

int32_t CUIObjectCache::GetObjectCount() const {
  int32_t count = 0;
  for (const TEntry& entry : mEntries) count += entry.object != nullptr;
  return count;
}
