/*
 * Collects the lists that built-in families register from their static constructors and gives them
 * back by index.
 */
#include "builtins/BuiltinRegistry.h"

#include "kernel/diagnostics/KernelReport.h"

namespace {

// Zero-initialised before any constructor runs, so families may register in any order.
struct TFamily {
  const TBuiltinBinding* bindings;
  uint32_t count;
};
TFamily gFamilies[MAX_BUILTIN_FAMILIES];
uint32_t gFamilyCount;

}  // namespace

CBuiltinFamily::CBuiltinFamily(const TBuiltinBinding* bindings, uint32_t count) {
  if (gFamilyCount == MAX_BUILTIN_FAMILIES) KernelFatalError("Too many built-in families", __FILE__, __LINE__);
  // Only the pointer is kept, so a family's array must live for as long as the registry is read.
  gFamilies[gFamilyCount++] = {bindings, count};
}

uint32_t GetBuiltinFamilyCount() { return gFamilyCount; }

const TBuiltinBinding* GetBuiltinFamily(uint32_t index, uint32_t& count) {
  KASSERT(index < gFamilyCount);
  count = gFamilies[index].count;
  return gFamilies[index].bindings;
}
