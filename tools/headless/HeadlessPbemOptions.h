#pragma once
// The options of the headless runner's play-by-mail client (tools/headless/HeadlessPbem.h).
#include <cstdint>
#include <string>

struct THeadlessPbem {
  std::string server;          // "--pbem SERVER"
  std::string account;         // "--account FILE", made absolute
  bool registerFirst = false;  // "--register 1"
  std::string issue;           // "--issue ENTRY": the campaign entry of the challenge
  std::int32_t side = 0;       // "--side N": the challenger's side
  bool accept = false;         // "--accept 1"
  bool claim = false;          // "--claim 1"
};

// Takes an option of the list above: true when `key` was one (then `ok` says whether its value
// was good).
bool ParsePbemOption(const std::string& key, const char* value, THeadlessPbem& options, bool& ok);
