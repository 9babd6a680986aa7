#pragma once
// CKString: the UTF-16 text of everything a player sees.
//
// A string may have no buffer at all (after Clear or an assignment from a null pointer);
// it then counts as empty, like a string whose text is empty. 8-bit text is widened byte
// by byte (0xE9 becomes U+00E9); narrowing turns code units of 256 and above into blanks.
// Every append reallocates to the exact size: building long texts by many appends is
// quadratic, which is fine for texts of UI size.

#include <cstdint>

class CKString {
 public:
  CKString();                      // the empty text
  CKString(const char* text);      // widened; null gives the empty text
  CKString(const char16_t* text);  // null gives a string without a buffer
  CKString(const CKString& other);
  CKString(CKString&& other) noexcept;
  ~CKString();

  // Each assignment frees the previous buffer; a null pointer leaves no buffer.
  CKString& operator=(const char* text);
  CKString& operator=(const char16_t* text);
  CKString& operator=(const CKString& other);
  CKString& operator=(CKString&& other) noexcept;

  void Clear();
  // Adds n code units of capacity, whatever room is already spare.
  void Grow(std::uint32_t n);

  CKString& operator+=(const char16_t* text);
  CKString& operator+=(const CKString& other);
  friend CKString operator+(const CKString& a, const CKString& b);

  // The format is 8-bit and follows the wide conventions of KernelWideFormat.h: "%s" takes
  // UTF-16 text, "%S" 8-bit text. The string gets a buffer of exactly the text's size.
  void Format(const char* format, ...);

  // Empty texts sort after all others: empty vs non-empty is 1, the reverse -1; otherwise
  // the difference of the first differing code units.
  std::int32_t Compare(const CKString& other) const;
  // The same with code units below 128 lower-cased.
  std::int32_t CompareNoCase(const CKString& other) const;

  // The text from start (clamped to the length) to the end.
  CKString RightFrom(std::int32_t start) const;
  // start clamped to 0..length, count to 0..length - start.
  CKString SubString(std::int32_t start, std::int32_t count) const;
  // The empty text unless 0 <= start < length and count >= 1; count is clamped.
  CKString Mid(std::int32_t start, std::int32_t count) const;
  CKString Left(std::int32_t count) const { return Mid(0, count); }
  // Removes count code units at start (count clamped); the buffer is then exactly the text.
  void Delete(std::int32_t start, std::int32_t count);
  // Removes blanks, tabs, line feeds, vertical tabs, form feeds and carriage returns at both ends.
  void Trim();

  // Narrows at most size - 1 code units (256 and above become blanks) and terminates;
  // null, writing nothing, when size < 1.
  char* ToAnsi(char* buffer, std::int32_t size) const;
  // Reads an unsigned 32-bit number after leading blanks and tabs: optional sign, then a
  // decimal digit is required; "0x" gives hexadecimal, a leading 0 octal. Too large a
  // number gives 0xFFFFFFFF. False, value untouched, when there is no number.
  bool ParseUnsigned(std::uint32_t& value) const;
  std::uint32_t ToUnsigned() const;

  // The text; never null ("" for a string without a buffer).
  const char16_t* GetText() const { return mBuffer ? mBuffer : u""; }
  bool HasBuffer() const { return mBuffer != nullptr; }
  std::uint32_t GetCapacity() const { return mCapacity; }
  std::int32_t GetLength() const { return mLength; }
  bool IsEmpty() const { return !mBuffer || mLength == 0; }

 private:
  void Adopt(char16_t* buffer, std::uint32_t capacity, std::int32_t length);
  void CopyFrom(const char16_t* text, std::int32_t length);

  char16_t* mBuffer = nullptr;
  std::uint32_t mCapacity = 0;
  std::int32_t mLength = 0;
};
