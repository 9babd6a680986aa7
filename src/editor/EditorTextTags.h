#pragma once
// The tags of the texts the scenario editor makes ("IDS_<prefix>_<n>[suffix]"), which stay
// run-time strings until the scenario is saved, and the form a typed text takes before the
// string tables keep it.
#include <cstddef>
#include <string>

// The prefixes and suffixes the editor's panels give their texts (the markers' prefix,
// MARKER_TAG_PREFIX, stands with the markers).
inline constexpr const char* REINFORCEMENT_TAG_PREFIX = "AUTO_REINF";
inline constexpr const char* REINFORCEMENT_TAG_SUFFIX = "_BP0TEXT";
// How many numbers a prefix may use before the last one is taken again.
inline constexpr int EDITOR_TAG_NUMBERS = 100000;

// `current` when it is already a tag of the prefix (the editor reuses its own tags); else
// "IDS_<prefix>_" with the first number whose tag (suffix included) the string store does
// not know. When every number is taken the warning "Failed to find unused tag" is written
// and the last one is used.
std::string MakeUnusedTextTag(const char* current, const char* prefix, const char* suffix);

// A typed text as the editor stores it: double quotes become single quotes (a string table
// line cannot hold them), cut to `maxUnits` UTF-16 units, with `trim` without blanks at
// either end.
std::u16string EditorStoredText(const char16_t* text, std::size_t maxUnits, bool trim);
