/*
 * Looks up lines of one chunk by tag and turns their text into strings, numbers, vectors, arrays,
 * bytes or tokens. The typed getters share one path: FindData calls Find, which picks a line
 * either at the sequential cursor or through FindUnread, marks it read, and hands back its text.
 * Read marks, cursor and tag index are state kept between calls, so the order of lookups decides
 * which of several equal tags is returned. Errors in a value go to the file that owns the chunk.
 */
#include "data/ParserChunk.h"

#include "data/ParserFile.h"
#include "data/ParserNumber.h"
#include "data/ParserTagIndex.h"
#include "data/ParserTokens.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstring>

CParserChunk::CParserChunk(const CParserFile* file, const char* name) : mName(name), mFile(file) {}

const char* CParserChunk::FileName() const { return mFile->GetName(); }

// Each format must hold exactly two %s, the tag first and the file name second.
bool CParserChunk::ValueError(const char* format, const char* tag) const {
  return mFile->Fail(format, tag, FileName());
}

const TParserLine* CParserChunk::Find(const char* tag) {
  const std::size_t length = std::strlen(tag);
  if (!(length < PARSER_FILE_MAX_NAME)) {
    KernelFatalError("strlen(tag) <PARSER_FILE_MAX_NAME", __FILE__, __LINE__);
  }
  // A cursor of -1 means nothing has been found yet. That case, and a cursor past the last line,
  // goes to the search below. This branch does not look at mRead, and on a different tag the
  // cursor stays, so the caller can try another tag on the same line.
  if (mSequential && mCursor >= 0 && static_cast<uint32_t>(mCursor) < mLineCount) {
    TParserLine& line = mLines[mCursor];
    if (KernelStricmp(line.mTag, tag) != 0) return nullptr;
    ++mCursor;
    // A binary value read line by line consumes each of its lines, so a later lookup of
    // the tag finds the next value rather than the middle of this one.
    if (!gParserFilePeek) line.mRead = 1;
    return &line;
  }
  // The tag is upper-cased once here, so each comparison is a plain memory compare. The block
  // holds 32 bytes, which is why the length is checked first.
  TParserLine* line = FindUnread(TParserTagBlock(tag, length));
  if (!line) return nullptr;
  if (!gParserFilePeek) line->mRead = 1;
  // The cursor names the line after the hit: finding mLines[4] sets it to 5. It moves even while
  // gParserFilePeek is set.
  if (mSequential) mCursor = static_cast<int32_t>(line - mLines + 1);
  return line;
}

TParserLine* CParserChunk::FindUnread(const TParserTagBlock& tag) {
  // A chunk of 16 lines is scanned; one of 17 gets an index. The file owns that index, and the
  // chunk keeps only a plain pointer to it.
  if (mLineCount > kScanLines) {
    if (!mTagIndex) mTagIndex = mFile->KeepTagIndex(std::make_unique<CParserTagIndex>(mLines, mLineCount));
    return mTagIndex->FindUnread(tag);
  }
  for (uint32_t i = 0; i < mLineCount; ++i) {
    if (!mLines[i].mRead && tag.Matches(mLines[i].mTag)) return &mLines[i];
  }
  return nullptr;
}

const char* CParserChunk::FindData(const char* tag) {
  const TParserLine* line = Find(tag);
  return line ? line->mData : nullptr;
}

// The result points into the file's text block, so it must not outlive the file. An empty value
// still uses up its line, and `value` is then left alone.
bool CParserChunk::GetString(const char* tag, const char*& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find string value: %s in %s", tag);
  value = data;
  return true;
}

bool CParserChunk::GetValue(const char* tag, int32_t& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find value: %s in %s", tag);
  value = ParserReadInt(data);
  return true;
}

bool CParserChunk::GetUnsigned(const char* tag, uint32_t& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find unsigned value: %s in %s", tag);
  ParserReadUnsigned(data, value);
  return true;
}

bool CParserChunk::GetByte(const char* tag, uint8_t& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find unsigned value: %s in %s", tag);
  uint32_t read = 0;
  ParserReadUnsigned(data, read);
  // Too large a number only warns and keeps its low eight bits: 300 is stored as 44, and the call
  // still succeeds.
  if (read > 255) KernelWarning("Reading value that is too large as byte %s (%X) in %s", tag, read, FileName());
  value = static_cast<uint8_t>(read);
  return true;
}

bool CParserChunk::GetHex(const char* tag, uint32_t& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find hex value: %s in %s", tag);
  ParserReadHex(data, value);
  return true;
}

bool CParserChunk::GetFloat(const char* tag, float& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find float: %s in %s", tag);
  // Tested before the conversion, so the caller's default survives a rejected number.
  if (ParserIsNonFiniteFloat(data)) return ValueError("Not a finite float in tag %s in %s", tag);
  value = ParserReadFloat(data);
  return true;
}

bool CParserChunk::GetBool(const char* tag, bool& value) {
  const char* data = FindData(tag);
  if (!data) return false;
  // A tag without data counts as true. Text other than "1" or "true" gives false, and the call
  // still returns true because the tag was found.
  value = !*data || std::strcmp(data, "1") == 0 || KernelStricmp(data, "true") == 0;
  return true;
}

namespace {

// Reads `count` floats as " %f , %f ..." (commas) or " %f %f ..." (blanks) would; returns
// how many were read before the text stopped matching.
uint32_t ScanFloats(const char* text, float* out, uint32_t count, bool commas) {
  const char* p = text;
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0 && commas) {
      while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
      if (*p != ',') return i;
      ++p;
    }
    std::size_t used = ParserScanFloat(p, out[i]);
    if (!used) return i;
    p += used;
  }
  return count;
}

// `count` may be at most 3. "1 2 3" stops the comma pass after one number, and the blank pass then
// starts again from the beginning. "1, 2 3" fails both. Reading into `values` keeps a half-read
// vector out of `out`.
bool ScanVector(const char* text, float* out, uint32_t count) {
  float values[3];
  if (ScanFloats(text, values, count, true) != count && ScanFloats(text, values, count, false) != count) {
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) out[i] = values[i];
  return true;
}

}  // namespace

bool CParserChunk::GetVector2(const char* tag, float (&value)[2]) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find vector2 value: %s in %s", tag);
  if (!ScanVector(data, value, 2)) return ValueError("Failed to read the vector 2 from tag %s in %s", tag);
  return true;
}

bool CParserChunk::GetVector(const char* tag, float (&value)[3]) {
  const char* data = FindData(tag);
  if (!data) return false;
  if (!*data) return ValueError("Empty string trying to find vector value: %s in %s", tag);
  if (!ScanVector(data, value, 3)) return ValueError("Failed to read the vector from tag %s in %s", tag);
  return true;
}

// Stops quietly at maxCount: "10 20 30" with room for two stores 10 and 20. A missing tag and an
// empty value both give 0.
uint32_t CParserChunk::GetValueArray(const char* tag, int32_t* values, uint32_t maxCount) {
  const char* data = FindData(tag);
  if (!data) return 0;
  if (!*data) {
    ValueError("Empty string trying to find Value Array value: %s in %s", tag);
    return 0;
  }
  uint32_t stored = 0;
  const char* p = data;
  while (stored < maxCount) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    values[stored++] = ParserReadInt(p);
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return stored;
}

uint32_t CParserChunk::GetBinary(const char* tag, void* buffer, uint32_t size) {
  auto* out = static_cast<uint8_t*>(buffer);
  bool wasSequential = mSequential != 0;
  // Sequential mode is borrowed for the call, so after the first line only lines directly
  // following it are taken. A caller already in sequential mode keeps its own cursor.
  if (!wasSequential) {
    mSequential = 1;
    mCursor = -1;
  }
  uint32_t stored = 0;
  while (stored < size) {
    const char* data = FindData(tag);
    if (!data) break;
    const char* p = data;
    while (p[0] && p[1] && stored < size) {
      // Two characters make one byte, low half first, each counted up from '0'. "12" gives 0x21,
      // and "?0" gives 15, since '?' lies 15 above '0'.
      uint32_t low = static_cast<uint8_t>(p[0] - '0');
      uint32_t high = static_cast<uint8_t>(p[1] - '0');
      out[stored++] = static_cast<uint8_t>(low | (high << 4));
      p += 2;
    }
    // Text is left when the buffer filled up or the line has an odd number of characters.
    if (*p) KernelWarning("Wasted binary data when reading...");
  }
  if (!wasSequential) {
    mSequential = 0;
    mCursor = -1;
  }
  return stored;
}

// Empty data is no error here: the result is a token object over an empty text, not null.
std::unique_ptr<CParserTokens> CParserChunk::GetTokens(const char* tag) {
  const char* data = FindData(tag);
  if (!data) return nullptr;
  return std::make_unique<CParserTokens>(data);
}

bool CParserChunk::HasTag(const char* tag) { return Find(tag) != nullptr; }

void CParserChunk::ClearReadFlags() {
  for (uint32_t i = 0; i < mLineCount; ++i) mLines[i].mRead = 0;
  // The index is rewound together with the flags it depends on. The sequential cursor is not
  // touched.
  if (mTagIndex) mTagIndex->Rewind();
}

// The first pass sizes the block and the second fills it, so both must apply the same test. Unread
// tags HP and NAME need 3 + 5 = 8 bytes. With none unread the block is still allocated, with one
// zero byte.
void CParserChunk::GetUnreadTags(std::unique_ptr<char[]>& block, uint32_t& count) const {
  std::size_t bytes = 0;
  count = 0;
  for (uint32_t i = 0; i < mLineCount; ++i) {
    if (!mLines[i].mRead) bytes += std::strlen(mLines[i].mTag) + 1;
  }
  block.reset(new char[bytes ? bytes : 1]());
  char* p = block.get();
  for (uint32_t i = 0; i < mLineCount; ++i) {
    if (mLines[i].mRead) continue;
    std::size_t n = std::strlen(mLines[i].mTag) + 1;
    std::memcpy(p, mLines[i].mTag, n);
    p += n;
    ++count;
  }
}

// The key is the line's position in the chunk. Read marks are neither checked nor changed.
const TParserLine* CParserChunk::FindLineByKey(uint32_t index) const {
  return index < mLineCount ? &mLines[index] : nullptr;
}

bool CParserChunk::GetDataByKey(uint32_t index, const char*& data) const {
  const TParserLine* line = FindLineByKey(index);
  if (!line) return false;
  data = line->mData;
  return true;
}
