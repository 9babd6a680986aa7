#include "kernel/TestServerOverride.h"

#include <cstdlib>
#include <cstring>

namespace {

// Moves text only on a match, so a failed first alternative leaves it in place for the second.
bool TakePrefix(const char*& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(text, prefix, length) != 0) return false;
  text += length;
  return true;
}

}  // namespace

std::string TestServerOverride() {
  const char* value = std::getenv("SALIENT_TEST_SERVER");
  if (!value) return "";
  const char* rest = value;
  if (!TakePrefix(rest, "http://") && !TakePrefix(rest, "https://")) return "";
  if (!TakePrefix(rest, "127.0.0.1") && !TakePrefix(rest, "localhost")) return "";
  if (*rest == ':') {
    ++rest;
    int digits = 0;
    while (*rest >= '0' && *rest <= '9' && digits < 6) {
      ++rest;
      ++digits;
    }
    if (digits == 0 || digits > 5) return "";
  }
  if (*rest == '/') ++rest;
  if (*rest != 0) return "";
  std::string address = value;
  if (address.back() == '/') address.pop_back();
  return address;
}
