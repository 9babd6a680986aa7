/*
 * Wraps open_memstream, which grows a heap buffer behind a stdio stream. Take closes the stream
 * and copies the bytes out, so it can deliver them only once.
 */
#include "data/MemoryFileWriter.h"

#include <cstdlib>

CMemoryFileWriter::CMemoryFileWriter() : mFile(open_memstream(&mBuffer, &mLength)) {}

CMemoryFileWriter::~CMemoryFileWriter() {
  if (mFile) std::fclose(mFile);
  std::free(mBuffer);
}

bool CMemoryFileWriter::Take(std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!mFile) return false;
  // Asked before fclose, after which the stream may no longer be used.
  const bool written = std::ferror(mFile) == 0;
  // Closing settles the buffer and its length.
  const bool closed = std::fclose(mFile) == 0;
  mFile = nullptr;
  if (written && closed && mBuffer) bytes.assign(mBuffer, mBuffer + mLength);
  std::free(mBuffer);
  mBuffer = nullptr;
  mLength = 0;
  return written && closed;
}
