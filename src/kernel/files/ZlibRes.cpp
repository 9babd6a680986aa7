#include "kernel/files/ZlibRes.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"

#include <zlib.h>

#include <cstring>

namespace ZlibRes {

namespace {

// Per thread: the lobby compresses turns on the main thread while the HTTP worker may
// inflate a download.
thread_local int32_t tLastResult = Z_OK;

constexpr uint32_t INFLATE_STEP = 32768;

// A deflate stream kept per thread and reset for each blob: the battle's byte store packs its
// state in thousands of 8 KB blobs, and a stream made and freed for each (what compress2 does)
// cost more than the packing. A reset stream gives the same bytes as a new one.
struct TDeflater {
  z_stream stream{};
  int level = 0;
  bool open = false;
  TDeflater() = default;
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  ~TDeflater() {
    if (open) deflateEnd(&stream);
  }
  // Ready for a new blob at `level`; false when zlib could not make the stream.
  bool Start(int wanted) {
    if (open && level == wanted) return deflateReset(&stream) == Z_OK;
    if (open) deflateEnd(&stream);
    stream = z_stream{};
    open = deflateInit(&stream, wanted) == Z_OK;
    level = wanted;
    return open;
  }
};
thread_local TDeflater tDeflater;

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
  static const Bytef kNothing = 0;
  TDeflater& deflater = tDeflater;
  if (!deflater.Start(level)) {
    tLastResult = Z_STREAM_ERROR;
    return BLOB_HEADER_SIZE;
  }
  z_stream& stream = deflater.stream;
  stream.next_in = const_cast<Bytef*>(source ? static_cast<const Bytef*>(source) : &kNothing);
  stream.avail_in = sourceLength;
  stream.next_out = static_cast<Bytef*>(dest) + BLOB_HEADER_SIZE;
  stream.avail_out = destCapacity - BLOB_HEADER_SIZE;
  const int result = deflate(&stream, Z_FINISH);
  // Out of room before the end is a buffer error, as compress2 reports it.
  tLastResult = result == Z_STREAM_END ? Z_OK : (result == Z_OK ? Z_BUF_ERROR : result);
  return static_cast<uint32_t>(stream.total_out) + BLOB_HEADER_SIZE;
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
