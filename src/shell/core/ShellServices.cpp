/*
 * Keeps a few pieces of shell state in file-level variables and rewrites paths between this
 * machine's folders and portable text. The language code and the run-after-exit text are handed
 * out as pointers into static buffers, so a later call changes what an earlier caller holds. Log
 * echo depends on two settings made beforehand, the console finder and the main thread's id;
 * without a finder, lines are dropped.
 */
#include "shell/core/ShellServices.h"

#include "data/Options.h"
#include "kernel/files/KernelPath.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"
#include "platform/os/OsFolders.h"
#include "shell/core/ProductConfig.h"

#include <cstring>
#include <string>
#include <thread>

namespace {

char gRunAfterExit[RUN_AFTER_EXIT_SIZE] = {};
char gLanguageCode[LANGUAGE_CODE_SIZE] = {};
DebugConsoleFinder gConsoleFinder = nullptr;
// Starts as the thread that runs this file's static initialisation; SetEchoMainThread replaces it.
std::thread::id gEchoThread = std::this_thread::get_id();

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
// Size 0 must leave first, or size - 1 would wrap.
void CopyCut(char* out, uint32_t size, const std::string& text) {
  if (size == 0) return;
  std::strncpy(out, text.c_str(), size - 1);
  out[size - 1] = 0;
}

// Where `needle` first occurs in `text` without regard to case; npos for nowhere.
std::size_t FindNoCase(const std::string& text, const std::string& needle) {
  if (needle.empty() || needle.size() > text.size()) return std::string::npos;
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size() && KernelFoldCase(static_cast<unsigned char>(text[at + i])) ==
                                    KernelFoldCase(static_cast<unsigned char>(needle[i]))) {
      ++i;
    }
    if (i == needle.size()) return at;
  }
  return std::string::npos;
}

// Compares whole steps between slashes, so "a/../b" counts and "a/..b" does not. Backslashes must
// already be turned.
bool HasParentStep(const std::string& path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

const char* ShellLanguageCode() {
  std::memset(gLanguageCode, 0, sizeof gLanguageCode);
  const uint32_t packed = gOptions ? static_cast<uint32_t>(gOptions->mValues[OPTION_LANG]) : 0;
  // Low byte first: 0x00474E45 gives 'E', 'N', 'G', 0. Four full characters are still terminated
  // by the cleared buffer.
  for (int i = 0; i < 4; ++i) gLanguageCode[i] = static_cast<char>((packed >> (8 * i)) & 0xFF);
  return gLanguageCode;
}

void SetRunAfterExit(const char* text) { CopyCut(gRunAfterExit, RUN_AFTER_EXIT_SIZE, text ? text : ""); }

const char* GetRunAfterExit() { return gRunAfterExit; }

void ShortenDocumentsPath(const char* path, char* out, uint32_t size) {
  std::string fixed = path ? path : "";
  KernelFixSlashes(fixed.data());
  const std::string documents = OsDocumentsFolder();
  // The folder must end where the path's own folder name ends: "/home/a/docs2" is not
  // under "/home/a/docs".
  const bool atBoundary = documents.size() <= fixed.size() &&
                          (documents.size() == fixed.size() || documents.back() == '/' ||
                           fixed[documents.size()] == '/');
  // With "/home/a/docs" as the folder, "/home/a/docs/x.sav" becomes "::/x.sav".
  if (!documents.empty() && atBoundary && FindNoCase(fixed, documents) == 0) {
    CopyCut(out, size, "::" + fixed.substr(documents.size()));
  } else {
    CopyCut(out, size, fixed);
  }
}

void RelocateUserPath(const char* path, char* out, uint32_t size) {
  const std::string text = path ? path : "";
  const bool drivePath = text.size() > 2 && text[1] == ':';
  const bool absolutePath = !text.empty() && text[0] == '/';
  if (drivePath || absolutePath) {
    std::string fixed = text;
    KernelFixSlashes(fixed.data());
    const std::string marker = std::string("My Games/") + ProductConfig().mSystemName + "/";
    const std::size_t at = FindNoCase(fixed, marker);
    // An empty system name never relocates. Otherwise only the text after the marker survives,
    // whatever user or drive came before it.
    if (ProductConfig().mSystemName[0] != 0 && at != std::string::npos) {
      const std::string rest = fixed.substr(at + marker.size());
      // A stored path comes with saves from other machines: it never climbs out of the
      // user folder.
      char relocated[KERNEL_MAX_PATH];
      if (HasParentStep(rest) || !KernelUserPath(rest.c_str(), relocated, ProductConfig().mUserFolder)) {
        CopyCut(out, size, "");
      } else {
        CopyCut(out, size, relocated);
      }
      return;
    }
  }
  // Copies the untouched text, so backslashes stay here.
  CopyCut(out, size, text);
}

void SetDebugConsoleFinder(DebugConsoleFinder finder) { gConsoleFinder = finder; }

void SetEchoMainThread() { gEchoThread = std::this_thread::get_id(); }

void EchoLogLine(const char* text) {
  if (!gConsoleFinder || !text || std::this_thread::get_id() != gEchoThread) return;
  // The finder is asked for each line, so no list pointer is kept between calls.
  if (IDebugConsoleList* list = gConsoleFinder()) list->AddLine(text);
}

void WriteAutodocHeader(FILE* file) {
  std::fputs("// AUTODOC generated file\n//\n// Note that a * means that a tag can be used more than once\n\n", file);
}

void WidenString(char16_t* out, const char* text) {
  // Testing after the copy carries the terminator over, so `out` needs one unit more than the
  // text's length. The unsigned cast keeps 0xE9 as 0x00E9 instead of sign-extending it.
  do {
    *out++ = static_cast<unsigned char>(*text);
  } while (*text++ != 0);
}
