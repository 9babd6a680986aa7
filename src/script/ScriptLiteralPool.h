#pragma once
// The string literals of one compiled script, each distinct text stored once. A literal is found
// again through a checksum byte of its source text, in one of 8 buckets. Once the compile has
// succeeded the pool registers every text with the script-string table; scripts then see each
// literal as that handle.

#include <cstdint>
#include <vector>

inline constexpr int SCRIPT_LITERAL_BUCKETS = 8;

class CScriptLiteralPool {
 public:
  CScriptLiteralPool() = default;
  ~CScriptLiteralPool();
  CScriptLiteralPool(const CScriptLiteralPool&) = delete;
  CScriptLiteralPool& operator=(const CScriptLiteralPool&) = delete;

  // Adds the source text between a literal's quotes (each backslash-n pair becomes a line
  // feed) and returns its reference: bucket << 28 + entry index within the bucket.
  int32_t Add(const char* source, uint32_t length);
  // The text of a reference.
  const char* Text(int32_t reference) const;

  // After the compile: one script-string handle per entry; released with the pool.
  void RegisterHandles();
  uint32_t Handle(int32_t reference) const;

  static uint8_t Checksum(const char* source, uint32_t length);

 private:
  std::vector<char> mBlock;
  std::vector<uint32_t> mBuckets[SCRIPT_LITERAL_BUCKETS];  // checksum << 24 + offset
  std::vector<uint32_t> mHandles[SCRIPT_LITERAL_BUCKETS];
};
