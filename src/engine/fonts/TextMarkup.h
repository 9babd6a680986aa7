#pragma once
// The inline markup of texts: "<b>", "<i>", "<br>", "<p>", "<h1>", "<hr>" and their closing
// tags become control codes that text drawing acts on. Tags are matched exactly (case
// counts); anything else after "<" is copied as typed.
#include <cstdint>
#include <vector>

inline constexpr char16_t TEXT_CODE_BOLD_ON = 1;
inline constexpr char16_t TEXT_CODE_BOLD_OFF = 2;
inline constexpr char16_t TEXT_CODE_ITALIC_ON = 3;
inline constexpr char16_t TEXT_CODE_ITALIC_OFF = 4;
inline constexpr char16_t TEXT_CODE_PARAGRAPH = 5;
inline constexpr char16_t TEXT_CODE_PARAGRAPH_END = 6;
inline constexpr char16_t TEXT_CODE_RULE = 7;
inline constexpr char16_t TEXT_CODE_LINE_FEED = 10;
inline constexpr char16_t TEXT_CODE_BREAK = 13;
inline constexpr char16_t TEXT_CODE_HEADING = 14;
inline constexpr char16_t TEXT_CODE_HEADING_END = 19;
inline constexpr char16_t TEXT_CODE_HEADING_BOLD_OFF = 20;

// Texts shorter than this are laid out in a buffer on the stack.
inline constexpr uint32_t TEXT_MARKUP_BUFFER = 512;

// The text's characters with the tags replaced by their codes, zero-terminated, written to
// `out` (which must hold the text's length + 1). Returns the number of characters written.
uint32_t PreprocessMarkup(const char16_t* text, char16_t* out);

// The text without markup, ready for layout: either a stack buffer or, for long texts, a heap
// block (freed with the object).
class CTextMarkupBuffer {
 public:
  // With `literal` the text is copied as it is.
  CTextMarkupBuffer(const char16_t* text, bool literal);
  CTextMarkupBuffer(const CTextMarkupBuffer&) = delete;
  CTextMarkupBuffer& operator=(const CTextMarkupBuffer&) = delete;

  const char16_t* Get() const { return mText; }
  uint32_t Length() const { return mLength; }

 private:
  char16_t mStack[TEXT_MARKUP_BUFFER];
  std::vector<char16_t> mHeap;
  const char16_t* mText = mStack;
  uint32_t mLength = 0;
};
