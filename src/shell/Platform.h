#pragma once
// CPlatform: the operating-system side of the shell that start-up makes first and shutdown
// deletes last: cursor, main window, messages to it, the quit request, sleeping, COM and the
// window classes (nothing to do here), patch notes and opening links.
#include <cstdint>

class CPlatform {
 public:
  void ShowCursor(bool show);
  void HideWindow();
  void RequestQuit();
  void Sleep(uint32_t ms);
  int PumpOneMessage();
  uint32_t GetTimeMs();
  bool StartCom() { return true; }
  void CleanUpClasses() {}
  // The patch notes are a line in the log: "Patch notes: PATCHNOTES.RTF" when the file is there.
  void ShowPatchNotes();
  // "#" followed by a web link opens the link in the browser (checked, see
  // platform/os/OsLinkLauncher.h). Nothing else is run: a command line is refused with a
  // warning. False when nothing was opened.
  static bool LaunchExternal(const char* text);
};

extern CPlatform* gPlatform;

// Opens what SetRunAfterExit (shell/core/ShellServices.h) kept: only "#" followed by a web
// link is opened (see CPlatform::LaunchExternal); false when nothing was opened.
bool LaunchRunAfterExit();
