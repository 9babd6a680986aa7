/*
 * Passes message boxes and cursor changes to installed callbacks, and answers boxes from a table
 * when there is none. The callbacks and answers are atomics, each loaded once per call, so a
 * callback cleared meanwhile cannot turn null between test and use.
 */
#include "platform/os/OsDialogs.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<OsMessageBoxBackend> gBoxBackend{nullptr};
std::atomic<OsCursorBackend> gCursorBackend{nullptr};
// Indexed by the low four bits of the type: a yes/no box with a question icon, 0x24, uses entry 4,
// OS_IDNO.
std::atomic<int> gDefaultAnswer[OS_MB_TYPEMASK + 1] = {
    OS_IDOK, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDNO, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL,
    OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL, OS_IDCANCEL};

}  // namespace

int OsMessageBox(const char* text, const char* caption, unsigned type) {
  if (OsMessageBoxBackend backend = gBoxBackend.load()) {
    return backend(text ? text : "", caption ? caption : "", type);
  }
  std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
  return gDefaultAnswer[type & OS_MB_TYPEMASK].load();
}

void OsSetMessageBoxBackend(OsMessageBoxBackend backend) { gBoxBackend = backend; }

bool OsHasMessageBoxBackend() { return gBoxBackend.load() != nullptr; }

void OsSetMessageBoxDefaultAnswer(unsigned buttonSet, int answer) {
  gDefaultAnswer[buttonSet & OS_MB_TYPEMASK] = answer;
}

int OsMessageBoxDefaultAnswer(unsigned buttonSet) { return gDefaultAnswer[buttonSet & OS_MB_TYPEMASK].load(); }

void OsShowCursor(bool show) {
  if (OsCursorBackend backend = gCursorBackend.load()) backend(show);
}

void OsSetCursorBackend(OsCursorBackend backend) { gCursorBackend = backend; }
