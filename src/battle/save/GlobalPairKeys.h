#pragma once
// The keys of the n-th name and value pair of a globals table in a save: "UVN_%d"/"UVV_%d"
// for the universal variables, "UVA_%d_%d"/"UAV_%d_%d" (array first) for a universal array.
#include <cstdint>
#include <cstdio>

struct TGlobalPairKeys {
  char name[32];
  char value[32];
};

// `array` below 0 names the universal variables.
inline TGlobalPairKeys GlobalPairKeys(std::int32_t array, std::int32_t n) {
  TGlobalPairKeys keys;
  if (array < 0) {
    std::snprintf(keys.name, sizeof keys.name, "UVN_%d", n);
    std::snprintf(keys.value, sizeof keys.value, "UVV_%d", n);
  } else {
    std::snprintf(keys.name, sizeof keys.name, "UVA_%d_%d", array, n);
    std::snprintf(keys.value, sizeof keys.value, "UAV_%d_%d", array, n);
  }
  return keys;
}
