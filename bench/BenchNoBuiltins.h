#pragma once
// A built-in handler that knows no built-ins, for benchmarks whose scripts call none: their
// figures then measure the battle, not the built-ins.
#include "script/CScript.h"

#include <cstdint>

class CNoBuiltins : public CScriptFunctionHandler {
 public:
  std::int32_t CallFunction(std::int32_t, const std::int32_t*, std::int32_t, CScriptInstance*) override { return 0; }
  std::int32_t FindFunction(const char*, std::int32_t&, std::int32_t&) override { return -1; }
};
