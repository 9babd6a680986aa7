#include "kernel/hash/KernelHash.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <bit>
#include <cstring>
#include <memory>

#include <zlib.h>

uint32_t KernelStringHash(const char* text) {
  uint32_t h = KERNEL_STRING_HASH_SEED;
  for (const char* p = text; *p; ++p) h = KernelStringHashStep(h, static_cast<unsigned char>(*p));
  return h;
}

uint32_t KernelStringHashNoCase(const char* text) {
  uint32_t h = KERNEL_STRING_HASH_SEED;
  for (const char* p = text; *p; ++p) h = KernelStringHashStep(h, KernelFoldCase(static_cast<unsigned char>(*p)));
  return h;
}

namespace {

// Eight tables per key, so that the keyed CRC takes eight bytes per step: table[0] is the
// classic byte table, table[k] advances a byte that stands k places before the end of the step.
// `power[k]` is x^(8 * 2^k) mod the key's polynomial: multiplying a CRC by it is what running
// 2^k zero bytes through the register does, which is how lanes are joined (see KernelCRC32).
struct KeyedCrcTables {
  uint32_t key = 0;
  uint32_t table[8][256];
  uint32_t power[32];
};

// a * b mod (x^32 + key), most significant bit the highest power, as the register holds it.
uint32_t MultiplyModKey(uint32_t a, uint32_t b, uint32_t key) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product & 0x80000000u) ? (product << 1) ^ key : product << 1;
    if (b & (1u << bit)) product ^= a;
  }
  return product;
}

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
  t.power[0] = 0x100u;  // x^8: one zero byte
  for (int k = 1; k < 32; ++k) t.power[k] = MultiplyModKey(t.power[k - 1], t.power[k - 1], key);
}

// The CRC as it stands after `bytes` more zero bytes.
uint32_t ShiftByZeros(const KeyedCrcTables& t, uint32_t crc, uint32_t bytes) {
  for (int k = 0; bytes; ++k, bytes >>= 1) {
    if (bytes & 1u) crc = MultiplyModKey(crc, t.power[k], t.key);
  }
  return crc;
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

inline uint32_t LoadBigEndian32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// One eight-byte step: the register meets the first four bytes; the last four index their
// tables straight from memory, which keeps the step's arithmetic short.
inline uint32_t Step8(const KeyedCrcTables& t, uint32_t crc, const unsigned char* p) {
  uint32_t hi = crc ^ LoadBigEndian32(p);
  return t.table[7][hi >> 24] ^ t.table[6][(hi >> 16) & 0xFF] ^ t.table[5][(hi >> 8) & 0xFF] ^
         t.table[4][hi & 0xFF] ^ t.table[3][p[4]] ^ t.table[2][p[5]] ^ t.table[1][p[6]] ^ t.table[0][p[7]];
}

// Below this a block runs as one lane: joining lanes costs a few hundred steps.
constexpr uint32_t kLaneMinimum = 3 * 1024;

}  // namespace

uint32_t KernelCRC32(uint32_t key, const void* data, uint32_t length, bool useStart, uint32_t start) {
  KASSERT(key != 0 && "Zero CRC Key");
  uint32_t crc = useStart ? start : 0;
  if (length == 0) return crc;
  const KeyedCrcTables& t = TablesForKey(key);
  const auto* p = static_cast<const unsigned char*>(data);
  // A long block runs as three lanes side by side, so that the table reads of one step do not
  // wait on the step before. The CRC has no final inversion, so it is linear: the CRC of A then
  // B is the CRC of A moved on by |B| zero bytes, xor the CRC of B from 0.
  if (length >= kLaneMinimum) {
    const uint32_t lane = (length / 3) & ~7u;
    const unsigned char* p1 = p + lane;
    const unsigned char* p2 = p1 + lane;
    uint32_t c0 = crc, c1 = 0, c2 = 0;
    for (uint32_t i = 0; i < lane; i += 8) {
      c0 = Step8(t, c0, p + i);
      c1 = Step8(t, c1, p1 + i);
      c2 = Step8(t, c2, p2 + i);
    }
    crc = ShiftByZeros(t, ShiftByZeros(t, c0, lane) ^ c1, lane) ^ c2;
    p += 3 * lane;
    length -= 3 * lane;
  }
  while (length >= 8) {
    crc = Step8(t, crc, p);
    p += 8;
    length -= 8;
  }
  while (length--) crc = (crc << 8) ^ t.table[0][(crc >> 24) ^ *p++];
  return crc;
}

uint32_t KernelCRC32Zeros(uint32_t key, uint32_t crc, uint32_t zeros) {
  KASSERT(key != 0 && "Zero CRC Key");
  return ShiftByZeros(TablesForKey(key), crc, zeros);
}

// zlib's: the same values, and a faster loop than a table of our own.
uint32_t CRC32(const void* data, uint32_t length) {
  return static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(data), length));
}
