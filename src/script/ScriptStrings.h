#pragma once
// Script strings: a script value never holds an address. Every text that travels through a
// script value - a string literal passed to a built-in, a text a built-in hands back to the
// script - is a 32-bit handle into one table owned by the script layer.
//
// Three kinds of entry, all read the same way:
//  - Literals of a compiled script. The compiler registers each distinct literal when a compile
//    succeeds and releases them when the compiled script is destroyed; a literal's handle is
//    valid exactly as long as its script.
//  - Fixed strings: a buffer that lives for the program (the built-ins' work strings and UI
//    strings) is registered once with ScriptStringRegisterFixed and keeps its handle; each read
//    sees the buffer's current contents.
//  - Transient strings: a built-in that returns a text it does not keep calls
//    ScriptStringTransient, which copies the text (cut at SCRIPT_STRING_TRANSIENT_MAX - 1
//    characters) into the next slot of a ring of SCRIPT_STRING_RING_SIZE. The handle stays valid
//    until the ring comes round to that slot again, so a script must use such a result at once
//    (pass it straight to the next built-in), never keep it in a variable across many calls.
//
// Every use checks the handle: 0, a released handle or a ring slot that has been reused reads
// as "" with a warning. A handle is meaningful only inside this process: visual-step texts,
// order arguments and saved globals must resolve a handle to its text (ScriptStringText) before
// they are stored, written to a file or sent to another machine.
//
// Main thread only, like everything else that runs scripts.

#include <cstdint>
#include <string>
#include <utility>

inline constexpr int SCRIPT_STRING_RING_SIZE = 16;
inline constexpr int SCRIPT_STRING_TRANSIENT_MAX = 1024;

// The text of a handle, or "" (with a warning) when the handle is not valid. The pointer stays
// good until the entry is released (or, for a transient string, its slot is reused).
const char* ScriptStringText(uint32_t handle);
// Whether a handle names a live entry, without a warning.
bool ScriptStringIsValid(uint32_t handle);
// The text of a handle, or null without a warning when the handle is not valid: one look-up
// where a caller would otherwise test the handle and then read it.
const char* ScriptStringTextOrNull(uint32_t handle);

// A buffer that outlives every use of the handle (the caller keeps it alive and unmoved until
// ScriptStringRelease). Literals and fixed strings both register this way.
uint32_t ScriptStringRegisterFixed(const char* buffer);
// Frees an entry; its handle (and every copy of it) reads as "" from then on.
void ScriptStringRelease(uint32_t handle);
// Copies a text into the next ring slot and returns that slot's new handle.
uint32_t ScriptStringTransient(const char* text);

// A text lent to a script for the length of one call: the object keeps its own copy,
// registered while it lives; Value() is the handle to pass as the call's argument.
class CScriptCallText {
 public:
  explicit CScriptCallText(std::string text) : mText(std::move(text)), mHandle(ScriptStringRegisterFixed(mText.c_str())) {}
  ~CScriptCallText() { ScriptStringRelease(mHandle); }
  CScriptCallText(const CScriptCallText&) = delete;
  CScriptCallText& operator=(const CScriptCallText&) = delete;
  int32_t Value() const { return static_cast<int32_t>(mHandle); }

 private:
  std::string mText;
  uint32_t mHandle;
};
