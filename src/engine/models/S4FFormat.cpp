/*
 * Turns values, names and records into little-endian bytes at the end of a growing block, and
 * reads them back from a bounded one. Every read goes through Take, which checks the space left
 * before the offset moves. One failed check latches the cursor as failed, so a caller may read a
 * whole record and test the result once.
 */
#include "engine/models/S4FFormat.h"

#include "kernel/files/KernelEndian.h"

void CS4FWriter::Put(std::uint32_t value) {
  std::uint8_t bytes[4];
  KernelWriteLE32(bytes, value);
  PutBytes(bytes, 4);
}

void CS4FWriter::Put(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  Put(static_cast<std::uint32_t>(bits));
  Put(static_cast<std::uint32_t>(bits >> 32));
}

void CS4FWriter::Put(float value) {
  std::uint8_t bytes[4];
  KernelWriteLEFloat(bytes, value);
  PutBytes(bytes, 4);
}

void CS4FWriter::PutBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  mBytes.insert(mBytes.end(), p, p + size);
}

void CS4FWriter::PutName(const char* text, std::size_t size) {
  const std::size_t start = mBytes.size();
  mBytes.resize(start + size, 0);
  const std::size_t length = text ? std::strlen(text) : 0;
  // A text of `size` bytes or more is cut to size - 1, so the last byte stays zero: "abcdef" in 4
  // bytes becomes "abc" and a zero.
  if (length) std::memcpy(&mBytes[start], text, length < size ? length : size - 1);
}

void CS4FWriter::Align4() {
  while (mBytes.size() % 4) mBytes.push_back(0);
}

bool CS4FCursor::Holds(std::uint64_t count, std::uint64_t size) const {
  if (!mOk) return false;
  if (size == 0) return true;
  // Dividing the space left avoids count * size, which could wrap for a huge count from a file.
  return count <= Left() / size;
}

bool CS4FCursor::Take(std::size_t size) {
  if (!mOk || size > mSize - mOffset) {
    mOk = false;
    return false;
  }
  return true;
}

bool CS4FCursor::Skip(std::size_t size) {
  if (!Take(size)) return false;
  mOffset += size;
  return true;
}

bool CS4FCursor::Get(std::uint32_t& value) {
  if (!Take(4)) return false;
  value = KernelReadLE32(mData + mOffset);
  mOffset += 4;
  return true;
}

bool CS4FCursor::Get(std::int64_t& value) {
  std::uint32_t low = 0, high = 0;
  if (!Get(low) || !Get(high)) return false;
  value = static_cast<std::int64_t>(std::uint64_t{high} << 32 | low);
  return true;
}

bool CS4FCursor::Get(float& value) {
  if (!Take(4)) return false;
  value = KernelReadLEFloat(mData + mOffset);
  mOffset += 4;
  return true;
}

bool CS4FCursor::GetBytes(void* out, std::size_t size) {
  if (!Take(size)) return false;
  std::memcpy(out, mData + mOffset, size);
  mOffset += size;
  return true;
}
