/*
 * Formats a load error and raises it as fatal or keeps the first message; Fail returns false so
 * parsers can return its result directly.
 */
#include "ui/files/UILoadErrors.h"

#include "kernel/diagnostics/KernelReport.h"

#include <cstdarg>
#include <cstdio>

bool CUILoadErrors::Fail(const char* format, ...) {
  char text[KERNEL_FATAL_BUFFER];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (mFatal) KernelFatalErrorF("%s", text);
  if (!mFailed) mMessage = text;
  mFailed = true;
  return false;
}
