#pragma once
// CKHashIndex: finds a record by its 8-bit name in an array of fixed-size records, each of
// which begins with its zero-terminated name. Names fall into 256 buckets by the low byte
// of KernelStringHash; a lookup walks one bucket and compares names exactly.
//
// The index does not own the records: build it again after the table is filled or changed.
// Building costs one allocation; a lookup costs none.

#include <cstdint>
#include <memory>

class CKHashIndex {
 public:
  CKHashIndex();
  CKHashIndex(const CKHashIndex& other);
  CKHashIndex& operator=(const CKHashIndex& other);
  CKHashIndex(CKHashIndex&& other) noexcept;
  CKHashIndex& operator=(CKHashIndex&& other) noexcept;
  ~CKHashIndex() = default;

  // Discards the previous lists and indexes count records lying stride bytes apart.
  void Build(const void* records, std::uint32_t stride, std::uint32_t count);
  // The index of the record named exactly `name`, or -1.
  std::int32_t Find(const char* name, const void* records, std::uint32_t stride) const;
  void Clear();

 private:
  static constexpr std::uint32_t kBuckets = 256;
  static constexpr std::uint32_t kTwinBit = 0x80000000u;  // another record of the bucket has the same hash

  std::uint32_t mBucketCounts[kBuckets];
  std::uint32_t mBucketStarts[kBuckets];
  std::uint32_t mCount = 0;
  // One block: mCount name hashes grouped by bucket, then the mCount matching entries
  // (record index, with kTwinBit).
  std::unique_ptr<std::uint32_t[]> mLists;
};
