/*
 * Prepares the process of a fuzz target and gives the targets their scratch files. libFuzzer calls
 * the initialiser once before the first input; it installs the fatal hook, sets up logging and the
 * user folder, and registers the cleanup. The scratch folder is made on the first request and
 * shared by all later ones. Harness failures end in an abort, which libFuzzer reports as a crash.
 */
#include "FuzzSupport.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fuzzsupport {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void AbortingFatalHook(const char* message, const char* file, int line) {
  std::fprintf(stderr, "==fuzz== fatal report: %s (%s:%d)\n", message, file, line);
  std::abort();
}

std::string MakeScratchDir() {
  // A memory-backed folder when there is one: unpacking syncs every file it writes.
  const char* base = std::getenv("SALIENT_FUZZ_TMP");
  std::error_code ec;
  fs::path root = base ? fs::path(base) : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                           : fs::temp_directory_path();
  fs::create_directories(root, ec);
  std::string pattern = (root / "salient-fuzz-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the pattern becomes the name of the new folder.
  if (!mkdtemp(pattern.data())) Fault("cannot make the scratch folder");
  return pattern;
}

// Runs as an exit handler, so errors go into ec instead of being thrown. An abort skips exit
// handlers and leaves the folder behind.
void RemoveScratchDir() {
  std::error_code ec;
  fs::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
  static const std::string dir = MakeScratchDir();
  return dir;
}

std::string FreshDir(const std::string& name) {
  fs::path dir = fs::path(ScratchDir()) / name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir.string();
}

void WriteBytes(const std::string& path, const uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fault("cannot write a scratch file");
}

std::string Written(const std::function<void(std::FILE*)>& write) {
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* stream = open_memstream(&buffer, &length);
  if (!stream) Fault("cannot open a memory stream");
  write(stream);
  // The buffer and length are final only after the stream is closed, so the text is copied
  // afterwards. The buffer belongs to the caller and must be freed.
  std::fclose(stream);
  std::string text(buffer, length);
  std::free(buffer);
  return text;
}

bool CheckRestores() {
  static const bool check = std::getenv("SALIENT_FUZZ_CHECK_RESTORE") != nullptr;
  return check;
}

void Fault(const char* what) {
  std::fprintf(stderr, "==fuzz== %s\n", what);
  std::abort();
}

}  // namespace fuzzsupport

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace fuzzsupport;
  KernelSetFatalHook(&AbortingFatalHook);
  // Warnings are expected by the thousand; SALIENT_FUZZ_VERBOSE shows them when replaying one input.
  bool verbose = std::getenv("SALIENT_FUZZ_VERBOSE") != nullptr;
  KernelSetDebuggerOutputEnabled(verbose);
  KernelSetLogPath(verbose ? (ScratchDir() + "/error.log").c_str() : "");
  std::string docs = ScratchDir() + "/Documents";
  fs::create_directories(docs);
  setenv("SALIENT_DOCUMENTS", docs.c_str(), 1);
  // Must stay after the first ScratchDir call: exit work runs in reverse order, so the handler
  // then runs before the static path it reads is destroyed.
  std::atexit(&RemoveScratchDir);
  return 0;
}
