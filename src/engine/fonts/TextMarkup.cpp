/*
 * Turns the known tags of a text into control codes in one pass from left to right and keeps the
 * result, closed by a zero, for layout. The buffer object measures the raw text first to choose
 * its storage, then copies the text as it is or runs it through the tag pass. The raw length is
 * enough room because a tag is longer than its codes: "<b>" gives one character for three, "</h1>"
 * two for five.
 */
#include "engine/fonts/TextMarkup.h"

#include <cstring>

namespace {

struct TTag {
  const char* name;
  char16_t codes[2];
};

// In the order they are tried; the first whose name is followed by ">" wins.
constexpr TTag kTags[] = {
    {"b", {TEXT_CODE_BOLD_ON, 0}},
    {"/b", {TEXT_CODE_BOLD_OFF, 0}},
    {"i", {TEXT_CODE_ITALIC_ON, 0}},
    {"/i", {TEXT_CODE_ITALIC_OFF, 0}},
    {"br", {TEXT_CODE_BREAK, 0}},
    {"br/", {TEXT_CODE_BREAK, 0}},
    {"/br", {TEXT_CODE_BREAK, 0}},
    {"p", {TEXT_CODE_PARAGRAPH, 0}},
    {"/p", {TEXT_CODE_PARAGRAPH_END, 0}},
    {"h1", {TEXT_CODE_HEADING, 0}},
    {"h2", {TEXT_CODE_HEADING, 0}},
    {"h3", {TEXT_CODE_HEADING, 0}},
    {"h4", {TEXT_CODE_HEADING, 0}},
    {"h5", {TEXT_CODE_HEADING, 0}},
    {"/h1", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"/h2", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"/h3", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"/h4", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"/h5", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"/h6", {TEXT_CODE_HEADING_BOLD_OFF, TEXT_CODE_HEADING_END}},
    {"hr", {TEXT_CODE_RULE, 0}},
};

// The length of the tag's name when it stands right after "<" and is closed by ">"; 0 else.
uint32_t MatchTag(const char16_t* after, const char* name) {
  uint32_t n = 0;
  // A text that ends in mid-tag stops the match at its closing zero, which equals no character of
  // a name, so nothing past the end is read.
  for (; name[n]; ++n) {
    if (after[n] != static_cast<char16_t>(name[n])) return 0;
  }
  return after[n] == u'>' ? n : 0;
}

uint32_t TextLength(const char16_t* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

uint32_t PreprocessMarkup(const char16_t* text, char16_t* out) {
  uint32_t written = 0;
  const char16_t* at = text;
  while (*at) {
    if (*at == u'<') {
      bool matched = false;
      for (const TTag& tag : kTags) {
        uint32_t length = MatchTag(at + 1, tag.name);
        if (length == 0) continue;
        for (char16_t code : tag.codes) {
          if (code) out[written++] = code;
        }
        // The name and its two brackets are skipped: "<br>" moves on by 2 + 2 = 4.
        at += length + 2;
        matched = true;
        break;
      }
      if (matched) continue;
    }
    out[written++] = *at++;
  }
  out[written] = 0;
  return written;
}

CTextMarkupBuffer::CTextMarkupBuffer(const char16_t* text, bool literal) {
  if (!text) text = u"";
  uint32_t length = TextLength(text);
  char16_t* out = mStack;
  // 511 characters and the zero just fill the stack buffer; 512 go to the heap.
  if (length >= TEXT_MARKUP_BUFFER) {
    mHeap.resize(length + 1);
    out = mHeap.data();
  }
  if (literal) {
    std::memcpy(out, text, (length + 1) * sizeof(char16_t));
    mLength = length;
  } else {
    mLength = PreprocessMarkup(text, out);
  }
  mText = out;
}
