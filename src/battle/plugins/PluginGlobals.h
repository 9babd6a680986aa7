#pragma once
// A plug-in's globals and show flag as a save holds them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPluginGlobals {
  std::string folder;
  std::vector<std::pair<std::string, std::int32_t>> values;
  bool shown = false;
};
