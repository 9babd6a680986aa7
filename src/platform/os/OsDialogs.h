#pragma once
// Message boxes and the mouse cursor. The window layer installs a real backend once a
// display exists; without one a box is written to standard error and answered with the
// configured default, so tests and CI never block.

// Button sets and answers are numbers that scripts and data pass through unchanged, so they
// keep fixed values.
inline constexpr unsigned OS_MB_OK = 0x0;
inline constexpr unsigned OS_MB_OKCANCEL = 0x1;
inline constexpr unsigned OS_MB_YESNOCANCEL = 0x3;
inline constexpr unsigned OS_MB_YESNO = 0x4;
inline constexpr unsigned OS_MB_TYPEMASK = 0xF;
inline constexpr unsigned OS_MB_ICONERROR = 0x10;
inline constexpr unsigned OS_MB_ICONQUESTION = 0x20;
inline constexpr unsigned OS_MB_ICONWARNING = 0x30;
inline constexpr unsigned OS_MB_ICONINFORMATION = 0x40;

inline constexpr int OS_IDOK = 1;
inline constexpr int OS_IDCANCEL = 2;
inline constexpr int OS_IDYES = 6;
inline constexpr int OS_IDNO = 7;

using OsMessageBoxBackend = int (*)(const char* text, const char* caption, unsigned type);
using OsCursorBackend = void (*)(bool show);

int OsMessageBox(const char* text, const char* caption, unsigned type);
void OsSetMessageBoxBackend(OsMessageBoxBackend backend);  // nullptr: no display
bool OsHasMessageBoxBackend();
// The answer given without a display to a box of the given button set (OS_MB_YESNO ...).
void OsSetMessageBoxDefaultAnswer(unsigned buttonSet, int answer);
int OsMessageBoxDefaultAnswer(unsigned buttonSet);

void OsShowCursor(bool show);
void OsSetCursorBackend(OsCursorBackend backend);
