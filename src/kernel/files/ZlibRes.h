#pragma once
// The one compressed container: a 4-byte little-endian size of the uncompressed data,
// then one zlib stream of it. The blob's total length is not stored inside it; whoever
// keeps a blob keeps its length beside it.
//
// Blobs come from saves, turn files, downloads and packages, so every reader takes the
// blob's length and treats anything shorter than the size field as damaged data.

#include <cstdint>

namespace ZlibRes {

inline constexpr uint32_t BLOB_HEADER_SIZE = 4;

// The size field; 0 for a blob too short to hold it.
uint32_t GetUncompressedSize(const void* blob, uint32_t blobLength);

// The most a blob of this length can inflate to: deflate never gives more than 1032 bytes for
// one byte of its stream. A larger size field is a lie, refused before any room is made for it.
inline constexpr uint64_t MostInflatedSize(uint32_t blobLength) {
  return blobLength < BLOB_HEADER_SIZE ? 0 : uint64_t{blobLength - BLOB_HEADER_SIZE} * 1032;
}

// Room a caller gives Compress for a source of `sourceLength` bytes: every stream fits.
inline constexpr uint64_t CompressBound(uint64_t sourceLength) { return sourceLength * 2 + 512; }

// Writes the blob of `source` into `dest` (capacity counts the header). Returns the blob
// length; on failure the length means nothing and GetLastResult() tells why.
uint32_t Compress(const void* source, void* dest, uint32_t sourceLength, uint32_t destCapacity,
                  int level);

// Inflates a blob into `dest`. The capacity must be at least the size field (a fatal
// report otherwise: the caller reads the size first). Returns zlib's result, also kept
// as the last result; `outLength` gets the bytes produced. A blob shorter than its size
// field is a data error.
int Decompress(const void* blob, void* dest, uint32_t* outLength, uint32_t blobLength,
               uint32_t destCapacity);

// True when the whole stream inflates to its end marker; the data is thrown away.
bool TestCompressedData(const void* blob, uint32_t blobLength);

// zlib's result of the last Compress or Decompress on this thread (0 is success).
int32_t GetLastResult();

}  // namespace ZlibRes
