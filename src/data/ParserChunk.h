#pragma once
// One chunk of a text data file: the lines from its "[NAME]" header to the next one.
//
// Lookups consume lines: a successful lookup marks its line read, so repeated lookups of
// one tag walk its lines in file order and fail after the last, until ClearReadFlags.
// A missing tag is never an error: the getter returns false and the caller's default
// stays. Value errors (an empty value where a number is wanted...) are fatal for the
// installed data files, and for a file parsed from untrusted data they become the file's
// error (see CParserFile) and the getter returns false.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class CParserFile;
class CParserTagIndex;
class CParserTokens;

inline constexpr uint32_t PARSER_FILE_MAX_NAME = 32;   // chunk names; tags are shorter
inline constexpr uint32_t PARSER_FILE_MAX_DATA = 256;  // data texts are shorter
inline constexpr uint32_t PARSER_BINARY_LINE_BYTES = 127;

// While set, lookups mark nothing: a script may test a tag without consuming its line.
extern bool gParserFilePeek;

// A line costs its record and its tag and data texts, each kept once with its terminator in
// the file's text block: a text from elsewhere pays a small multiple of its own size however
// short its lines are.
struct TParserLine {
  const char* mTag;                 // upper-cased; into the file's text block
  const char* mData;                // into the file's text block
  uint32_t mRead;
  uint32_t mLineNumber;             // from 1; a line and its overrides count as one
};

// A line's tag as it is compared and stored: a..z upper-cased (bytes from 0x80 up untouched, as
// KernelStrUpr does), zero-filled to its full width, built in registers as 64-bit words in
// memory order.
struct TParserTagBlock {
  static constexpr uint32_t kWords = PARSER_FILE_MAX_NAME / 8;
  uint64_t words[kWords] = {};
  uint32_t length = 0;

  // `length` is below PARSER_FILE_MAX_NAME.
  TParserTagBlock(const char* tag, std::size_t tagLength) : length(static_cast<uint32_t>(tagLength)) {
    for (std::size_t i = 0; i < tagLength; ++i) {
      auto c = static_cast<unsigned char>(tag[i]);
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - ('a' - 'A'));
      words[i / 8] |= uint64_t{c} << (8 * (i % 8));
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (uint64_t& word : words) word = __builtin_bswap64(word);
    }
  }

  // Writes the tag and its terminator: length + 1 bytes.
  void Store(char* tag) const {
    std::memcpy(tag, words, length);
    tag[length] = 0;
  }

  // A stored tag (terminated) equals this one: the terminator is compared too.
  bool Matches(const char* tag) const { return std::memcmp(tag, words, length + 1) == 0; }
};

class CParserChunk {
 public:
  // `name` is terminated and lives as long as the chunk (in its file's text block).
  CParserChunk(const CParserFile* file, const char* name);
  CParserChunk(const CParserChunk&) = delete;
  CParserChunk& operator=(const CParserChunk&) = delete;

  const char* GetName() const { return mName; }
  uint32_t GetLineCount() const { return mLineCount; }

  bool GetString(const char* tag, const char*& value);
  bool GetValue(const char* tag, int32_t& value);
  bool GetUnsigned(const char* tag, uint32_t& value);
  bool GetByte(const char* tag, uint8_t& value);
  bool GetHex(const char* tag, uint32_t& value);
  bool GetFloat(const char* tag, float& value);
  bool GetBool(const char* tag, bool& value);
  bool GetVector2(const char* tag, float (&value)[2]);
  bool GetVector(const char* tag, float (&value)[3]);
  // Up to maxCount blank-separated values; returns how many were stored.
  uint32_t GetValueArray(const char* tag, int32_t* values, uint32_t maxCount);
  // Up to `size` bytes from the consecutive binary lines of the tag; returns the bytes stored.
  uint32_t GetBinary(const char* tag, void* buffer, uint32_t size);
  // The tokens of the tag's data, or null when the tag is missing.
  std::unique_ptr<CParserTokens> GetTokens(const char* tag);

  // Sequential reading of a long run of lines written in order: after the first lookup
  // (which scans), each lookup takes only the line after the last one found and fails at
  // once when that line has another tag. Switching either way puts the cursor back.
  void SetSequential(bool on) {
    mSequential = on ? 1 : 0;
    mCursor = -1;
  }

  // True when a lookup of the tag succeeds; the lookup counts as a read.
  bool HasTag(const char* tag);
  void ClearReadFlags();
  // The tags of every unread line, each zero-terminated, one after another.
  void GetUnreadTags(std::unique_ptr<char[]>& block, uint32_t& count) const;
  const TParserLine* FindLineByKey(uint32_t index) const;
  bool GetDataByKey(uint32_t index, const char*& data) const;

 private:
  friend class CParserFile;

  // Chunks longer than this find their lines through an index, built at their first look-up.
  static constexpr uint32_t kScanLines = 16;

  const TParserLine* Find(const char* tag);
  TParserLine* FindUnread(const TParserTagBlock& tag);
  const char* FindData(const char* tag);
  // A value error: fatal, or the file's error in the untrusted mode. Returns false.
  bool ValueError(const char* format, const char* tag) const;
  const char* FileName() const;

  const char* mName;
  TParserLine* mLines = nullptr;
  uint32_t mLineCount = 0;
  const CParserFile* mFile;
  int32_t mCursor = -1;
  uint8_t mSequential = 0;
  CParserTagIndex* mTagIndex = nullptr;  // owned by the file
};
