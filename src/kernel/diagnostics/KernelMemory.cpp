/*
 * Logs one fixed line through KernelDebugPrint and measures nothing.
 */
#include "kernel/diagnostics/KernelMemory.h"

#include "kernel/diagnostics/KernelReport.h"

void ReportKernelMemory() { KernelDebugPrint("KERNEL MEMORY CHECKING IS **OFF**"); }
