#pragma once
// The player's language, as a three-letter code such as "ENG" or "GER". The shell knows it
// (it is packed in the Lang user option) and installs the provider at start-up; the string
// store only reads it, and uses it only when it has exactly three letters.

using KernelLanguageCodeProvider = const char* (*)();
void KernelSetLanguageCodeProvider(KernelLanguageCodeProvider provider);  // null: none

// The current code, "" while no provider is installed; never null.
const char* GetLanguageCode();
