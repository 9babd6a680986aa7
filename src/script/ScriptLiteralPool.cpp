/*
 * Turns the source of literals into stored text and 32-bit references, and later those references
 * into script-string handles. Add appends zero-terminated texts to one block and files a packed
 * word for each in a bucket; Text and Handle take a reference apart again. RegisterHandles has to
 * run after the last Add and before the first Handle.
 */
#include "script/ScriptLiteralPool.h"

#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptError.h"
#include "script/ScriptStrings.h"

#include <cstring>
#include <string>

CScriptLiteralPool::~CScriptLiteralPool() {
  for (const std::vector<uint32_t>& handles : mHandles) {
    for (uint32_t h : handles) ScriptStringRelease(h);
  }
}

// Sums the raw source, not the converted text, and keeps the low byte. A character is shifted by
// its position modulo 4, so order counts: "ab" gives 97 + (98 << 1) = 293, kept as 37.
uint8_t CScriptLiteralPool::Checksum(const char* source, uint32_t length) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (source[i] == '\\' && i + 1 < length && source[i + 1] == 'n') {
      sum += 17231;
      ++i;
    } else {
      sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(source[i])) << (i & 3));
    }
  }
  return static_cast<uint8_t>(sum);
}

int32_t CScriptLiteralPool::Add(const char* source, uint32_t length) {
  std::string text;
  text.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    if (source[i] == '\\' && i + 1 < length && source[i + 1] == 'n') {
      text += '\n';
      ++i;
    } else {
      text += source[i];
    }
  }
  uint8_t checksum = Checksum(source, length);
  int bucket = checksum & (SCRIPT_LITERAL_BUCKETS - 1);
  std::vector<uint32_t>& entries = mBuckets[bucket];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if ((entries[i] >> 24) == checksum && text == &mBlock[entries[i] & 0xFFFFFF]) {
      return static_cast<int32_t>((bucket << 28) + i);
    }
  }
  // Offsets have to fit in the low 24 bits of an entry, or they would spill into its checksum
  // byte.
  if (mBlock.size() + text.size() + 1 > 0xFFFFFF) {
    ReportScriptError("Too much literal text in the script (max is %d chars)", 0xFFFFFF);
  }
  uint32_t offset = static_cast<uint32_t>(mBlock.size());
  mBlock.insert(mBlock.end(), text.begin(), text.end());
  mBlock.push_back(0);
  entries.push_back((static_cast<uint32_t>(checksum) << 24) + offset);
  // Checksum 37 falls in bucket 5, whose second entry has the reference 0x50000001.
  return static_cast<int32_t>((bucket << 28) + (entries.size() - 1));
}

const char* CScriptLiteralPool::Text(int32_t reference) const {
  uint32_t bucket = static_cast<uint32_t>(reference) >> 28;
  uint32_t entry = static_cast<uint32_t>(reference) & 0x0FFFFFFF;
  KASSERT(bucket < SCRIPT_LITERAL_BUCKETS && entry < mBuckets[bucket].size());
  // Points into mBlock, so an Add that makes the block grow invalidates it.
  return &mBlock[mBuckets[bucket][entry] & 0xFFFFFF];
}

void CScriptLiteralPool::RegisterHandles() {
  for (int b = 0; b < SCRIPT_LITERAL_BUCKETS; ++b) {
    for (uint32_t e : mBuckets[b]) {
      // Pushed in entry order, so one reference indexes both mBuckets and mHandles.
      mHandles[b].push_back(ScriptStringRegisterFixed(&mBlock[e & 0xFFFFFF]));
    }
  }
}

uint32_t CScriptLiteralPool::Handle(int32_t reference) const {
  uint32_t bucket = static_cast<uint32_t>(reference) >> 28;
  uint32_t entry = static_cast<uint32_t>(reference) & 0x0FFFFFFF;
  KASSERT(bucket < SCRIPT_LITERAL_BUCKETS && entry < mHandles[bucket].size());
  return mHandles[bucket][entry];
}
