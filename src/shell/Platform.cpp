/*
 * Gives the shell one object for operating-system requests, each forwarded to the window layer,
 * the main loop or the link opener. It keeps no state of its own; the link to open after exit
 * comes from GetRunAfterExit.
 */
#include "shell/Platform.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsDialogs.h"
#include "platform/os/OsLinkLauncher.h"
#include "platform/win/WinWindow.h"
#include "shell/MainLoop.h"
#include "shell/MainWindow.h"
#include "shell/core/ShellServices.h"

CPlatform* gPlatform = nullptr;

void CPlatform::ShowCursor(bool show) { OsShowCursor(show); }

void CPlatform::HideWindow() { WinShowWindow(false); }

void CPlatform::RequestQuit() { PostQuitMessage(0); }

void CPlatform::Sleep(uint32_t ms) { ShellSleep(ms); }

// The leading :: is needed: without it the name would find this member again and the call would
// recurse without end.
int CPlatform::PumpOneMessage() { return ::PumpOneMessage(); }

uint32_t CPlatform::GetTimeMs() { return ::GetTimeMs(); }

void CPlatform::ShowPatchNotes() {
  if (FileExists("PATCHNOTES.RTF")) KernelDebugPrint("Patch notes: PATCHNOTES.RTF");
}

bool CPlatform::LaunchExternal(const char* text) {
  if (!text || text[0] != '#') {
    KernelWarning("Only web links are opened after the game; ignored: %.64s", text ? text : "");
    return false;
  }
  // The "#" is only a marker and is stripped before the link is passed on.
  if (!OsOpenWebLink(text + 1)) {
    KernelWarning("Link not opened: %.200s", text + 1);
    return false;
  }
  return true;
}

bool LaunchRunAfterExit() {
  const char* text = GetRunAfterExit();
  // Nothing was asked for, so this returns before LaunchExternal would log a warning about empty
  // text.
  if (text[0] == 0) return false;
  return CPlatform::LaunchExternal(text);
}
