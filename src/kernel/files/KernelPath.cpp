/*
 * Works on path text without testing whether anything exists; the one thing asked of the system is
 * the working folder, for relative paths in KernelFullPath. That function rebuilds the path from a
 * stack of parts, while KernelSplitPath scans backwards from the end and copies its pieces through
 * CopyPart, which keeps each within its buffer.
 */
#include "kernel/files/KernelPath.h"

#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFiles.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Skips an output the caller did not want, and cuts a long part to 259 bytes plus the terminator.
void CopyPart(char* out, const char* from, std::size_t length) {
  if (!out) return;
  if (length >= KERNEL_MAX_PATH) length = KERNEL_MAX_PATH - 1;
  std::memcpy(out, from, length);
  out[length] = '\0';
}

}  // namespace

char* KernelFixSlashes(char* path) {
  for (char* p = path; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
  return path;
}

bool KernelFullPath(const char* relativePath, char* out, std::size_t size) {
  if (!relativePath || !out || size == 0) {
    KernelWarning("Invalid input params for KernelFullPath");
    return false;
  }
  std::string path = relativePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || path[0] != '/') path = OsCurrentFolder() + "/" + path;

  // Used as a stack: ".." removes the last part, and at the root it has nothing to remove.
  // "/a/./b/../c" leaves "a" and "c", giving "/a/c".
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const std::string& part : parts) {
    full += '/';
    full += part;
  }
  // Everything folded away, as in "/a/..", so the result is the root.
  if (full.empty()) full.push_back('/');

  // Equal sizes are refused too, because the terminator needs a byte: "/a/c" needs a size of 5.
  if (full.size() >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, full.c_str(), full.size() + 1);
  return true;
}

void KernelSplitPath(const char* path, char* name, char* extension, char* folder) {
  for (char* out : {name, extension, folder}) {
    if (out) out[0] = '\0';
  }
  const std::size_t length = std::strlen(path);
  std::size_t found = length;  // position of the last ".", "/", "\" or ":"; length when none
  // Whichever comes last decides: a dot means there is an extension, a separator means there is
  // none, even if a folder name holds a dot.
  for (std::size_t i = length; i-- > 0;) {
    if (path[i] == '.' || IsSeparator(path[i])) {
      found = i;
      break;
    }
  }
  if (found == length) {
    CopyPart(name, path, length);
    return;
  }

  std::size_t nameStart = 0;
  std::size_t nameEnd = length;
  // For "DATA/MAPS/Town.RKM" the dot is at 14, so the extension is the 3 bytes after it. The scan
  // back stops at the slash at 9, so the name runs from 10 up to 14.
  if (path[found] == '.') {
    CopyPart(extension, path + found + 1, length - found - 1);
    nameEnd = found;
    for (std::size_t i = found; i-- > 0;) {
      if (IsSeparator(path[i])) {
        nameStart = i + 1;
        break;
      }
    }
  } else {
    nameStart = found + 1;
    if (!name) return;
  }
  CopyPart(name, path + nameStart, nameEnd - nameStart);

  if (folder && nameStart > 0) {
    std::size_t folderLength = nameStart;
    // Only a slash is dropped; a colon stays, so "C:Town" gives the folder "C:".
    if (path[folderLength - 1] == '/' || path[folderLength - 1] == '\\') --folderLength;
    CopyPart(folder, path, folderLength);
    KernelFixSlashes(folder);
  }
}

bool KernelIsPlainFileName(const char* name) {
  // Two dots are refused anywhere in the name, so "a..b" is turned down as well.
  if (!name || std::strstr(name, "..")) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') return false;
  return true;
}
