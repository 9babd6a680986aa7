#pragma once
// The lines start-up writes to the log about the program and the machine: "VER:%X" with the
// version, "PLATFORM: LINUX", then the processor's identification, one line each.
void LogVersionAndPlatform();
void LogCpuInfo();
