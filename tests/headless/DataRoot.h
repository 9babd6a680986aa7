#pragma once
// The data/ folder of the source tree as an absolute path: the headless battle enters it, so
// a relative one would not survive the first battle of a test.
#include "support/TestPaths.h"

#include <filesystem>
#include <string>

namespace headlesstest {

inline const std::string& DataRoot() {
  static const std::string root =
      std::filesystem::absolute(testsupport::SourceDir() + "/data").lexically_normal().string();
  return root;
}

}  // namespace headlesstest
