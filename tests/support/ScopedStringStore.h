#pragma once
// A string store of run-time strings only, installed as the game's for the life of the
// object; the one installed before comes back afterwards.
#include "data/StringStore.h"
#include "support/TestPaths.h"

class CScopedStringStore {
 public:
  CScopedStringStore() : mStore(testsupport::MakeTempDir("scoped-strings").c_str()), mPrevious(gStringStore) {
    gStringStore = &mStore;
  }
  ~CScopedStringStore() { gStringStore = mPrevious; }
  CScopedStringStore(const CScopedStringStore&) = delete;
  CScopedStringStore& operator=(const CScopedStringStore&) = delete;

  void Set(const char* tag, const char16_t* text) { mStore.SetString(tag, text); }
  void Remove(const char* tag) { mStore.RemoveString(tag); }

 private:
  CStringStore mStore;
  CStringStore* mPrevious;
};
