/*
 * Works out the documents and cache folders from the environment, falling back to the home folder.
 */
#include "platform/os/OsFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// Stops at one character so that "/" stays "/".
std::string StripTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// A relative HOME is ignored in favour of the user database, then "/tmp".
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

}  // namespace

std::string OsDocumentsFolder() {
  // Unlike the XDG variables, this one may be relative.
  if (const char* over = std::getenv("SALIENT_DOCUMENTS"); over && over[0]) return StripTrailingSlash(over);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return StripTrailingSlash(xdg);
  return StripTrailingSlash(HomeFolder()) + "/.local/share";
}

std::string OsCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return StripTrailingSlash(xdg) + "/salient";
  return StripTrailingSlash(HomeFolder()) + "/.cache/salient";
}
