#include "script/ScriptStrings.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <vector>

namespace {

// A handle is the entry index (24 bits, never 0) and the entry's generation (8 bits). Releasing
// or reusing an entry moves its generation on, so older copies of the handle stop matching.
constexpr uint32_t kIndexBits = 24;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

struct TStringEntry {
  const char* text = nullptr;  // null: free
  uint32_t generation = 0;
  uint32_t nextFree = 0;
};

struct TRingSlot {
  uint32_t handle = 0;
  char text[SCRIPT_STRING_TRANSIENT_MAX];
};

struct TStringTable {
  std::vector<TStringEntry> entries{1};  // entry 0 is never used, so no handle is 0
  uint32_t firstFree = 0;                // 0: none
  uint32_t lastFree = 0;
  TRingSlot ring[SCRIPT_STRING_RING_SIZE];
  int ringNext = 0;
};

TStringTable& Table() {
  static TStringTable table;
  return table;
}

uint32_t MakeHandle(uint32_t index, uint32_t generation) {
  return ((generation & 0xFF) << kIndexBits) | index;
}

const TStringEntry* Lookup(uint32_t handle) {
  TStringTable& t = Table();
  uint32_t index = handle & kIndexMask;
  if (index == 0 || index >= t.entries.size()) return nullptr;
  const TStringEntry& e = t.entries[index];
  if (!e.text || (e.generation & 0xFF) != handle >> kIndexBits) return nullptr;
  return &e;
}

uint32_t Allocate(const char* text) {
  TStringTable& t = Table();
  uint32_t index;
  // Freed entries are reused oldest first, which spreads generations over many entries and
  // keeps a stale handle from matching a reused entry for as long as possible.
  if (t.firstFree) {
    index = t.firstFree;
    t.firstFree = t.entries[index].nextFree;
    if (!t.firstFree) t.lastFree = 0;
  } else {
    if (t.entries.size() > kIndexMask) KernelFatalError("Too many script strings", __FILE__, __LINE__);
    index = static_cast<uint32_t>(t.entries.size());
    t.entries.emplace_back();
  }
  TStringEntry& e = t.entries[index];
  e.text = text;
  e.nextFree = 0;
  return MakeHandle(index, e.generation);
}

}  // namespace

const char* ScriptStringTextOrNull(uint32_t handle) {
  const TStringEntry* e = Lookup(handle);
  return e ? e->text : nullptr;
}

const char* ScriptStringText(uint32_t handle) {
  if (const char* text = ScriptStringTextOrNull(handle)) return text;
  KernelWarning("Invalid script string handle %08X", handle);
  return "";
}

bool ScriptStringIsValid(uint32_t handle) { return Lookup(handle) != nullptr; }

uint32_t ScriptStringRegisterFixed(const char* buffer) {
  KASSERT(buffer && "ScriptStringRegisterFixed");
  return Allocate(buffer);
}

void ScriptStringRelease(uint32_t handle) {
  if (!Lookup(handle)) return;
  TStringTable& t = Table();
  uint32_t index = handle & kIndexMask;
  TStringEntry& e = t.entries[index];
  e.text = nullptr;
  e.generation = (e.generation + 1) & 0xFF;
  e.nextFree = 0;
  if (t.lastFree) {
    t.entries[t.lastFree].nextFree = index;
  } else {
    t.firstFree = index;
  }
  t.lastFree = index;
}

uint32_t ScriptStringTransient(const char* text) {
  TStringTable& t = Table();
  TRingSlot& slot = t.ring[t.ringNext];
  t.ringNext = (t.ringNext + 1) % SCRIPT_STRING_RING_SIZE;
  ScriptStringRelease(slot.handle);
  // The text may be this very slot's old contents (a transient string handed back), so move it.
  if (!text) text = "";
  std::size_t length = strnlen(text, sizeof slot.text - 1);
  std::memmove(slot.text, text, length);
  slot.text[length] = 0;
  slot.handle = Allocate(slot.text);
  return slot.handle;
}
