#pragma once
// Shared by every fuzz target: the process is set up once before the first input (a fatal
// report aborts, so libFuzzer keeps the input that caused it; reports stay off the screen;
// the user folder and the log live in a private scratch folder that goes away at exit).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace fuzzsupport {

// The private scratch folder of this process.
const std::string& ScratchDir();
// A fresh, empty folder of that name inside it.
std::string FreshDir(const std::string& name);
// Replaces a file with the bytes.
void WriteBytes(const std::string& path, const uint8_t* data, std::size_t size);
// What `write` writes to a stream, as text.
std::string Written(const std::function<void(std::FILE*)>& write);
// Stops the run as a crash of the input: a fault the harness found beyond a sanitizer's reach.
[[noreturn]] void Fault(const char* what);
// Whether SALIENT_FUZZ_CHECK_RESTORE asks the targets that put their world back before each
// input to check that it is back as it was.
bool CheckRestores();

}  // namespace fuzzsupport
