/*
 * Groups record indices by the low byte of their name hash, in one block laid out by a counting
 * sort. Build counts each bucket, turns the counts into start positions, then places the entries
 * in record order. Find scans one bucket's slice and compares names only where the full hash
 * matches. Both take the record array as an argument, so Find needs the records and stride that
 * Build saw.
 */
#include "kernel/containers/KernelHashIndex.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <utility>

namespace {

const char* NameAt(const void* records, std::uint32_t stride, std::uint32_t index) {
  // Widened before multiplying: index 70000 with stride 65536 gives 4587520000, which would wrap
  // in 32 bits.
  return static_cast<const char*>(records) + std::size_t{index} * stride;
}

}  // namespace

CKHashIndex::CKHashIndex() { Clear(); }

CKHashIndex::CKHashIndex(const CKHashIndex& other) { *this = other; }

CKHashIndex& CKHashIndex::operator=(const CKHashIndex& other) {
  if (this == &other) return *this;
  std::memcpy(mBucketCounts, other.mBucketCounts, sizeof mBucketCounts);
  std::memcpy(mBucketStarts, other.mBucketStarts, sizeof mBucketStarts);
  mCount = other.mCount;
  mLists.reset();
  if (other.mLists) {
    mLists = std::make_unique<std::uint32_t[]>(std::size_t{mCount} * 2);
    std::memcpy(mLists.get(), other.mLists.get(), sizeof(std::uint32_t) * mCount * 2);
  }
  return *this;
}

CKHashIndex::CKHashIndex(CKHashIndex&& other) noexcept { *this = std::move(other); }

CKHashIndex& CKHashIndex::operator=(CKHashIndex&& other) noexcept {
  if (this == &other) return *this;
  std::memcpy(mBucketCounts, other.mBucketCounts, sizeof mBucketCounts);
  std::memcpy(mBucketStarts, other.mBucketStarts, sizeof mBucketStarts);
  mCount = other.mCount;
  mLists = std::move(other.mLists);
  // Moving the pointer leaves the source's count and tables behind; clearing them makes it a
  // proper empty index.
  other.Clear();
  return *this;
}

void CKHashIndex::Clear() {
  mLists.reset();
  mCount = 0;
  std::memset(mBucketCounts, 0, sizeof mBucketCounts);
  std::memset(mBucketStarts, 0, sizeof mBucketStarts);
}

void CKHashIndex::Build(const void* records, std::uint32_t stride, std::uint32_t count) {
  // Bit 31 of an entry is the twin flag, so record indices must stay below it.
  if (count >= kTwinBit) KernelFatalError("Too many records for a name index", "KernelHashIndex", __LINE__);
  Clear();
  if (count == 0) return;
  mLists = std::make_unique<std::uint32_t[]>(std::size_t{count} * 2);
  mCount = count;
  std::uint32_t* hashes = mLists.get();
  std::uint32_t* entries = hashes + count;

  for (std::uint32_t i = 0; i < count; ++i) ++mBucketCounts[KernelStringHash(NameAt(records, stride, i)) & 255];
  // Counts of 2, 0 and 3 give starts 0, 2 and 2, and 5 for the bucket after.
  for (std::uint32_t b = 1; b < kBuckets; ++b) mBucketStarts[b] = mBucketStarts[b - 1] + mBucketCounts[b - 1];
  // From here the counts serve as fill positions and grow back to their full values as entries are
  // placed.
  std::memset(mBucketCounts, 0, sizeof mBucketCounts);

  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t h = KernelStringHash(NameAt(records, stride, i));
    std::uint32_t b = h & 255;
    std::uint32_t start = mBucketStarts[b];
    std::uint32_t entry = i;
    // A repeated hash marks the earlier entries as well as the new one, so Find can start from
    // whichever it meets first.
    for (std::uint32_t k = start; k < start + mBucketCounts[b]; ++k) {
      if (hashes[k] == h) {
        entries[k] |= kTwinBit;
        entry |= kTwinBit;
      }
    }
    hashes[start + mBucketCounts[b]] = h;
    entries[start + mBucketCounts[b]] = entry;
    ++mBucketCounts[b];
  }
}

std::int32_t CKHashIndex::Find(const char* name, const void* records, std::uint32_t stride) const {
  if (!name || !mLists) return -1;
  std::uint32_t h = KernelStringHash(name);
  std::uint32_t b = h & 255;
  const std::uint32_t* hashes = mLists.get();
  const std::uint32_t* entries = hashes + mCount;
  std::uint32_t end = mBucketStarts[b] + mBucketCounts[b];
  for (std::uint32_t k = mBucketStarts[b]; k < end; ++k) {
    if (hashes[k] != h) continue;
    std::uint32_t index = entries[k] & ~kTwinBit;
    // Entries lie in record order, so among equal names the lowest index wins.
    if (std::strcmp(NameAt(records, stride, index), name) == 0) return static_cast<std::int32_t>(index);
    // Without a twin no other entry here has this hash, so one failed comparison settles the
    // lookup.
    if (!(entries[k] & kTwinBit)) return -1;
  }
  return -1;
}
