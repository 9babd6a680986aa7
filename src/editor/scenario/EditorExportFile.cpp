/*
 * Writes exported files through a user-file writer, with the content supplied by a callback and
 * kept only when every step succeeds.
 */
#include "editor/scenario/EditorExportFile.h"

#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool WriteEditorExport(const std::string& path, const std::string& text) {
  return WriteEditorFile(path, [&text](std::FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
}

bool WriteEditorFile(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::string resolved = KernelResolvePath(path.c_str());
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(resolved).parent_path(), ignored);
  CUserFileWriter writer(resolved.c_str());
  // The order matters: ferror catches stream errors the callback did not report, and Commit runs
  // only after both checks, so a failed write is not committed.
  bool written = writer.File() && write(writer.File()) && !std::ferror(writer.File());
  written = written && writer.Commit();
  if (!written) KernelDebugPrint("Could not write %s", path.c_str());
  return written;
}
