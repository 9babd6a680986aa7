#pragma once
// Text data files: the one chunked line format every data file of the game is written in
// (rules, terrain, squads, user interface, maps, saves, turn files, options, settings).
//
//   // a comment, anywhere on a line
//   TAG data text            lines before any header belong to the default chunk
//   [NAME]                   opens a chunk
//   TAG value
//   [[WIN]] TAG other        replaces the line before on the platform "WIN" (ours)
//   [[*WIN]] TAG value       a line that exists only on "WIN"
//   #URL http://x // y       "#" lines keep "://" out of comments
//
// Installed data files are trusted: a broken one stops the program with a message that
// names the file and the line. Buffers from another player or the network are parsed
// with PARSER_ERRORS_RETURN: the first error becomes the file's error, the file is then
// empty, and nothing stops.
#include "data/ParserChunk.h"
#include "kernel/containers/KernelArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CParserTagIndex;

inline constexpr uint32_t PARSER_FILE_NAME_MAX = 260;   // with its terminator
inline constexpr const char* PARSER_PLATFORM_CODE = "WIN";

enum EParserErrors : uint8_t {
  PARSER_ERRORS_FATAL,   // installed data: a broken file is a fatal report
  PARSER_ERRORS_RETURN,  // untrusted data: the first error is kept, see HasError
};

// The most lines and chunk headers a text from elsewhere may hold, for a kind of file whose
// real texts come nowhere near: a text of more is refused before anything is allocated for
// it. Lines count line feeds and headers count "[" bytes, so both are counted high.
struct TParserBounds {
  uint32_t lines = UINT32_MAX;
  uint32_t chunks = UINT32_MAX;
};

class CParserFile {
 public:
  // Reads and parses a file. A file that cannot be opened is fatal with reportMissing,
  // else an empty file whose WasFound() is false. Parsing ends after the first line whose
  // tag is the stop tag (when one is given).
  CParserFile(const char* fileName, const char* stopTag, bool reportMissing, bool computeCRC);
  explicit CParserFile(const char* fileName, bool reportMissing = true, bool computeCRC = false);
  // Parses a buffer under the name "<FromData>".
  CParserFile(const void* data, std::size_t length, bool computeCRC, const char* stopTag,
              EParserErrors errors = PARSER_ERRORS_FATAL, const TParserBounds& bounds = TParserBounds{});
  ~CParserFile();
  CParserFile(const CParserFile&) = delete;
  CParserFile& operator=(const CParserFile&) = delete;

  uint32_t GetChunkCount() const { return mChunks.mArrayCount; }
  CParserChunk* GetChunk(int32_t index);
  CParserChunk* FindChunk(const char* name);
  CParserChunk* GetDefaultChunk() { return mDefaultChunk.get(); }

  uint32_t GetCRC() const { return mCRC; }
  const char* GetName() const { return mFileName; }
  bool WasFound() const { return mFound; }

  bool HasError() const { return !mError.empty(); }
  const char* GetError() const { return mError.c_str(); }

 private:
  friend class CParserChunk;

  // Zero bytes after the last text, for a tag compared a whole tag's width past its end.
  static constexpr std::size_t kTextTail = PARSER_FILE_MAX_NAME;
  friend class CParserLineReader;

  // Keeps a chunk's index for as long as the file's lines live.
  CParserTagIndex* KeepTagIndex(std::unique_ptr<CParserTagIndex> index) const;
  void ReadFile(const char* fileName, bool reportMissing, bool computeCRC);
  void Parse(const char* data, uint32_t length, bool computeCRC, const TParserBounds& bounds);
  bool Fill(const char* data, uint32_t length);
  bool IsStopTag(const char* tag, uint32_t tagLength, const char* line, uint32_t lineLength);
  void Clear();
  // Reports an error of the file: fatal, or kept as the file's error. Returns false.
  bool Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  uint32_t mCRC = 0;
  char mFileName[PARSER_FILE_NAME_MAX] = {};
  CKArray<CParserChunk*> mChunks{0, 32};  // into mChunkBlock
  struct TChunkBlockFree {
    void operator()(CParserChunk* block) const;
  };
  std::unique_ptr<CParserChunk, TChunkBlockFree> mChunkBlock;  // room for every chunk of the text
  std::unique_ptr<CParserChunk> mDefaultChunk;
  std::unique_ptr<TParserLine[]> mLines;
  std::unique_ptr<char[]> mData;
  mutable std::vector<std::unique_ptr<CParserTagIndex>> mTagIndexes;  // of the chunks looked into
  uint32_t mLineNumber = 0;
  std::string mStopTag;
  bool mHasStopTag = false;
  bool mFound = false;
  EParserErrors mErrors = PARSER_ERRORS_FATAL;
  mutable std::string mError;
};

// The checksum of a data file's raw bytes (keyed CRC-32, the data-file key).
uint32_t ParserFileCRC(const void* data, uint32_t length);
// ParserFileCRC of a whole file; 0 when it cannot be opened or is empty.
uint32_t ComputeFileCRC(const char* fileName);
// Upper-cases a..z in place; a null text is fatal.
void StrToUpper(char* text);
