/*
 * Sorts one key and its value at a time into THeadlessPbem, and gives false with the options
 * untouched for a key it does not know.
 */
#include "tools/headless/HeadlessPbemOptions.h"

#include <cstring>
#include <filesystem>

bool ParsePbemOption(const std::string& key, const char* value, THeadlessPbem& options, bool& ok) {
  ok = true;
  const bool flag = std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0;
  if (key == "--pbem") {
    options.server = value;
  } else if (key == "--account") {
    options.account = std::filesystem::absolute(value).string();
  } else if (key == "--issue") {
    options.issue = value;
  } else if (key == "--side") {
    // The field is set even from a bad value: "1x" stores side 1 with `ok` false, so check `ok`
    // before using the options.
    ok = flag;
    options.side = value[0] == '1' ? 1 : 0;
  } else if (key == "--register" || key == "--accept" || key == "--claim") {
    ok = flag;
    bool& set = key == "--register" ? options.registerFirst : key == "--accept" ? options.accept : options.claim;
    set = value[0] == '1';
  } else {
    return false;
  }
  return true;
}
