#pragma once
#include <string>

namespace testsupport {

// The source tree (for data/ and fixtures under tests/), from SALIENT_SOURCE_DIR.
std::string SourceDir();
// A fresh, empty folder private to this test process; `name` keeps tests apart.
std::string MakeTempDir(const std::string& name);
// Reads a whole file as bytes ("" when it cannot be read).
std::string ReadFileBytes(const std::string& path);
// Writes bytes to a file, creating parent folders.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testsupport
