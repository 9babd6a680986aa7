// Installed before any test runs: a throwing fatal hook, a quiet debugger output, and a
// log file and user folder private to this test process.
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/diagnostics/KernelLogCap.h"
#include "support/NumberedName.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

std::string SourceDir() {
  const char* dir = std::getenv("SALIENT_SOURCE_DIR");
  return dir ? dir : ".";
}

static fs::path ProcessTempRoot() {
  const char* base = std::getenv("SALIENT_TEST_TMP");
  fs::path root = base ? fs::path(base) : fs::temp_directory_path() / "salient-tests";
  return root / NumberedName("p", getpid());
}

std::string MakeTempDir(const std::string& name) {
  fs::path dir = ProcessTempRoot() / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport

namespace {

[[noreturn]] void ThrowingFatalHook(const char* message, const char* file, int line) {
  throw KernelFatalException(message, file, line);
}

class SalientTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // No display and no sound card in tests, wherever they are started from: SDL's
    // offscreen video and dummy audio, Mesa's software renderer.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    KernelSetFatalHook(&ThrowingFatalHook);
    KernelSetDebuggerOutputEnabled(std::getenv("SALIENT_TEST_VERBOSE") != nullptr);
    std::string root = testsupport::MakeTempDir("env");
    KernelSetLogPath((root + "/error.log").c_str());
    // A test process keeps every line: its tests read what they reported from one log that
    // many tests fill.
    KernelSetLogCap(SIZE_MAX, SIZE_MAX);
    std::string docs = root + "/Documents";
    std::filesystem::create_directories(docs);
    setenv("SALIENT_DOCUMENTS", docs.c_str(), 1);
    // Files the game keeps to save work (the font atlas) stay inside the test's folder too.
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // Mesa's shader cache would start cold in that folder and be thrown away with it; writing
    // it also leaves the driver's thread-local blocks behind when it unloads, on which the
    // sanitizer build's leak checker crashes at exit.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  }
  void TearDown() override {
    if (std::getenv("SALIENT_TEST_KEEP")) return;
    std::error_code ec;
    std::filesystem::remove_all(testsupport::ProcessTempRoot(), ec);
  }
};

// Each test starts with the empty Documents folder a test process starts with, so that what
// one test leaves there (saves, a sent turn's record, options) never meets the next one when
// several tests share a process.
class FreshDocumentsListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    const char* docs = std::getenv("SALIENT_DOCUMENTS");
    if (!docs || !docs[0]) return;
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    std::filesystem::create_directories(docs, ec);
  }
};

[[maybe_unused]] ::testing::TestEventListener* const gFreshDocuments = [] {
  auto* listener = new FreshDocumentsListener;
  ::testing::UnitTest::GetInstance()->listeners().Append(listener);
  return listener;
}();

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new SalientTestEnvironment);

}  // namespace
