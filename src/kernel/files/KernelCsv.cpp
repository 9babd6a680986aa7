#include "kernel/files/KernelCsv.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstring>

namespace {

// White space as the C locale has it, whatever the player's locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Calls onComma for every comma outside double quotes (inside them a doubled quote is an
// escaped one); true when the line ends inside quotes.
template <typename OnComma>
bool WalkSeparators(char* line, OnComma onComma) {
  bool quoted = false;
  for (char* p = line; *p; ++p) {
    if (*p == '"') {
      if (quoted && p[1] == '"') {
        ++p;
      } else {
        quoted = !quoted;
      }
    } else if (*p == ',' && !quoted) {
      onComma(p);
    }
  }
  return quoted;
}

// Cuts a quoted field at its closing quote and trims the white space inside the quotes.
char* UnquoteField(char* field) {
  char* p = field + 1;
  for (;; ++p) {
    if (*p == '\0') KernelFatalErrorF("Failed to find closing \" in string %s", field);
    if (*p != '"') continue;
    if (p[1] == '"') {
      ++p;
      continue;
    }
    break;
  }
  if (p[1] != '\0') KernelFatalErrorF("Found \" in string %s but not at the end...", field);
  *p = '\0';
  char* start = field + 1;
  char* end = p;
  while (end > start && IsSpace(end[-1])) *--end = '\0';
  while (IsSpace(*start)) ++start;
  return start;
}

}  // namespace

void KernelReadCSVField(KernelCSVFieldList& list, char* line) {
  uint32_t count = 1;
  if (WalkSeparators(line, [&count](char*) { ++count; })) {
    KernelFatalErrorF("Failed to close a string - or something.  It's a bad line:\n%s", line);
  }
  if (list.capacity < count) {
    delete[] list.fields;
    list.capacity = count + 32;
    list.fields = new char*[list.capacity];
  }
  list.count = count;

  uint32_t field = 0;
  list.fields[field++] = line;
  WalkSeparators(line, [&](char* comma) {
    *comma = '\0';
    list.fields[field++] = comma + 1;
  });
  for (uint32_t i = 0; i < count; ++i) {
    if (list.fields[i][0] == '"') list.fields[i] = UnquoteField(list.fields[i]);
  }
}
