#pragma once
// Reading script sources. Every byte from 0x80 up becomes a space: scripts are 8-bit text and
// the language knows nothing above ASCII.

#include <functional>
#include <string>

class CCampaignAccess;

// The source of a script file: from the campaign archive when one is given and holds it, else
// from disk. Each file of the null-ended list of extra files (or null) is read the same way and
// appended after a line feed; when the main file is missing, the first extra file found begins
// the text. False when nothing was found.
bool ReadScriptFile(const char* path, CCampaignAccess* archive, const char* const* extraFiles, std::string& text);

// One file from disk only.
bool ReadScriptFileFromDisk(const char* path, std::string& text);

// Where INCLUDE reads its files: from disk, except inside a CScriptIncludeScope, where the
// scope's reader alone answers (the bytes of the file by that path, or false). A content
// package is checked so: its scripts include only its own files and read nothing else.
using TScriptIncludeReader = std::function<bool(const char* path, std::string& bytes)>;
class CScriptIncludeScope {
 public:
  explicit CScriptIncludeScope(const TScriptIncludeReader& reader);
  ~CScriptIncludeScope();
  CScriptIncludeScope(const CScriptIncludeScope&) = delete;
  CScriptIncludeScope& operator=(const CScriptIncludeScope&) = delete;

 private:
  const TScriptIncludeReader* mPrevious;
};
bool ReadScriptInclude(const char* path, std::string& text);
