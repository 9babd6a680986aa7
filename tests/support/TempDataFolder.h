#pragma once
// A fresh folder private to the running test that stands as the game's data folder (the
// working folder) while the object lives; files are written into it by their game paths.
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class CTempDataFolder {
 public:
  CTempDataFolder() : mRoot(MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name())), mFolder(mRoot) {}

  void Write(const std::string& path, const std::string& text) { WriteFileBytes(mRoot + "/" + path, text); }
  const std::string& Root() const { return mRoot; }

 private:
  std::string mRoot;
  ScopedWorkingFolder mFolder;
};

}  // namespace testsupport
