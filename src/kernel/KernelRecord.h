/*
 * Writer and reader mirror each other: a record comes back intact only when its fields are read in
 * the order and widths they were written. The caller owns the buffer and must size it for the
 * whole record, because the cursor knows no end.
 */
#pragma once
// Fixed-layout records of the battle state, written and read field by field in little-endian
// order through a cursor over the record's bytes.
#include "kernel/KernelEndian.h"

#include <cstdint>
#include <cstring>

class CRecordWriter {
 public:
  explicit CRecordWriter(std::uint8_t* bytes) : mAt(bytes) {}
  void U8(std::uint8_t v) { *mAt++ = v; }
  void U16(std::uint16_t v) { KernelWriteLE16(Take(2), v); }
  void U32(std::uint32_t v) { KernelWriteLE32(Take(4), v); }
  // The cast keeps the bit pattern: -1 is stored as four FF bytes, and the reader's I32 turns it
  // back into -1.
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { KernelWriteLEFloat(Take(4), v); }
  void Bytes(const void* data, std::size_t size) { std::memcpy(Take(size), data, size); }
  void Zeros(std::size_t size) { std::memset(Take(size), 0, size); }

 private:
  // Returns the old position and moves past the field: at offset 8, Take(4) yields 8 and leaves
  // the cursor at 12.
  std::uint8_t* Take(std::size_t size) {
    std::uint8_t* at = mAt;
    mAt += size;
    return at;
  }
  std::uint8_t* mAt;
};

class CRecordReader {
 public:
  explicit CRecordReader(const std::uint8_t* bytes) : mAt(bytes) {}
  std::uint8_t U8() { return *mAt++; }
  std::uint16_t U16() { return KernelReadLE16(Take(2)); }
  std::uint32_t U32() { return KernelReadLE32(Take(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return KernelReadLEFloat(Take(4)); }
  void Bytes(void* data, std::size_t size) { std::memcpy(data, Take(size), size); }
  void Skip(std::size_t size) { Take(size); }

 private:
  const std::uint8_t* Take(std::size_t size) {
    const std::uint8_t* at = mAt;
    mAt += size;
    return at;
  }
  const std::uint8_t* mAt;
};
