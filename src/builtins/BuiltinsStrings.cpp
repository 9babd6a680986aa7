// Text built-ins: comparing and cutting script texts, reading numbers from them, the four UI
// strings (UTF-16 text built from string-table entries, literals and numbers) and the sixteen
// work strings (8-bit text for file names and keys).
#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinText.h"

#include "data/StringStore.h"
#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>

namespace {

int32_t StringCompare(TBuiltinCall& call) { return KernelStricmp(call.Text(0), call.Text(1)) == 0 ? 1 : 0; }

int32_t StringCompareExact(TBuiltinCall& call) { return std::strcmp(call.Text(0), call.Text(1)) == 0 ? 1 : 0; }

int32_t StringCompareLeft(TBuiltinCall& call) {
  const char* a = call.Text(0);
  const char* b = call.Text(1);
  // A shorter text compares its terminator, so "AB" and "ABC" differ over three characters.
  for (int32_t i = 0; i < call[2]; ++i) {
    if (KernelFoldCase(static_cast<unsigned char>(a[i])) != KernelFoldCase(static_cast<unsigned char>(b[i]))) return 0;
    if (a[i] == 0) break;
  }
  return 1;
}

int32_t StringSub(TBuiltinCall& call) {
  int32_t index = call.Has(3) ? call[3] : 0;
  if (index < 0 || index >= BUILTIN_WORK_STRINGS) {
    call.handler.Warning("Invalid index: %d", index);
    return 0;
  }
  const char* text = call.Text(0);
  int32_t start = call[1];
  int32_t count = call[2];
  std::size_t length = std::strlen(text);
  if (start < 0 || static_cast<std::size_t>(start) >= length) return 0;
  // The text may be a work string itself, the target one included: cut into a copy first.
  char part[BUILTIN_WORK_STRING_SIZE];
  std::size_t take = length - static_cast<std::size_t>(start);
  if (count >= 0 && static_cast<std::size_t>(count) < take) take = static_cast<std::size_t>(count);
  if (take > sizeof part - 1) take = sizeof part - 1;
  std::memcpy(part, text + start, take);
  part[take] = 0;
  call.handler.SetWorkString(index, part);
  return 0;
}

int32_t GetStringLength(TBuiltinCall& call) { return static_cast<int32_t>(std::strlen(call.Text(0))); }

int32_t StringToInt(TBuiltinCall& call) { return BuiltinStringToInt(call.Text(0)); }

// UI string `argument` of the call when it passed one in 0..3, else UI string 0.
CKString& UIString(TBuiltinCall& call, int32_t argument) {
  int32_t index = call.Has(argument) ? call[argument] : 0;
  if (index < 0 || index >= BUILTIN_UI_STRINGS) index = 0;
  return call.handler.mUIStrings[index];
}

// Appends to a UI string when the whole text fits in its BUILTIN_UI_STRING_MAX characters;
// otherwise the UI string stays as it was, with a warning, so that a script appending without
// end cannot grow it without end.
void AppendUIString(TBuiltinCall& call, CKString& target, const CKString& text) {
  if (target.GetLength() > BUILTIN_UI_STRING_MAX - text.GetLength()) {
    call.handler.Warning("UI string full (max is %d characters): text not added", BUILTIN_UI_STRING_MAX);
    return;
  }
  target += text;
}

// The localised text of a tag; without a string store every tag is missing.
void AppendTagText(TBuiltinCall& call, CKString& target, const char* tag, const int32_t* number) {
  if (gStringStore) {
    AppendUIString(call, target, number ? gStringStore->GetStringIndexed(tag, *number) : gStringStore->GetString(tag));
    return;
  }
  char missing[BUILTIN_MESSAGE_SIZE];
  if (number) std::snprintf(missing, sizeof missing, "MISSING_%s%d", tag, *number);
  else std::snprintf(missing, sizeof missing, "MISSING_%s", tag);
  AppendUIString(call, target, CKString(missing));
}

int32_t StartString(TBuiltinCall& call) {
  UIString(call, 0) = u"";
  return 0;
}

int32_t PrintString(TBuiltinCall& call) {
  AppendTagText(call, UIString(call, 1), call.Text(0), nullptr);
  return 0;
}

int32_t PrintStringIndexed(TBuiltinCall& call) {
  int32_t number = call[1];
  AppendTagText(call, UIString(call, 2), call.Text(0), &number);
  return 0;
}

int32_t PrintStringLiteral(TBuiltinCall& call) {
  // Each byte becomes the character of the same value, 0xE9 U+00E9.
  AppendUIString(call, UIString(call, 1), CKString(call.Text(0)));
  return 0;
}

int32_t PrintInt(TBuiltinCall& call) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", call[0]);
  AppendUIString(call, UIString(call, 1), CKString(digits));
  return 0;
}

int32_t CopyString(TBuiltinCall& call) {
  int32_t from = call[0];
  int32_t to = call[1];
  if (from < 0 || from >= BUILTIN_UI_STRINGS || to < 0 || to >= BUILTIN_UI_STRINGS) return 0;
  call.handler.mUIStrings[to] = call.handler.mUIStrings[from];
  return 0;
}

// The work string `argument` names (0 when not passed); -1 after the warning for a bad one.
int32_t WorkStringIndex(TBuiltinCall& call, int32_t argument, const char* suffix = "") {
  int32_t index = call.Has(argument) ? call[argument] : 0;
  if (index < 0 || index >= BUILTIN_WORK_STRINGS) {
    call.handler.Warning("Invalid paramcount or index: %d%s", index, suffix);
    return -1;
  }
  return index;
}

int32_t StartWorkString(TBuiltinCall& call) {
  int32_t index = WorkStringIndex(call, 0);
  if (index >= 0) call.handler.WorkString(index)[0] = 0;
  return 0;
}

// Appends to a work string when the whole text fits in its 1023 characters; otherwise the
// work string stays as it was.
void AppendWorkString(TBuiltinCall& call, int32_t index, const char* text, const char* tooLong) {
  char* target = call.handler.WorkString(index);
  std::size_t length = std::strlen(target);
  std::size_t added = std::strlen(text);
  if (length + added > BUILTIN_WORK_STRING_SIZE - 1) {
    call.handler.Warning("%s", tooLong);
    return;
  }
  std::memmove(target + length, text, added + 1);
}

int32_t PrintWorkStringLiteral(TBuiltinCall& call) {
  int32_t index = WorkStringIndex(call, 1);
  if (index >= 0) AppendWorkString(call, index, call.Text(0), "Resulting string too long.");
  return 0;
}

int32_t PrintWorkStringInt(TBuiltinCall& call) {
  int32_t index = WorkStringIndex(call, 1);
  if (index < 0) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", call[0]);
  AppendWorkString(call, index, digits, "Resulting string too long");
  return 0;
}

int32_t GetWorkString(TBuiltinCall& call) {
  int32_t index = WorkStringIndex(call, 0, " - returning string 0");
  return static_cast<int32_t>(call.handler.WorkStringHandle(index < 0 ? 0 : index));
}

const TBuiltinBinding kBindings[] = {
    {"StringCompare", StringCompare},
    {"StringCompareExact", StringCompareExact},
    {"StringCompareLeft", StringCompareLeft},
    {"StringSub", StringSub},
    {"GetStringLength", GetStringLength},
    {"StringToInt", StringToInt},
    {"StartString", StartString},
    {"PrintString", PrintString},
    {"PrintStringIndexed", PrintStringIndexed},
    {"PrintStringLiteral", PrintStringLiteral},
    {"PrintInt", PrintInt},
    {"CopyString", CopyString},
    {"StartWorkString", StartWorkString},
    {"PrintWorkStringLiteral", PrintWorkStringLiteral},
    {"PrintWorkStringInt", PrintWorkStringInt},
    {"GetWorkString", GetWorkString},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace
