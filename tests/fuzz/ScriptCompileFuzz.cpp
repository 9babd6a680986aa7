// A ".BSF" script from a content package, compiled as the installer compiles it: refused,
// not fatal, when it does not compile, and its INCLUDEs find only the package's own files
// (here one, "COMMON.BSF"). One built-in, Add(a, b), lets calls nest in each other.
#include "FuzzSupport.h"

#include "kernel/diagnostics/KernelRefusal.h"
#include "script/CScript.h"
#include "script/ScriptFile.h"

#include <cstring>
#include <string>

namespace {

class CFuzzBuiltins final : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t, const int32_t* values, int32_t, CScriptInstance*) override {
    return values[0] + values[1];
  }
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    if (std::strcmp(name, "Add") != 0) return -1;
    minParams = maxParams = 2;
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const TScriptIncludeReader reader = [](const char* path, std::string& text) {
    if (std::strcmp(path, "COMMON.BSF") != 0 && std::strcmp(path, "SCENARIOS/COMMON.BSF") != 0) return false;
    text = "FUNCTION Shared(A)\n{\n  RETURN A + 1\n}\n";
    return true;
  };
  CScriptIncludeScope includes(reader);
  std::string text;
  if (size > 0) text.assign(reinterpret_cast<const char*>(data), size);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = ' ';
  }
  text.resize(std::strlen(text.c_str()));
  std::string reason;
  CFuzzBuiltins builtins;
  KernelReadRefusing([&] { CCScript script("SCENARIOS/FUZZ.BSF", text, &builtins, nullptr); }, reason);
  return 0;
}
