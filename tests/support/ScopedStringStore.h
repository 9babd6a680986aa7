#pragma once
// A string store installed as the game's for the life of the object: run-time strings only,
// or a folder's string tables (the game's own "DATA/TEXT"); the one installed before comes
// back afterwards.
#include "data/StringStore.h"
#include "support/TestPaths.h"

class CScopedStringStore {
 public:
  CScopedStringStore() : CScopedStringStore(testsupport::MakeTempDir("scoped-strings").c_str()) {}
  explicit CScopedStringStore(const char* folder) : mStore(folder), mPrevious(gStringStore) { gStringStore = &mStore; }
  ~CScopedStringStore() { gStringStore = mPrevious; }
  CScopedStringStore(const CScopedStringStore&) = delete;
  CScopedStringStore& operator=(const CScopedStringStore&) = delete;

  void Set(const char* tag, const char16_t* text) { mStore.SetString(tag, text); }
  void Remove(const char* tag) { mStore.RemoveString(tag); }

 private:
  CStringStore mStore;
  CStringStore* mPrevious;
};
