#pragma once
// Small services of the shell that the rest of the game calls: the language code, the link
// to open after exit, paths in the user's Documents folder, the debug console's echo of log
// lines, and a few file and text utilities.
#include <cstdint>
#include <cstdio>

inline constexpr uint32_t RUN_AFTER_EXIT_SIZE = 256;  // 255 characters and the terminator
inline constexpr uint32_t LANGUAGE_CODE_SIZE = 16;

// The Lang option (up to four 8-bit characters packed low byte first) as text: "ENG".
const char* ShellLanguageCode();

// What to open once the program has shut down; at most 255 characters are kept.
void SetRunAfterExit(const char* text);
const char* GetRunAfterExit();

// A path under the Documents folder with "::" in place of the folder; other paths as they are
// ("\" turned to "/" either way). `out` holds `size` bytes.
void ShortenDocumentsPath(const char* path, char* out, uint32_t size);
// A stored user path moved to this machine: a path that names "My Games/<system name>/" (a
// Windows drive path, or an absolute path) is re-rooted under this machine's user folder;
// anything else is copied. A relocated remainder with a ".." step gives "". `out` holds
// `size` bytes.
void RelocateUserPath(const char* path, char* out, uint32_t size);

// The debug console: the list that log lines are echoed into while one exists.
class IDebugConsoleList {
 public:
  virtual ~IDebugConsoleList() = default;
  // Adds a row at the end, selects it and keeps the end in view.
  virtual void AddLine(const char* text) = 0;
};
// How the echo finds the list (the UI manager's object "DEBUGCONSOLELIST"); null for none.
using DebugConsoleFinder = IDebugConsoleList* (*)();
void SetDebugConsoleFinder(DebugConsoleFinder finder);
// The kernel's log hook. Lines reported from another thread (the HTTP worker) are not echoed:
// the console belongs to the main thread. The log file has them all.
void EchoLogLine(const char* text);
// The thread EchoLogLine treats as the main thread: the one that calls this.
void SetEchoMainThread();

// "// AUTODOC generated file\n//\n// Note that a * means ...\n\n".
void WriteAutodocHeader(FILE* file);
// 8-bit text to UTF-16 byte by byte, terminator included.
void WidenString(char16_t* out, const char* text);
