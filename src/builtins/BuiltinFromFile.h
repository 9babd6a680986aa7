#pragma once
// Where the data-file built-ins look for the file a script names. Campaign folders also come
// from downloads, so a script's name never leads out of the campaign's folder or CORE.
#include "kernel/files/KernelPath.h"

// The path of the data file a script names: "#NAME" is CORE/NAME.TXT, any other name
// <campaign>/NAME.TXT, the name upper-cased; slashes inside the name lead into sub-folders.
// False (with the reason in `why`) for a name that is empty, absolute, holds a "\" or ":" or a
// ".." component, for a plain name without a campaign (`campaign` empty or null), or for a
// path too long. `why` is null when the only reason is the missing campaign.
bool BuiltinFromFilePath(const char* name, const char* campaign, char (&path)[KERNEL_MAX_PATH], const char*& why);
