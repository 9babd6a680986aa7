#include "ScriptTestSupport.h"
#include "support/TestPaths.h"

#include "kernel/KernelText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every script shipped in data/ compiles. They compile against the test handler until the
// game's built-in table exists; scripts that call built-ins need that table here.
TEST(ScriptDataTest, EveryShippedScriptCompiles) {
  std::filesystem::path data = std::filesystem::path(testsupport::SourceDir()) / "data";
  if (!std::filesystem::exists(data)) GTEST_SKIP() << "no data folder";
  int compiled = 0;
  scripttest::CBoxAnswers box;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || KernelStricmp(extension.c_str(), ".BSF") != 0) continue;
    std::string path = entry.path().string();
    auto script = CCScript::Load(path.c_str(), &scripttest::Handler(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(script) << path;
    ++compiled;
  }
  EXPECT_TRUE(box.asked.empty()) << box.asked.front();
  RecordProperty("compiled", compiled);
}

}  // namespace
