#pragma once
// A data folder for font tests, made current for the test's life: CORE/BOX.TTF is the test
// face (tests/support/TestFont.h); further files are written with Write.
#include "support/TestFont.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <memory>
#include <string>

class FontTestFolder {
 public:
  explicit FontTestFolder(const std::string& name) : mRoot(testsupport::MakeTempDir(name)) {
    Write("CORE/BOX.TTF", testsupport::BuildBoxFont());
    mScope = std::make_unique<testsupport::ScopedWorkingFolder>(mRoot);
  }
  void Write(const std::string& path, const std::string& bytes) { testsupport::WriteFileBytes(mRoot + "/" + path, bytes); }
  const std::string& Root() const { return mRoot; }

 private:
  std::string mRoot;
  std::unique_ptr<testsupport::ScopedWorkingFolder> mScope;
};
