#pragma once
// "g" and 12 as "g12": fixtures name their many globals, styles and players this way. Written
// as an append, since GCC 12's -O3 takes "literal" + std::to_string(n) for an overlapping copy.

#include <cstdint>
#include <string>
#include <string_view>

inline std::string NumberedName(std::string_view prefix, std::int64_t n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}
