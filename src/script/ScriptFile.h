#pragma once
// Reading script sources. Every byte from 0x80 up becomes a space: scripts are 8-bit text and
// the language knows nothing above ASCII.

#include <string>

class CCampaignAccess;

// The source of a script file: from the campaign archive when one is given and holds it, else
// from disk. Each file of the null-ended list of extra files (or null) is read the same way and
// appended after a line feed; when the main file is missing, the first extra file found begins
// the text. False when nothing was found.
bool ReadScriptFile(const char* path, CCampaignAccess* archive, const char* const* extraFiles, std::string& text);

// One file from disk only (INCLUDEs are always read from disk).
bool ReadScriptFileFromDisk(const char* path, std::string& text);
