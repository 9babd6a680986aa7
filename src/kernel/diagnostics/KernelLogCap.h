#pragma once
// The error log's bounds (kernel/diagnostics/KernelReport.h writes the log): past the quiet size
// each place that reports (its format text) writes its first line and counts the rest; past the
// full size only fatal reports and boxes are written. The counts go into the log when it is let
// go (a new path, the end of the run) and before a fatal report.
#include <cstddef>

inline constexpr std::size_t KERNEL_LOG_QUIET_BYTES = std::size_t{4} << 20;
inline constexpr std::size_t KERNEL_LOG_FULL_BYTES = std::size_t{8} << 20;

// The quiet and full sizes (tests make them small).
void KernelSetLogCap(std::size_t quietBytes, std::size_t fullBytes);
