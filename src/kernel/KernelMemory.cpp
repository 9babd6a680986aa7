/*
 * Prints one fixed debug line saying that memory checking is off.
 */
#include "kernel/KernelMemory.h"

#include "kernel/KernelReport.h"

void ReportKernelMemory() { KernelDebugPrint("KERNEL MEMORY CHECKING IS **OFF**"); }
