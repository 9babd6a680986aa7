/*
 * Finds free text tags and tidies typed text for storing. MakeUnusedTextTag reserves nothing: a
 * number counts as taken once a string is stored under its tag, so two calls with no store between
 * them return the same tag.
 */
#include "editor/EditorTextTags.h"

#include "battle/BattleDisplay.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"

namespace {

std::string TagStart(const char* prefix) { return std::string("IDS_") + (prefix ? prefix : "") + "_"; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

std::string MakeUnusedTextTag(const char* current, const char* prefix, const char* suffix) {
  if (CBattleDisplay::IsTextTagOf(current, prefix)) return current;
  const std::string start = TagStart(prefix);
  std::string candidate;
  for (int n = 0; n < EDITOR_TAG_NUMBERS; ++n) {
    candidate = start + std::to_string(n) + (suffix ? suffix : "");
    if (!gStringStore || !gStringStore->HasString(candidate.c_str())) return candidate;
  }
  KernelWarning("Failed to find unused tag");
  return candidate;
}

std::u16string EditorStoredText(const char16_t* text, std::size_t maxUnits, bool trim) {
  std::u16string out = text ? text : u"";
  for (char16_t& c : out) {
    if (c == u'"') c = u'\'';
  }
  if (trim) {
    std::size_t first = 0;
    while (first < out.size() && IsBlank(out[first])) ++first;
    // For a text of blanks, first has already reached the end, so last stops there and the result
    // is empty.
    std::size_t last = out.size();
    while (last > first && IsBlank(out[last - 1])) --last;
    out = out.substr(first, last - first);
  }
  // Cutting after the trim keeps leading blanks from using up the allowance.
  if (out.size() > maxUnits) out.resize(maxUnits);
  return out;
}
