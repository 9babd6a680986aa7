/*
 * Shows a message box and reduces the answer to whether it was Yes. The 8-bit entry widens its
 * texts and calls the UTF-16 one, which converts to UTF-8, maps the flags and calls OsMessageBox.
 */
#include "kernel/diagnostics/KernelMessageBox.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelString.h"
#include "kernel/text/KernelUtf8.h"
#include "platform/os/OsDialogs.h"

#include <string>

bool KernelMessageBoxW(const char16_t* text, const char16_t* caption, unsigned flags) {
  const std::string utf8Text = KernelWideToUtf8(text);
  const std::string utf8Caption = KernelWideToUtf8(caption);
  unsigned type = (flags & KERNEL_MB_YESNO) ? OS_MB_YESNO : OS_MB_OK;
  // Stop wins over question: flags 14 (2 + 4 + 8) give Yes and No buttons with the error icon.
  if (flags & KERNEL_MB_STOP) {
    type |= OS_MB_ICONERROR;
  } else if (flags & KERNEL_MB_QUESTION) {
    type |= OS_MB_ICONQUESTION;
  }
  if (!OsHasMessageBoxBackend()) {
    // Nobody will see the box: keep what it said with the run's other reports.
    KernelLogAppend(("[" + utf8Caption + "]\n" + utf8Text + "\n").c_str());
  }
  return OsMessageBox(utf8Text.c_str(), utf8Caption.c_str(), type) == OS_IDYES;
}

bool KernelMessageBoxA(const char* text, const char* caption, unsigned flags) {
  // The caller cannot tell this false from a No.
  if (!text || !caption) {
    KernelWarning("NULL pointers in KernelMessageBoxA");
    return false;
  }
  const CKString wideText(text);
  const CKString wideCaption(caption);
  return KernelMessageBoxW(wideText.GetText(), wideCaption.GetText(), flags);
}
