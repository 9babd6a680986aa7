#pragma once
// Fixed-layout records of files and states, written and read field by field in little-endian
// order through a cursor over the record's bytes. A cursor knows the end of its buffer: a
// field past it is a fatal report, never a write or read beyond.
//
// A record that reaches a file is described once: one function template lists its fields,
//   template <class Record, class Io> constexpr void VisitThing(Record& r, Io& io)
// and CRecordOut writes them, CRecordIn reads them back and CRecordSize counts their bytes
// at compile time (RecordSize<Thing>(VisitThing<...>) is static_assert'ed against the size
// the format gives). Io offers U8, U16, U32, I32, F32 and Bytes for fields that travel both
// ways, Zeros(n) for bytes written as 0 and skipped on reading (links rebuilt on load), and
// Kept(u32 array) for values written but left as they are on reading.
#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CRecordWriter {
 public:
  CRecordWriter(std::uint8_t* bytes, std::size_t size) : mAt(bytes), mEnd(bytes + size) {}
  template <std::size_t N>
  explicit CRecordWriter(std::uint8_t (&bytes)[N]) : CRecordWriter(bytes, N) {}
  explicit CRecordWriter(std::vector<std::uint8_t>& bytes) : CRecordWriter(bytes.data(), bytes.size()) {}
  void U8(std::uint8_t v) { *Take(1) = v; }
  void U16(std::uint16_t v) { KernelWriteLE16(Take(2), v); }
  void U32(std::uint32_t v) { KernelWriteLE32(Take(4), v); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { KernelWriteLEFloat(Take(4), v); }
  void Bytes(const void* data, std::size_t size) { std::memcpy(Take(size), data, size); }
  void Zeros(std::size_t size) { std::memset(Take(size), 0, size); }
  std::size_t Left() const { return static_cast<std::size_t>(mEnd - mAt); }

 private:
  std::uint8_t* Take(std::size_t size) {
    if (size > Left()) KernelFatalError("a record field past the end of its buffer", __FILE__, __LINE__);
    std::uint8_t* at = mAt;
    mAt += size;
    return at;
  }
  std::uint8_t* mAt;
  std::uint8_t* mEnd;
};

class CRecordReader {
 public:
  CRecordReader(const std::uint8_t* bytes, std::size_t size) : mAt(bytes), mEnd(bytes + size) {}
  template <std::size_t N>
  explicit CRecordReader(const std::uint8_t (&bytes)[N]) : CRecordReader(bytes, N) {}
  explicit CRecordReader(const std::vector<std::uint8_t>& bytes) : CRecordReader(bytes.data(), bytes.size()) {}
  std::uint8_t U8() { return *Take(1); }
  std::uint16_t U16() { return KernelReadLE16(Take(2)); }
  std::uint32_t U32() { return KernelReadLE32(Take(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return KernelReadLEFloat(Take(4)); }
  void Bytes(void* data, std::size_t size) { std::memcpy(data, Take(size), size); }
  void Skip(std::size_t size) { Take(size); }
  std::size_t Left() const { return static_cast<std::size_t>(mEnd - mAt); }

 private:
  const std::uint8_t* Take(std::size_t size) {
    if (size > Left()) KernelFatalError("a record field past the end of its buffer", __FILE__, __LINE__);
    const std::uint8_t* at = mAt;
    mAt += size;
    return at;
  }
  const std::uint8_t* mAt;
  const std::uint8_t* mEnd;
};

// The writing walk of a field list.
class CRecordOut {
 public:
  template <class Buffer>
  explicit CRecordOut(Buffer& bytes) : mOut(bytes) {}
  CRecordOut(std::uint8_t* bytes, std::size_t size) : mOut(bytes, size) {}
  void U8(std::uint8_t v) { mOut.U8(v); }
  void U16(std::uint16_t v) { mOut.U16(v); }
  void U32(std::uint32_t v) { mOut.U32(v); }
  void I32(std::int32_t v) { mOut.I32(v); }
  void F32(float v) { mOut.F32(v); }
  void Bytes(const void* data, std::size_t size) { mOut.Bytes(data, size); }
  void Zeros(std::size_t size) { mOut.Zeros(size); }
  template <std::size_t N>
  void Kept(const std::uint32_t (&values)[N]) {
    for (std::uint32_t v : values) mOut.U32(v);
  }
  std::size_t Left() const { return mOut.Left(); }

 private:
  CRecordWriter mOut;
};

// The reading walk of a field list.
class CRecordIn {
 public:
  template <class Buffer>
  explicit CRecordIn(const Buffer& bytes) : mIn(bytes) {}
  CRecordIn(const std::uint8_t* bytes, std::size_t size) : mIn(bytes, size) {}
  void U8(std::uint8_t& v) { v = mIn.U8(); }
  void U16(std::uint16_t& v) { v = mIn.U16(); }
  void U16(char16_t& v) { v = static_cast<char16_t>(mIn.U16()); }
  void U32(std::uint32_t& v) { v = mIn.U32(); }
  void I32(std::int32_t& v) { v = mIn.I32(); }
  void F32(float& v) { v = mIn.F32(); }
  void Bytes(void* data, std::size_t size) { mIn.Bytes(data, size); }
  void Zeros(std::size_t size) { mIn.Skip(size); }
  template <std::size_t N>
  void Kept(const std::uint32_t (&)[N]) {
    mIn.Skip(4 * N);
  }
  std::size_t Left() const { return mIn.Left(); }

 private:
  CRecordReader mIn;
};

// The counting walk: the bytes a field list takes, at compile time.
class CRecordSize {
 public:
  constexpr void U8(std::uint8_t) { mSize += 1; }
  constexpr void U16(std::uint16_t) { mSize += 2; }
  constexpr void U32(std::uint32_t) { mSize += 4; }
  constexpr void I32(std::int32_t) { mSize += 4; }
  constexpr void F32(float) { mSize += 4; }
  constexpr void Bytes(const void*, std::size_t size) { mSize += size; }
  constexpr void Zeros(std::size_t size) { mSize += size; }
  template <std::size_t N>
  constexpr void Kept(const std::uint32_t (&)[N]) {
    mSize += 4 * N;
  }
  constexpr std::size_t Size() const { return mSize; }

 private:
  std::size_t mSize = 0;
};

// The size of a record as its field list walks it.
template <class Record, class Visit>
constexpr std::size_t RecordSize(Visit visit) {
  Record record{};
  CRecordSize size;
  visit(record, size);
  return size.Size();
}
