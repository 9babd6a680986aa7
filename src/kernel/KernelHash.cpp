#include "kernel/KernelHash.h"

#include "kernel/KernelReport.h"
#include "kernel/KernelText.h"

#include <array>
#include <cstring>
#include <memory>

uint32_t KernelStringHash(const char* text) {
  uint32_t h = KERNEL_STRING_HASH_SEED;
  for (const char* p = text; *p; ++p) {
    h = h * 101u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  }
  return h;
}

uint32_t KernelStringHashNoCase(const char* text) {
  uint32_t h = KERNEL_STRING_HASH_SEED;
  for (const char* p = text; *p; ++p) {
    auto folded = static_cast<signed char>(KernelFoldCase(static_cast<unsigned char>(*p)));
    h = h * 101u + static_cast<uint32_t>(static_cast<int32_t>(folded));
  }
  return h;
}

namespace {

// Eight tables, so that the keyed CRC takes eight bytes per step: table[0] is the classic
// byte table, table[k] advances a byte that stands k places before the end of the step.
struct KeyedCrcTables {
  uint32_t key = 0;
  uint32_t table[8][256];
};

void BuildKeyedTables(KeyedCrcTables& t, uint32_t key) {
  t.key = key;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ key : crc << 1;
    t.table[0][i] = crc;
  }
  for (int k = 1; k < 8; ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t prev = t.table[k - 1][i];
      t.table[k][i] = (prev << 8) ^ t.table[0][prev >> 24];
    }
  }
}

// Each file family uses one key, and a caller checksums a file in a few pieces; a small
// per-thread cache spares rebuilding the 8 KB of tables on every call.
const KeyedCrcTables& TablesForKey(uint32_t key) {
  constexpr int kSlots = 4;
  thread_local std::unique_ptr<KeyedCrcTables> slots[kSlots];
  thread_local int nextSlot = 0;
  for (auto& slot : slots) {
    if (slot && slot->key == key) return *slot;
  }
  auto& slot = slots[nextSlot];
  nextSlot = (nextSlot + 1) % kSlots;
  if (!slot) slot = std::make_unique<KeyedCrcTables>();
  BuildKeyedTables(*slot, key);
  return *slot;
}

constexpr std::array<uint32_t, 256> BuildReflectedTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kReflectedTable = BuildReflectedTable();

}  // namespace

uint32_t KernelCRC32(uint32_t key, const void* data, uint32_t length, bool useStart, uint32_t start) {
  KASSERT(key != 0 && "Zero CRC Key");
  uint32_t crc = useStart ? start : 0;
  if (length == 0) return crc;
  const KeyedCrcTables& t = TablesForKey(key);
  const auto* p = static_cast<const unsigned char*>(data);
  while (length >= 8) {
    uint32_t hi = crc ^ ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    crc = t.table[7][hi >> 24] ^ t.table[6][(hi >> 16) & 0xFF] ^ t.table[5][(hi >> 8) & 0xFF] ^
          t.table[4][hi & 0xFF] ^ t.table[3][p[4]] ^ t.table[2][p[5]] ^ t.table[1][p[6]] ^
          t.table[0][p[7]];
    p += 8;
    length -= 8;
  }
  while (length--) crc = (crc << 8) ^ t.table[0][(crc >> 24) ^ *p++];
  return crc;
}

uint32_t CRC32(const void* data, uint32_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kReflectedTable[(crc ^ p[i]) & 0xFF];
  return ~crc;
}
