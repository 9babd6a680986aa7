/*
 * Logs the version and platform, then lets LogCpuInfo print the processor lines through "%s", so
 * percent signs stay literal.
 */
#include "shell/StartupLog.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/KernelVersion.h"
#include "platform/os/OsCpuIdentity.h"

void LogVersionAndPlatform() {
  KernelDebugPrint("VER:%X", GetGameVersion());
  KernelDebugPrint("PLATFORM: LINUX");
  LogCpuInfo();
}

void LogCpuInfo() {
  for (const std::string& line : OsCpuIdentityLines(OsGetCpuIdentity())) KernelDebugPrint("%s", line.c_str());
}
