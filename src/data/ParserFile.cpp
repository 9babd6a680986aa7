/*
 * Parses a file or a buffer into chunks of tag and data lines. Parse counts line feeds and
 * brackets, allocates one block each for line records, texts and chunks, and Fill then writes them
 * in a single walk. The walk gets its lines from CParserLineReader, which merges platform
 * overrides into the line they replace. Chunks, records and texts point into one another's blocks,
 * so these are released only together, in Clear. Errors go through Fail, which either stops the
 * program or keeps the first message.
 */
#include "data/ParserFile.h"

#include "data/FileBytes.h"
#include "data/ParserLine.h"
#include "data/ParserTagIndex.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

bool gParserFilePeek = false;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line of text inside the parsed buffer; never copied, never terminated.
struct TTextLine {
  // Points into the buffer being parsed. ReadFile drops that buffer after Parse, so Fill copies
  // whatever has to stay.
  const char* text = nullptr;
  uint32_t length = 0;

  bool StartsWith2(char a, char b) const { return length >= 2 && text[0] == a && text[1] == b; }
  std::string Str() const { return std::string(text, length); }
};

const char* ReadPhysicalLine(const char* p, const char* end, TTextLine& line) {
  return ParserReadPhysicalLine(p, end, line.text, line.length);
}

// Reads three characters unchecked, so HasOverrideForm must have accepted the line first. Case
// does not matter: "[[win]]" works too.
bool IsPlatformCode(const char* code) {
  return KernelFoldCase(static_cast<unsigned char>(code[0])) == 'W' &&
         KernelFoldCase(static_cast<unsigned char>(code[1])) == 'I' &&
         KernelFoldCase(static_cast<unsigned char>(code[2])) == 'N';
}

// "[[XXX]]" (or "[[*XXX]]" with star) at the start of the line: XXX three non-blank
// characters, then "]]" directly.
bool HasOverrideForm(const TTextLine& line, bool star) {
  uint32_t at = star ? 3 : 2;
  // The shortest forms are 7 characters for "[[WIN]]" and 8 for "[[*WIN]]", the same numbers Next
  // passes to TextAfter. Checking the length first keeps the reads inside the unterminated line.
  if (line.length < at + 5) return false;
  for (uint32_t i = at; i < at + 3; ++i) {
    if (IsBlank(line.text[i])) return false;
  }
  return line.text[at + 3] == ']' && line.text[at + 4] == ']';
}

// The text after an override prefix of `skip` characters and the blanks that follow it.
TTextLine TextAfter(const TTextLine& line, uint32_t skip) {
  TTextLine out{line.text + skip, line.length - skip};
  while (out.length && IsBlank(*out.text)) {
    ++out.text;
    --out.length;
  }
  return out;
}

// Only the first run of blanks separates: "HP  10 20" gives the tag "HP" and the data "10 20". A
// line without blanks has empty data, and a line starting with a blank has an empty tag.
void SplitTag(const TTextLine& line, TTextLine& tag, TTextLine& data) {
  uint32_t i = 0;
  while (i < line.length && !IsBlank(line.text[i])) ++i;
  tag = {line.text, i};
  while (i < line.length && IsBlank(line.text[i])) ++i;
  data = {line.text + i, line.length - i};
}

bool TagEquals(const TTextLine& tag, const std::string& other) {
  if (tag.length != other.size()) return false;
  for (uint32_t i = 0; i < tag.length; ++i) {
    if (KernelFoldCase(static_cast<unsigned char>(tag.text[i])) !=
        KernelFoldCase(static_cast<unsigned char>(other[i])))
      return false;
  }
  return true;
}

}  // namespace

// Reads logical lines: a line together with the platform overrides that follow it.
class CParserLineReader {
 public:
  CParserLineReader(const CParserFile& file, const char* data, uint32_t length)
      : mFile(file), mPos(data), mEnd(data + length) {}

  enum EResult { LINE, END, ERROR };

  // A line is complete only when the one after it is known not to be its override, so the reader
  // looks one line ahead. That extra line waits in mPending, and the next call starts with it
  // instead of reading it again.
  EResult Next(TTextLine& line) {
    if (mHasPending) {
      line = mPending;
      mPos = mPendingNext;
      mHasPending = false;
    } else {
      if (mPos >= mEnd) return END;
      mPos = ReadPhysicalLine(mPos, mEnd, line);
    }

    if (line.StartsWith2('[', '[') && line.length > 2 && line.text[2] == '*') {
      if (!HasOverrideForm(line, true)) {
        mFile.Fail("Invalid override * tag.  Must have form [[XXX]] where XXX is three char platform code.\n%s",
                   line.Str().c_str());
        return ERROR;
      }
      // For another platform the line becomes empty but is still returned, so it counts in the
      // line numbers. A star line takes no overrides: a plain "[[WIN]]" line right after it
      // becomes a logical line of its own, which Fill reports.
      line = IsPlatformCode(line.text + 3) ? TextAfter(line, 8) : TTextLine{line.text, 0};
      return LINE;
    }

    // "HP 5" followed by "[[WIN]] HP 7" comes out as "HP 7". Overrides for other platforms are
    // consumed without effect, and of several for this one the last wins. A blank line ends the
    // run.
    while (mPos < mEnd) {
      TTextLine next;
      const char* after = ReadPhysicalLine(mPos, mEnd, next);
      if (!next.StartsWith2('[', '[') || (next.length > 2 && next.text[2] == '*')) {
        mPending = next;
        mPendingNext = after;
        mHasPending = true;
        break;
      }
      if (!HasOverrideForm(next, false)) {
        mFile.Fail("Invalid override tag.  Must have form [[XXX]] where XXX is three char platform code.\n%s",
                   next.Str().c_str());
        return ERROR;
      }
      if (IsPlatformCode(next.text + 2)) line = TextAfter(next, 7);
      mPos = after;
    }
    return LINE;
  }

 private:
  const CParserFile& mFile;
  const char* mPos;
  const char* mEnd;
  bool mHasPending = false;
  TTextLine mPending;
  const char* mPendingNext = nullptr;
};

namespace {

enum EWalk { WALK_ON, WALK_STOP, WALK_FAIL };

// Calls `visit` for every non-empty logical line, counting lines from 1 as it goes.
template <typename Visit>
bool WalkLines(const CParserFile& file, const char* data, uint32_t length, uint32_t& lineNumber, Visit&& visit) {
  CParserLineReader reader(file, data, length);
  TTextLine line;
  // `lineNumber` belongs to the caller, so `visit` can name the current line in its messages.
  // Empty lines are counted before they are skipped. Overrides add nothing, so the number can be
  // lower than the physical line number.
  lineNumber = 0;
  for (;;) {
    CParserLineReader::EResult r = reader.Next(line);
    if (r == CParserLineReader::ERROR) return false;
    if (r == CParserLineReader::END) return true;
    ++lineNumber;
    if (line.length == 0) continue;
    EWalk next = visit(line);
    if (next == WALK_FAIL) return false;
    if (next == WALK_STOP) return true;
  }
}

}  // namespace

CParserFile::CParserFile(const char* fileName, const char* stopTag, bool reportMissing, bool computeCRC) {
  // The stop tag has to be set before ReadFile, because parsing takes place inside the
  // constructor.
  if (stopTag) {
    mStopTag = stopTag;
    mHasStopTag = true;
  }
  ReadFile(fileName, reportMissing, computeCRC);
}

CParserFile::CParserFile(const char* fileName, bool reportMissing, bool computeCRC)
    : CParserFile(fileName, nullptr, reportMissing, computeCRC) {}

CParserFile::CParserFile(const void* data, std::size_t length, bool computeCRC, const char* stopTag,
                         EParserErrors errors, const TParserBounds& bounds)
    : mErrors(errors) {
  std::snprintf(mFileName, sizeof mFileName, "%s", "<FromData>");
  mFound = true;
  if (stopTag) {
    mStopTag = stopTag;
    mHasStopTag = true;
  }
  // Must exist before Parse: Fill puts lines into it until the first header, and Clear writes to
  // it.
  mDefaultChunk = std::make_unique<CParserChunk>(this, "");
  // Lengths and counts are kept in 32 bits from here on.
  if (length > UINT32_MAX) {
    Fail("Data too large to parse in %s", mFileName);
    return;
  }
  Parse(static_cast<const char*>(data), static_cast<uint32_t>(length), computeCRC, bounds);
}

CParserFile::~CParserFile() { Clear(); }

// Chunks are placed in one block and never destroyed one by one.
static_assert(std::is_trivially_destructible_v<CParserChunk>);
// The block came from ::operator new as raw storage, so it is released the same way, without
// running a destructor.
void CParserFile::TChunkBlockFree::operator()(CParserChunk* block) const { ::operator delete(block); }

// Growing the vector moves the owning pointers but not the indexes themselves, so the pointer a
// chunk keeps stays valid. It is const because chunks hold their file as const.
CParserTagIndex* CParserFile::KeepTagIndex(std::unique_ptr<CParserTagIndex> index) const {
  mTagIndexes.push_back(std::move(index));
  return mTagIndexes.back().get();
}

// Releases the users before what they point to: indexes, chunks, lines, then texts. The default
// chunk outlives this, so its pointers are reset by hand and the file reads as empty. The error,
// the CRC and the found flag remain.
void CParserFile::Clear() {
  mTagIndexes.clear();
  mChunks.reset(0);
  mChunkBlock.reset();
  mLines.reset();
  mData.reset();
  mDefaultChunk->mLines = nullptr;
  mDefaultChunk->mLineCount = 0;
  mDefaultChunk->mTagIndex = nullptr;
}

bool CParserFile::Fail(const char* format, ...) const {
  char text[KERNEL_FATAL_BUFFER];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Passed through "%s" because the message may quote file text containing percent signs.
  if (mErrors == PARSER_ERRORS_FATAL) KernelFatalErrorF("%s", text);
  if (mError.empty()) mError = text;
  return false;
}

void CParserFile::ReadFile(const char* fileName, bool reportMissing, bool computeCRC) {
  std::snprintf(mFileName, sizeof mFileName, "%s", fileName ? fileName : "");
  // Created before the read, so a missing file still leaves a usable, empty object.
  mDefaultChunk = std::make_unique<CParserChunk>(this, "");
  std::vector<char> bytes;
  if (!ReadWholeFile(fileName, bytes)) {
    if (reportMissing) KernelFatalErrorF("Could not open file %s to parse", mFileName);
    return;
  }
  mFound = true;
  Parse(bytes.data(), static_cast<uint32_t>(bytes.size()), computeCRC, TParserBounds{});
}

void CParserFile::Parse(const char* data, uint32_t length, bool computeCRC, const TParserBounds& bounds) {
  // Taken before the bounds check, so a refused text has its CRC as well.
  if (computeCRC) mCRC = ParserFileCRC(data, length);
  // One pass, into blocks sized from bounds: no two lines share a physical line, and a line's
  // tag and data texts with their terminators are at most two bytes longer than the line they
  // come from. Tags are compared a word past their end, which the block's tail leaves room for.
  uint32_t feeds = 0, brackets = 0;
  ParserCountFeedsAndBrackets(data, length, feeds, brackets);
  if (feeds > bounds.lines || brackets > bounds.chunks) {
    Fail("%s holds more lines or chunks than a file of its kind may (%u lines, %u chunks at most)", mFileName,
         bounds.lines, bounds.chunks);
    return;
  }
  // One more than the line feeds, because the last line may end without one.
  mLines.reset(new TParserLine[feeds + 1]);
  // "A 1", a line feed and "B" make 5 bytes with one feed, so 9 bytes are reserved. The texts A,
  // 1, B and an empty one need 7 with their terminators.
  const std::size_t textBytes = std::size_t{length} + 2 * (std::size_t{feeds} + 1);
  mData.reset(new char[textBytes + kTextTail]);
  std::memset(mData.get() + textBytes, 0, kTextTail);
  // A header is a line of its own that starts with "[".
  const uint32_t headers = std::min(brackets, feeds + 1);
  // Brackets inside data are counted too, so this is an upper limit. A text without brackets needs
  // no chunk block.
  if (headers) {
    mChunks.reset(headers);
    mChunkBlock.reset(static_cast<CParserChunk*>(::operator new(sizeof(CParserChunk) * headers)));
  }
  if (!Fill(data, length)) Clear();
}

// False can also mean that Fail kept an error, so the caller has to check HasError before relying
// on it.
bool CParserFile::IsStopTag(const char* tag, uint32_t tagLength, const char* line, uint32_t lineLength) {
  if (!mHasStopTag) return false;
  if (tagLength >= PARSER_FILE_MAX_NAME) {
    return Fail("Tag is too long on line %s in %s", std::string(line, lineLength).c_str(), mFileName);
  }
  return TagEquals(TTextLine{tag, tagLength}, mStopTag);
}

// The lines are checked in two kinds: what makes the whole text unreadable (a broken override,
// a data text too long, a stop-tag line whose tag is too long) is reported at once; a broken
// chunk header or tag is reported only when the rest of the text, up to the stop tag, has none
// of the first kind. Filling stops at the first broken header or tag.
bool CParserFile::Fill(const char* data, uint32_t length) {
  // `record` and `text` only move forward through their blocks. Since lines go to the latest
  // chunk, the lines of one chunk lie side by side, and a start and a count describe them.
  CParserChunk* chunk = mDefaultChunk.get();
  TParserLine* record = mLines.get();
  char* text = mData.get();
  std::string deferred;
  // Returns WALK_ON so that the walk goes on looking for errors of the first kind. Later lines
  // test `deferred` before they could defer again, so the first message stays.
  auto defer = [&](const char* format, auto... args) {
    char message[KERNEL_FATAL_BUFFER];
    std::snprintf(message, sizeof message, format, args...);
    deferred = message;
    return WALK_ON;
  };
  bool walked = WalkLines(*this, data, length, mLineNumber, [&](const TTextLine& line) {
    if (line.text[0] == '[') {
      if (!deferred.empty()) return WALK_ON;
      if (line.length > 1 && line.text[1] == '[') return defer("Found an unexpected override tag?\n%s", line.Str().c_str());
      const void* close = std::memchr(line.text, ']', line.length);
      if (!close) return defer("Invalid Chunk Header on line %d in %s", int(mLineNumber), mFileName);
      const char* closeAt = static_cast<const char*>(close);
      // The name is the first run of non-blanks between the brackets: "[ MAP one]" opens MAP. Text
      // after the "]" is ignored.
      const char* name = line.text + 1;
      while (name < closeAt && IsBlank(*name)) ++name;
      const char* nameEnd = name;
      while (nameEnd < closeAt && !IsBlank(*nameEnd)) ++nameEnd;
      uint32_t nameLength = static_cast<uint32_t>(nameEnd - name);
      if (nameLength == 0) return defer("Empty chunk header at line %d in %s", int(mLineNumber), mFileName);
      // A name may have exactly 32 characters, but a tag at most 31, since a tag and its
      // terminator must fit a TParserTagBlock.
      if (nameLength > PARSER_FILE_MAX_NAME) return defer("%s", "strlen(name) <= PARSER_FILE_MAX_NAME");
      std::memcpy(text, name, nameLength);
      text[nameLength] = 0;
      // mArrayCount is the next free place in the block, so each chunk must be added to mChunks
      // before another is built.
      chunk = new (mChunkBlock.get() + mChunks.mArrayCount) CParserChunk(this, text);
      text += nameLength + 1;
      mChunks.add(chunk);
      return WALK_ON;
    }

    TTextLine tag, value;
    SplitTag(line, tag, value);
    // 255 characters pass and 256 fail. This is checked even after a deferred error.
    if (value.length >= PARSER_FILE_MAX_DATA) {
      Fail("Data element of line is too long on line %d in %s", int(mLineNumber), mFileName);
      return WALK_FAIL;
    }
    bool stop = mHasStopTag && IsStopTag(tag.text, tag.length, line.text, line.length);
    if (HasError()) return WALK_FAIL;
    // The stop line is itself stored like any other; the walk ends after it.
    EWalk next = stop ? WALK_STOP : WALK_ON;
    if (!deferred.empty()) return next;
    if (tag.length >= PARSER_FILE_MAX_NAME) {
      defer("Tag is too long on line %d in %s", int(mLineNumber), mFileName);
      return next;
    }
    // A chunk without lines keeps a null mLines and a count of 0.
    if (!chunk->mLines) chunk->mLines = record;
    TParserTagBlock(tag.text, tag.length).Store(text);
    record->mTag = text;
    text += tag.length + 1;
    std::memcpy(text, value.text, value.length);
    text[value.length] = 0;
    record->mData = text;
    record->mRead = 0;
    record->mLineNumber = mLineNumber;
    ++chunk->mLineCount;
    text += value.length + 1;
    ++record;
    return next;
  });
  // Whoever ended the walk with a failure has already reported it.
  if (!walked) return false;
  if (!deferred.empty()) return Fail("%s", deferred.c_str());
  return true;
}

CParserChunk* CParserFile::GetChunk(int32_t index) {
  // The negative case is ruled out first, because the cast below would turn it into a large
  // number.
  if (!(index >= 0)) KernelFatalError("index>=0", __FILE__, __LINE__);
  if (!(static_cast<uint32_t>(index) < GetChunkCount())) {
    KernelFatalError("index < GetChunkCount()", __FILE__, __LINE__);
  }
  if (!mChunks.mArray[index]) KernelFatalError("mChunks[ index ]", __FILE__, __LINE__);
  return mChunks.mArray[index];
}

// Of several chunks with the same name the first in the file is returned; the others are reached
// through GetChunk. The default chunk is not in mChunks and so is not found here.
CParserChunk* CParserFile::FindChunk(const char* name) {
  if (!name) return nullptr;
  for (CParserChunk* chunk : mChunks) {
    if (KernelStricmp(chunk->mName, name) == 0) return chunk;
  }
  return nullptr;
}

// Parse and ComputeFileCRC both use this, so equal bytes give equal checksums either way.
uint32_t ParserFileCRC(const void* data, uint32_t length) {
  return KernelCRC32(CRC_KEY_PARSER_FILE, data, length);
}

// Nothing is parsed, so a file with broken lines has a checksum too.
uint32_t ComputeFileCRC(const char* fileName) {
  std::vector<char> bytes;
  if (!ReadWholeFile(fileName, bytes)) return 0;
  if (bytes.empty()) return 0;
  return ParserFileCRC(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void StrToUpper(char* text) {
  if (!text) KernelFatalError("string", __FILE__, __LINE__);
  KernelStrUpr(text);
}
