/*
 * Vets a link and hands it to an external program. OsOpenWebLink runs the check first and, only
 * when it passes, gives Spawn the opener's name and the link as two separate arguments. Spawn then
 * calls the installed hook, or starts a process and polls for its end. The opener and the hook are
 * file-wide variables with no lock, so change them only while no other thread opens a link.
 */
#include "platform/os/OsLinkLauncher.h"

#include "platform/os/OsTime.h"

#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

std::string gOpener = "xdg-open";
OsSpawnHook gSpawnHook = nullptr;

constexpr std::size_t kMaxLinkLength = 2048;
// The opener hands the link to the browser and ends; a hung one is not waited for longer.
constexpr uint32_t kOpenerWaitMs = 20000;

// The prefix must be lower case, since only the text is folded. A text shorter than the prefix
// fails at its terminating zero.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

bool IsAddressCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the zero that ends its set, so a zero byte has to be ruled out separately.
  return std::strchr("-._~:/?#[]!$&'()*+,;=%", c) != nullptr && c != 0;
}

bool Spawn(const std::vector<std::string>& args) {
  if (gSpawnHook) return gSpawnHook(args);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Reap the opener so that no zombie is left; a browser it starts lives on by itself.
  const uint32_t start = OsTimeMs();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    // A timeout still counts as success, because the opener did start.
    if (OsTimeMs() - start >= kOpenerWaitMs) return true;
    OsSleepMs(20);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool OsIsSafeWebLink(const char* link) {
  if (!link) return false;
  const std::size_t length = std::strlen(link);
  if (length > kMaxLinkLength) return false;
  std::size_t hostStart = 0;
  if (StartsWithNoCase(link, "https://")) {
    hostStart = 8;
  } else if (StartsWithNoCase(link, "http://")) {
    hostStart = 7;
  } else {
    return false;
  }
  if (std::strchr(link, '@') || std::strstr(link, "..")) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (!IsAddressCharacter(static_cast<unsigned char>(link[i]))) return false;
  }
  // A host must follow the scheme.
  const char c = link[hostStart];
  return c != 0 && c != '/' && c != '?' && c != '#' && c != ':';
}

bool OsOpenWebLink(const char* link) {
  if (!OsIsSafeWebLink(link)) return false;
  return Spawn({gOpener, link});
}

void OsSetLinkOpener(const char* program) { gOpener = program && *program ? program : "xdg-open"; }

const char* OsGetLinkOpener() { return gOpener.c_str(); }

void OsSetSpawnHook(OsSpawnHook hook) { gSpawnHook = hook; }
