#pragma once
// The memory report logged at the end of shutdown. The kernel keeps no allocation records of
// its own (leaks are found with the sanitizer builds), and says so.
void ReportKernelMemory();
