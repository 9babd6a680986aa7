#pragma once
// A stdio stream that writes into memory: whatever a writer of files puts out can be had as
// bytes first, and stored or sent as a whole afterwards.
#include <cstdint>
#include <cstdio>
#include <vector>

class CMemoryFileWriter {
 public:
  CMemoryFileWriter();
  ~CMemoryFileWriter();
  CMemoryFileWriter(const CMemoryFileWriter&) = delete;
  CMemoryFileWriter& operator=(const CMemoryFileWriter&) = delete;

  // Null when the stream could not be made.
  std::FILE* File() const { return mFile; }
  // Closes the stream and hands over what was written to it. False, with `bytes` empty, when
  // the stream never opened or any write to it failed.
  bool Take(std::vector<std::uint8_t>& bytes);

 private:
  char* mBuffer = nullptr;
  std::size_t mLength = 0;
  std::FILE* mFile = nullptr;
};
