#include "kernel/ZlibRes.h"

#include "kernel/KernelEndian.h"
#include "kernel/KernelReport.h"

#include <zlib.h>

#include <cstring>

namespace ZlibRes {

namespace {

// Per thread: the lobby compresses turns on the main thread while the HTTP worker may
// inflate a download.
thread_local int32_t tLastResult = Z_OK;

constexpr uint32_t INFLATE_STEP = 32768;

}  // namespace

uint32_t GetUncompressedSize(const void* blob, uint32_t blobLength) {
  if (!blob || blobLength < BLOB_HEADER_SIZE) return 0;
  return KernelReadLE32(static_cast<const uint8_t*>(blob));
}

uint32_t Compress(const void* source, void* dest, uint32_t sourceLength, uint32_t destCapacity,
                  int level) {
  if (!dest || destCapacity < BLOB_HEADER_SIZE) {
    tLastResult = Z_BUF_ERROR;
    return 0;
  }
  KernelWriteLE32(static_cast<uint8_t*>(dest), sourceLength);
  uLongf streamLength = destCapacity - BLOB_HEADER_SIZE;
  static const Bytef kNothing = 0;
  const Bytef* src = source ? static_cast<const Bytef*>(source) : &kNothing;
  tLastResult = compress2(static_cast<Bytef*>(dest) + BLOB_HEADER_SIZE, &streamLength, src,
                          sourceLength, level);
  return static_cast<uint32_t>(streamLength) + BLOB_HEADER_SIZE;
}

int Decompress(const void* blob, void* dest, uint32_t* outLength, uint32_t blobLength,
               uint32_t destCapacity) {
  if (outLength) *outLength = 0;
  if (!blob || blobLength < BLOB_HEADER_SIZE) {
    tLastResult = Z_DATA_ERROR;
    return tLastResult;
  }
  if (destCapacity < KernelReadLE32(static_cast<const uint8_t*>(blob))) {
    KernelFatalError("outputBufferSize >= *(u4 *)compressedData", "zlibres", 37);
  }
  // zlib wants a real pointer even for an empty output.
  Bytef spare = 0;
  Bytef* out = dest ? static_cast<Bytef*>(dest) : &spare;
  uLongf produced = dest ? destCapacity : 0;
  tLastResult = uncompress(out, &produced, static_cast<const Bytef*>(blob) + BLOB_HEADER_SIZE,
                           blobLength - BLOB_HEADER_SIZE);
  if (outLength) *outLength = static_cast<uint32_t>(produced);
  return tLastResult;
}

bool TestCompressedData(const void* blob, uint32_t blobLength) {
  if (!blob || blobLength < BLOB_HEADER_SIZE) return false;
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(blob) + BLOB_HEADER_SIZE);
  stream.avail_in = blobLength - BLOB_HEADER_SIZE;
  if (inflateInit(&stream) != Z_OK) return false;

  Bytef window[INFLATE_STEP];
  bool ok = false;
  for (;;) {
    stream.next_out = window;
    stream.avail_out = INFLATE_STEP;
    int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ok = true;
      break;
    }
    // A step that makes no progress (Z_BUF_ERROR) means the input ended before the end
    // marker: a cut blob must fail, never spin.
    if (result != Z_OK) break;
  }
  inflateEnd(&stream);
  return ok;
}

int32_t GetLastResult() { return tLastResult; }

}  // namespace ZlibRes
