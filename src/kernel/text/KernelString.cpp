/*
 * Implements a string that owns one zero-terminated UTF-16 buffer, with its capacity (terminator
 * included) and its length (terminator excluded) beside it. Most changes build a new buffer, copy
 * into it and hand it to Adopt, which frees the old one, so the source text may lie in the old
 * buffer. Trim works in place instead. Clear and a move away leave no buffer, with capacity and
 * length 0, and code that reads mBuffer has to allow for that.
 */
#include "kernel/text/KernelString.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelWideFormat.h"
#include "kernel/text/KernelWideText.h"

#include <cstdarg>
#include <cstring>

namespace {

// Lengths stay in signed 32 bits with room for the terminator.
constexpr std::uint32_t kMaxCapacity = 0x7FFFFFFF;

// Takes the sum in 64 bits, so that one beyond 32 bits is still caught: 0xFFFFFFFF + 1 would be 0
// in 32 bits and pass.
std::uint32_t CheckedCapacity(std::uint64_t capacity) {
  if (capacity > kMaxCapacity) KernelFatalError("String too long", "KernelString", __LINE__);
  return static_cast<std::uint32_t>(capacity);
}

// The final () fills the buffer with zeros. Several callers copy only the text and rely on this
// for the terminator.
char16_t* NewBuffer(std::uint32_t capacity) { return new char16_t[capacity](); }

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool IsTrimmed(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

CKString::CKString() { Adopt(NewBuffer(1), 1, 0); }

CKString::CKString(const char* text) {
  if (!text) {
    Adopt(NewBuffer(1), 1, 0);
    return;
  }
  *this = text;
}

CKString::CKString(const char16_t* text) { *this = text; }

CKString::CKString(const CKString& other) { *this = other; }

// The source is left without a buffer, so its destructor does not free what now belongs here.
CKString::CKString(CKString&& other) noexcept
    : mBuffer(other.mBuffer), mCapacity(other.mCapacity), mLength(other.mLength) {
  other.mBuffer = nullptr;
  other.mCapacity = 0;
  other.mLength = 0;
}

CKString::~CKString() { delete[] mBuffer; }

// Takes ownership of buffer, which must come from new[] because it is released with delete[]. The
// old buffer goes first, so a caller must have finished reading it.
void CKString::Adopt(char16_t* buffer, std::uint32_t capacity, std::int32_t length) {
  delete[] mBuffer;
  mBuffer = buffer;
  mCapacity = capacity;
  mLength = length;
}

// length excludes the terminator, and text need not end there: SubString passes a piece from the
// middle of a buffer.
void CKString::CopyFrom(const char16_t* text, std::int32_t length) {
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(length) + 1);
  char16_t* buffer = NewBuffer(capacity);
  std::memcpy(buffer, text, sizeof(char16_t) * length);
  Adopt(buffer, capacity, length);
}

CKString& CKString::operator=(const char* text) {
  if (!text) {
    Clear();
    return *this;
  }
  // Each byte becomes one code unit, so the byte count is also the length of the wide text.
  std::size_t n = std::strlen(text);
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(n) + 1);
  char16_t* buffer = NewBuffer(capacity);
  KernelAnsiToWide(buffer, text);
  Adopt(buffer, capacity, static_cast<std::int32_t>(n));
  return *this;
}

CKString& CKString::operator=(const char16_t* text) {
  if (!text) {
    Clear();
    return *this;
  }
  CopyFrom(text, static_cast<std::int32_t>(CheckedCapacity(KernelWStrLen(text))));
  return *this;
}

CKString& CKString::operator=(const CKString& other) {
  if (this == &other) return *this;
  if (!other.mBuffer) {
    Clear();
    return *this;
  }
  char16_t* buffer = NewBuffer(other.mCapacity);
  // The extra unit brings the terminator along. The other string's spare capacity is reproduced
  // too, not just its text.
  std::memcpy(buffer, other.mBuffer, sizeof(char16_t) * (other.mLength + 1));
  Adopt(buffer, other.mCapacity, other.mLength);
  return *this;
}

CKString& CKString::operator=(CKString&& other) noexcept {
  // Without this test, moving a string onto itself would free its buffer and then lose the text.
  if (this != &other) {
    delete[] mBuffer;
    mBuffer = other.mBuffer;
    mCapacity = other.mCapacity;
    mLength = other.mLength;
    other.mBuffer = nullptr;
    other.mCapacity = 0;
    other.mLength = 0;
  }
  return *this;
}

void CKString::Clear() {
  delete[] mBuffer;
  mBuffer = nullptr;
  mCapacity = 0;
  mLength = 0;
}

void CKString::Grow(std::uint32_t n) {
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(mCapacity) + n);
  // Growing a string without a buffer by 0 leaves it without one.
  if (capacity == 0) return;
  char16_t* buffer = NewBuffer(capacity);
  if (mBuffer) std::memcpy(buffer, mBuffer, sizeof(char16_t) * mLength);
  Adopt(buffer, capacity, mLength);
}

CKString& CKString::operator+=(const char16_t* text) {
  if (!text || !*text) return *this;
  // mCapacity already counts a terminator, so only the added length is needed: "ab" with capacity
  // 3 plus "cd" gives 5. Spare room is carried over, not used up.
  std::int32_t added = static_cast<std::int32_t>(CheckedCapacity(KernelWStrLen(text)));
  // A string without a buffer has no room for the terminator yet: make room for it too.
  // The text may lie in this string's own buffer, so it is copied before that is freed.
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(mCapacity) + added + (mBuffer ? 0 : 1));
  char16_t* buffer = NewBuffer(capacity);
  if (mBuffer) std::memcpy(buffer, mBuffer, sizeof(char16_t) * mLength);
  std::memcpy(buffer + mLength, text, sizeof(char16_t) * added);
  Adopt(buffer, capacity, mLength + added);
  return *this;
}

CKString& CKString::operator+=(const CKString& other) {
  if (other.mLength >= 1) *this += other.mBuffer;
  return *this;
}

CKString operator+(const CKString& a, const CKString& b) {
  std::int32_t la = a.IsEmpty() ? 0 : a.mLength;
  std::int32_t lb = b.IsEmpty() ? 0 : b.mLength;
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(la) + lb + 1);
  char16_t* buffer = NewBuffer(capacity);
  if (la) std::memcpy(buffer, a.mBuffer, sizeof(char16_t) * la);
  if (lb) std::memcpy(buffer + la, b.mBuffer, sizeof(char16_t) * lb);
  // Starting from a null pointer makes a string without a buffer, so no allocation is made just
  // for Adopt to free.
  CKString result(static_cast<const char16_t*>(nullptr));
  result.Adopt(buffer, capacity, la + lb);
  return result;
}

// Formats twice, each pass with its own argument list: the first only counts, the second writes
// into a buffer of n + 1 units. This string's own text may be among the arguments, since Adopt
// frees the old buffer only after the second pass.
void CKString::Format(const char* format, ...) {
  CKString wideFormat(format);
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  std::size_t n = KernelWideFormat(nullptr, 0, wideFormat.GetText(), measure);
  va_end(measure);
  std::uint32_t capacity = CheckedCapacity(std::uint64_t(n) + 1);
  char16_t* buffer = NewBuffer(capacity);
  KernelWideFormat(buffer, capacity, wideFormat.GetText(), args);
  va_end(args);
  Adopt(buffer, capacity, static_cast<std::int32_t>(n));
}

std::int32_t CKString::Compare(const CKString& other) const {
  // Empty strings are settled here because KernelWStrCmp would read a null buffer, and would sort
  // the empty text first instead of last.
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() == other.IsEmpty() ? 0 : (IsEmpty() ? 1 : -1);
  return KernelWStrCmp(mBuffer, other.mBuffer);
}

std::int32_t CKString::CompareNoCase(const CKString& other) const {
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() == other.IsEmpty() ? 0 : (IsEmpty() ? 1 : -1);
  return KernelWStrICmp(mBuffer, other.mBuffer);
}

CKString CKString::RightFrom(std::int32_t start) const {
  start = Clamp(start, 0, mLength);
  return SubString(start, mLength - start);
}

CKString CKString::SubString(std::int32_t start, std::int32_t count) const {
  // start is settled first, so that mLength - start cannot be negative. With length 5, start 3 and
  // count 10, the result is the 2 units from position 3; start + count is not formed, so a huge
  // count cannot overflow.
  start = Clamp(start, 0, mLength);
  count = Clamp(count, 0, mLength - start);
  CKString result;
  if (count > 0) result.CopyFrom(mBuffer + start, count);
  return result;
}

CKString CKString::Mid(std::int32_t start, std::int32_t count) const {
  if (start < 0 || start >= mLength || count < 1) return CKString();
  return SubString(start, count);
}

void CKString::Delete(std::int32_t start, std::int32_t count) {
  // A start equal to the length passes, and count then becomes 0: nothing is removed, but the
  // buffer is still replaced by one of exact size, even where there was none.
  if (start < 0 || start > mLength || count <= 0) return;
  count = Clamp(count, 0, mLength - start);
  std::int32_t length = mLength - count;
  char16_t* buffer = NewBuffer(static_cast<std::uint32_t>(length) + 1);
  if (mBuffer) {
    std::memcpy(buffer, mBuffer, sizeof(char16_t) * start);
    // For "abcdef" with start 1 and count 2, "a" is kept and 3 units from position 3 follow,
    // giving "adef".
    std::memcpy(buffer + start, mBuffer + start + count, sizeof(char16_t) * (length - start));
  }
  Adopt(buffer, static_cast<std::uint32_t>(length) + 1, length);
}

void CKString::Trim() {
  if (!mBuffer) return;
  std::int32_t first = 0, last = mLength;
  while (first < last && IsTrimmed(mBuffer[first])) ++first;
  while (last > first && IsTrimmed(mBuffer[last - 1])) --last;
  // The kept range slides to the front of the same buffer, so the capacity stays. The two ranges
  // may overlap, hence memmove. For "  ab " first is 2 and last is 4, giving length 2.
  mLength = last - first;
  std::memmove(mBuffer, mBuffer + first, sizeof(char16_t) * mLength);
  mBuffer[mLength] = 0;
}

char* CKString::ToAnsi(char* buffer, std::int32_t size) const {
  if (size < 1) return nullptr;
  // Without a buffer mLength is 0, so the loop below does not touch mBuffer.
  std::int32_t n = mLength < size - 1 ? mLength : size - 1;
  for (std::int32_t i = 0; i < n; ++i) {
    char16_t c = mBuffer[i];
    buffer[i] = c < 256 ? static_cast<char>(c) : ' ';
  }
  buffer[n] = 0;
  return buffer;
}

bool CKString::ParseUnsigned(std::uint32_t& value) const {
  const char16_t* text = GetText();
  while (*text == u' ' || *text == u'\t') ++text;
  char work[32];
  int n = 0;
  // At most 31 code units are looked at. Those of 256 and above become "?", which ends the number;
  // simply cut to a byte, U+0131 would turn into the digit "1".
  for (; n < 31 && text[n]; ++n) work[n] = text[n] < 256 ? static_cast<char>(text[n]) : '?';
  work[n] = 0;

  const char* p = work;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  auto digit = [](char c, unsigned base) -> int {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    return d < int(base) ? d : -1;
  };
  if (digit(*p, 10) < 0) return false;
  unsigned base = 10;
  // The digit after the "x" is required: "0x1F" is 31, but "0xg" is read as octal and gives 0,
  // stopping at the "x".
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2], 16) >= 0) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    base = 8;
  }
  // Saturates like the C library's conversion: a number beyond 32 bits is 0xFFFFFFFF
  // whatever its sign; a negative one is otherwise taken modulo 2^32.
  std::uint64_t magnitude = 0;
  for (int d; (d = digit(*p, base)) >= 0; ++p) {
    // The magnitude is at most 0xFFFFFFFF before each step, so one more digit in base 16 still
    // fits 64 bits and the test below sees the true value.
    magnitude = magnitude * base + d;
    if (magnitude > UINT32_MAX) {
      value = UINT32_MAX;
      return true;
    }
  }
  std::uint32_t v = static_cast<std::uint32_t>(magnitude);
  // Unsigned subtraction wraps, so "-5" gives 0xFFFFFFFB.
  value = negative ? 0u - v : v;
  return true;
}

std::uint32_t CKString::ToUnsigned() const {
  std::uint32_t value = 0;
  // Text without a number also gives 0; a caller that must tell it from "0" needs ParseUnsigned.
  return ParseUnsigned(value) ? value : 0;
}
