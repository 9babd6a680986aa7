#pragma once
// The UI manager's lookup caches: 32 objects found recently, replaced least recently used
// first, and 32 names or ids known not to exist. The cache holds bare pointers, so a
// destroyed object must be forgotten; a created or renamed one clears the known misses.
#include "ui/objects/UIObject.h"
#include "ui/UITypes.h"

#include <cstdint>

inline constexpr int32_t UI_CACHE_SIZE = 32;
inline constexpr int32_t UI_MISS_LIST_SIZE = 32;

class CUIObjectCache {
 public:
  // A cached object with that upper-case name (the hash is the name's), or null; a hit
  // becomes the most recently used.
  CUIObject* FindName(const char* upperName, uint32_t hash);
  CUIObject* FindId(UIObjectId id);
  bool IsKnownMissingName(const char* upperName, uint32_t hash) const;
  bool IsKnownMissingId(UIObjectId id) const;

  // Puts a found object into the least recently used entry (free entries first).
  void Fill(CUIObject* object);
  // Remembered only while fewer than 32 misses are known.
  void NoteMissingName(const char* upperName, uint32_t hash);
  void NoteMissingId(UIObjectId id);

  void Forget(const CUIObject* object);
  void ClearMisses() { mMissCount = 0; }
  // Empties the object entries and restarts the use stamps.
  void ClearObjects();

  int32_t GetMissCount() const { return mMissCount; }
  int32_t GetObjectCount() const;

 private:
  struct TEntry {
    uint32_t hash = 0;
    UIObjectId id;
    uint32_t stamp = 0;
    CUIObject* object = nullptr;
  };
  struct TMiss {
    uint32_t hash = 0;
    UIObjectId id;
    char name[UI_NAME_MAX + 1] = {};
  };

  CUIObject* Hit(TEntry& entry);

  TEntry mEntries[UI_CACHE_SIZE];
  TMiss mMisses[UI_MISS_LIST_SIZE];
  int32_t mMissCount = 0;
  uint32_t mStamp = 1;
};
