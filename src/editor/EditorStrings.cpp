/*
 * Looks up the editor's texts in gStringStore by tag. TagOrName is the shared step of the two
 * formatted lookups: it falls back to the given name when the store is not made or lacks the tag.
 */
#include "editor/EditorStrings.h"

#include "data/StringStore.h"

#include <cstdio>

namespace {

std::u16string TagOrName(const char* tag, const char* name) {
  if (gStringStore && gStringStore->HasString(tag)) return gStringStore->GetString(tag);
  return EditorWide(name ? name : "");
}

}  // namespace

std::u16string EditorString(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

std::u16string EditorTagOr(const char* format, const char* name) {
  char tag[160];
  // A tag longer than 159 characters is cut, and looked up in its cut form.
  std::snprintf(tag, sizeof tag, format, name);
  return TagOrName(tag, name);
}

std::u16string EditorTagOr2(const char* format, const char* first, const char* second, const char* fallback) {
  char tag[160];
  std::snprintf(tag, sizeof tag, format, first, second);
  return TagOrName(tag, fallback);
}

std::u16string EditorWide(const std::string& text) {
  std::u16string wide;
  for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}
