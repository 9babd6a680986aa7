#pragma once
// How a family of built-ins joins the table. Each family's source file lists its functions by
// the names the table gives them and registers the list once, before main, with a static
// CBuiltinFamily:
//
//   const TBuiltinBinding kBindings[] = {{"Min", Min}, {"Max", Max}};
//   const CBuiltinFamily kFamily(kBindings);
//
// The handler binds each row of the table to the function of its name when it is built; a
// row that no family claims runs a stub that warns "not implemented" and gives 0. A new
// family is a new source file: nothing else changes. (The library is linked whole, so a
// family file that nothing else names is still part of the program.)

#include <cstddef>
#include <cstdint>

class CBattleScriptHandler;
class CScriptInstance;

// One call as a built-in sees it. The argument count has been checked against the table.
struct TBuiltinCall {
  CBattleScriptHandler& handler;
  const int32_t* values;
  int32_t count;
  CScriptInstance* context;  // the calling script's instance; null when code calls directly

  int32_t operator[](int32_t i) const { return values[i]; }
  // Whether the call passed argument i (optional arguments are read only then).
  bool Has(int32_t i) const { return count > i; }
  // Argument i as a text: a script-string handle, checked ("" with a warning when bad).
  const char* Text(int32_t i) const;
};

using BuiltinFunction = int32_t (*)(TBuiltinCall& call);

// Appended to a built-in's name, binds the way a call takes when the script only tests its
// result for being below 0 (`IF (F(...) < 0)`): it must give a number below 0 exactly where
// the built-in would, and leave behind all that the built-in would, as far as anything can
// tell; it may give 0 for any other result.
#define BUILTIN_BELOW_ZERO " < 0"

struct TBuiltinBinding {
  const char* name;  // exactly as the table writes it
  BuiltinFunction function;
};

class CBuiltinFamily {
 public:
  template <std::size_t N>
  explicit CBuiltinFamily(const TBuiltinBinding (&bindings)[N]) : CBuiltinFamily(bindings, static_cast<uint32_t>(N)) {}
  CBuiltinFamily(const TBuiltinBinding* bindings, uint32_t count);
};

inline constexpr uint32_t MAX_BUILTIN_FAMILIES = 64;

// The registered lists, in no particular order (binding is by name).
uint32_t GetBuiltinFamilyCount();
const TBuiltinBinding* GetBuiltinFamily(uint32_t index, uint32_t& count);
