#pragma once
// OsMappedFile: a file's bytes read in place, mapped from the system's file cache instead of
// copied into fresh memory, for a large file read whole once (a kept cache). The bytes are the
// file's as it was when mapped; they stay valid while the object lives.
#include <cstddef>
#include <cstdint>

class OsMappedFile {
 public:
  // Maps the file at `path` (a path on disk) when it opens and holds at most `maxBytes`;
  // an empty or missing file, or a larger one, maps nothing.
  OsMappedFile(const char* path, std::size_t maxBytes);
  ~OsMappedFile();
  OsMappedFile(const OsMappedFile&) = delete;
  OsMappedFile& operator=(const OsMappedFile&) = delete;

  bool IsOpen() const { return mBytes != nullptr; }
  const std::uint8_t* Bytes() const { return mBytes; }
  std::size_t Size() const { return mSize; }

 private:
  const std::uint8_t* mBytes = nullptr;
  std::size_t mSize = 0;
};
