#include "world/state/BattleState.h"

#include "kernel/files/KernelEndian.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kGrowStep = 16384;
// The battle writes its whole state at every turn start: the fastest level keeps that well
// under a frame's worth of time on the largest map.
constexpr int kZlibLevel = 1;

uint64_t RoundUp4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

constexpr const char* kPastTheEnd = "BattleState::Read past the end of stored data:  size %d";
constexpr const char* kSizeMismatch = "Failed to fetch data from battle state:  Sizes do not match: state:%d != call:%d";

}  // namespace

BattleState::BattleState() = default;
BattleState::~BattleState() = default;

// One block of a compressed data block, checked before anything is copied: its length word
// and blob lie within the used size, and the blob inflates to at most one staging buffer.
// Returns null and fills `staging`, `produced` and `next`, or the fault.
const char* BattleState::InflateBlock(const uint8_t* data, uint32_t used, uint32_t pos, uint8_t* staging,
                         uint32_t* produced, uint32_t* next) {
  if (uint64_t{pos} + 4 > used) return "block length past the used size";
  uint32_t length = KernelReadLE32(data + pos);
  if (length < ZlibRes::BLOB_HEADER_SIZE || uint64_t{pos} + 4 + length > used)
    return "block past the used size";
  const uint8_t* blob = data + pos + 4;
  if (ZlibRes::GetUncompressedSize(blob, length) > BATTLE_STORE_COMP_BUF_SIZE)
    return "block larger than the staging buffer";
  uint32_t out = 0;
  int result = ZlibRes::Decompress(blob, staging, &out, length, BATTLE_STORE_COMP_BUF_SIZE);
  if (result != 0 || out != ZlibRes::GetUncompressedSize(blob, length))
    return "block does not inflate to its size";
  *produced = out;
  *next = static_cast<uint32_t>(std::min<uint64_t>(used, pos + 4 + RoundUp4(length)));
  return nullptr;
}

void BattleState::Free() {
  std::vector<uint8_t>().swap(mData);
  mUsed = 0;
  mCompressed = 1;
  ResetReading();
}

void BattleState::Fail(const char* format, ...) {
  char text[KERNEL_REPORT_BUFFER];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!mRefusing) KernelFatalError(text, __FILE__, __LINE__);
  KernelWarning("Refused battle state: %s", text);
  mFailed = true;
}

void BattleState::ResetReading() {
  mPending.clear();
  mFailed = false;
  mReading = false;
  mReadPos = 0;
  mCompWalk = 0;
  mCompValid = 0;
}

void BattleState::Write(const void* bytes, uint32_t size) {
  if (mReading) KernelFatalError("Trying to write to a battle state we have read from...", __FILE__, __LINE__);
  uint8_t header[4];
  KernelWriteLE32(header, size);
  Append(header, 4);
  Append(static_cast<const uint8_t*>(bytes), size);
}

// The records wait uncompressed: the battle writes its whole state at every turn's end, and
// most of those states are dropped at the next one, never read. They are compressed when the
// store is first read, copied, diffed or saved, in the blocks they would have had as they came.
void BattleState::Append(const uint8_t* bytes, uint32_t size) { mPending.insert(mPending.end(), bytes, bytes + size); }

void BattleState::Flush() {
  if (mReading) return;
  const uint8_t* pending = mPending.data();
  for (std::size_t at = 0; at < mPending.size(); at += BATTLE_STORE_COMP_BUF_SIZE) {
    const auto size = static_cast<uint32_t>(std::min<std::size_t>(mPending.size() - at, BATTLE_STORE_COMP_BUF_SIZE));
    CompressBlock(pending + at, size);
  }
  // Kept for the next state: a fresh buffer of the whole state's size costs a page fault a page.
  mPending.clear();
}

void BattleState::CompressBlock(const uint8_t* bytes, uint32_t size) {
  if (mData.size() - mUsed < kGrowStep) mData.resize(size_t{mUsed} + kGrowStep);
  uint8_t* blob = mData.data() + mUsed + 4;
  uint32_t room = static_cast<uint32_t>(mData.size() - mUsed - 4);
  uint32_t length = ZlibRes::Compress(bytes, blob, size, room, kZlibLevel);
  if (ZlibRes::GetLastResult() != 0)
    KernelFatalErrorF("Failed to compress a battle state block: %d", static_cast<int>(ZlibRes::GetLastResult()));
  KernelWriteLE32(mData.data() + mUsed, length);
  uint32_t padded = static_cast<uint32_t>(RoundUp4(length));
  std::memset(blob + length, 0, padded - length);
  mUsed += 4 + padded;
}

void BattleState::StartReading() {
  Flush();
  mReading = true;
  mReadPos = 0;
  mCompWalk = 0;
  mCompValid = 0;
}

void BattleState::Read(void* bytes, uint32_t size) {
  // Pending writes are flushed before the check, so a store read straight after it was
  // written (without a save in between) is not taken for an empty one.
  if (!mReading) StartReading();
  if (!mFailed && mUsed == 0) Fail("%s", "mData && \"No data in BattleState.\"");
  if (!mFailed) {
    if (!mCompressed) {
      ReadUncompressed(bytes, size);
    } else {
      uint8_t header[4];
      Take(header, 4, size);
      uint32_t stored = KernelReadLE32(header);
      if (!mFailed && stored != size) Fail(kSizeMismatch, static_cast<int>(stored), static_cast<int>(size));
      if (!mFailed) Take(static_cast<uint8_t*>(bytes), size, size);
    }
  }
  if (mFailed && size > 0) std::memset(bytes, 0, size);
}

void BattleState::Take(uint8_t* out, uint32_t size, uint32_t recordSize) {
  while (size > 0) {
    if (mCompWalk == mCompValid) LoadNextBlock(recordSize);
    if (mFailed) return;
    uint32_t n = std::min(size, mCompValid - mCompWalk);
    std::memcpy(out, mCompBuf + mCompWalk, n);
    mCompWalk += n;
    out += n;
    size -= n;
  }
}

void BattleState::LoadNextBlock(uint32_t recordSize) {
  if (mReadPos >= mUsed) return Fail(kPastTheEnd, static_cast<int>(recordSize));
  uint32_t produced = 0, next = 0;
  if (const char* fault = InflateBlock(mData.data(), mUsed, mReadPos, mCompBuf, &produced, &next))
    return Fail("Corrupt battle state at offset %u: %s", mReadPos, fault);
  mReadPos = next;
  mCompWalk = 0;
  mCompValid = produced;
}

void BattleState::ReadUncompressed(void* bytes, uint32_t size) {
  if (mReadPos >= (mUsed & ~3u)) return Fail(kPastTheEnd, static_cast<int>(size));
  uint32_t stored = KernelReadLE32(mData.data() + mReadPos);
  if (stored != size) return Fail(kSizeMismatch, static_cast<int>(stored), static_cast<int>(size));
  if (uint64_t{mReadPos} + 4 + size > mUsed) return Fail(kPastTheEnd, static_cast<int>(size));
  if (size > 0) std::memcpy(bytes, mData.data() + mReadPos + 4, size);
  mReadPos = static_cast<uint32_t>(std::min<uint64_t>(mUsed, mReadPos + 4 + RoundUp4(size)));
}

void BattleState::CopyTo(BattleState& other) {
  if (&other == this) return;
  Flush();
  other.mData.assign(mData.begin(), mData.begin() + mUsed);
  other.mUsed = mUsed;
  other.mVersion = mVersion;
  other.mCompressed = mCompressed;
  other.ResetReading();
}

void BattleState::SetData(const void* bytes, uint32_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  mData.assign(p, p + size);
  mUsed = size;
  ResetReading();
}

std::vector<uint8_t> BattleState::MakeDelta(BattleState& base) {
  Flush();
  base.Flush();
  std::vector<uint8_t> delta(mUsed);
  for (uint32_t i = 0; i < mUsed; ++i) {
    uint8_t from = i < base.mUsed ? base.mData[i] : 0;
    delta[i] = static_cast<uint8_t>(from - mData[i]);
  }
  uint32_t room = mUsed + mUsed / 10 + 26;
  std::vector<uint8_t> blob(room);
  uint32_t length = ZlibRes::Compress(delta.data(), blob.data(), mUsed, room, kZlibLevel);
  if (ZlibRes::GetLastResult() != 0)
    KernelFatalErrorF("Failed to compress a battle state difference: %d", static_cast<int>(ZlibRes::GetLastResult()));
  blob.resize(length);
  return blob;
}

bool BattleState::ApplyDelta(const void* blob, uint32_t blobLength) {
  uint32_t size = ZlibRes::GetUncompressedSize(blob, blobLength);
  if (blobLength < ZlibRes::BLOB_HEADER_SIZE || size > BATTLE_STORE_MAX_DATA ||
      size > ZlibRes::MostInflatedSize(blobLength)) {
    KernelWarning("Corrupt battle state difference: bad size");
    return false;
  }
  std::vector<uint8_t> delta(size);
  uint32_t out = 0;
  if (ZlibRes::Decompress(blob, delta.data(), &out, blobLength, size) != 0 || out != size) {
    KernelWarning("Corrupt battle state difference: does not inflate to its size");
    return false;
  }
  Flush();
  std::vector<uint8_t> data(size);
  for (uint32_t i = 0; i < size; ++i) {
    uint8_t from = i < mUsed ? mData[i] : 0;
    data[i] = static_cast<uint8_t>(from - delta[i]);
  }
  mData = std::move(data);
  mUsed = size;
  ResetReading();
  return true;
}
