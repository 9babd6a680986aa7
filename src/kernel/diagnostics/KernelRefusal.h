#pragma once
// Content from another player or the network goes through the same readers as the game's
// own data, and those readers end a broken file with a fatal report. Run inside
// KernelReadRefusing, such a report becomes a refusal instead: it is logged as a warning,
// the reader is left by an exception, and the caller gets the reason. The caller keeps (or
// puts back) its previous state; the game's own data is read outside, where faults stay fatal.
#include <functional>
#include <string>

// Runs `read`; false with the first fatal report's message in `reason` when it was refused.
bool KernelReadRefusing(const std::function<void()>& read, std::string& reason);
// True while this thread runs inside KernelReadRefusing.
bool KernelIsRefusing();
// Leaves the innermost KernelReadRefusing of this thread with the message. Only called
// when KernelIsRefusing().
[[noreturn]] void KernelRefuse(const char* message);
