#pragma once
// The files the scenario editor exports for the author to use (a reinforcement fragment, a
// scenario's title screen): written whole through a temporary file and a rename, LF line
// ends as given, so that a failed write leaves no cut file behind.
#include <cstdio>
#include <functional>
#include <string>

// Writes `text` as the file at `path` (a data-root or user-folder path, resolved without
// regard to case), making its folder when missing. False when anything failed; the file
// that was there is then untouched.
bool WriteEditorExport(const std::string& path, const std::string& text);
// The same for a file that `write` writes onto the open temporary file (false from it, or an
// error on the file, leaves the old file as it was).
bool WriteEditorFile(const std::string& path, const std::function<bool(std::FILE*)>& write);
