/*
 * Converts the configuration text to its stored bytes and back. Both directions send the header
 * through WalkHeader, so the field order is written down once, and the body through Scramble,
 * which undoes itself. The checksum covers the plain text: encoding takes it before scrambling,
 * decoding after unscrambling.
 */
#include "shell/core/PreloadFile.h"

#include "data/ParserFile.h"
#include "kernel/files/KernelEndian.h"

namespace {

struct TPreloadHeader {
  uint32_t magic = 0;
  uint16_t version = 0;
  uint16_t reserved = 0;
  uint32_t length = 0;
  uint32_t checksum = 0;
};

// The header's fields in file order: the writer and the reader both walk this list.
template <class Header, class Field>
constexpr void WalkHeader(Header& header, Field&& field) {
  field(header.magic);
  field(header.version);
  field(header.reserved);
  field(header.length);
  field(header.checksum);
}

// Adds up the field sizes, 4 + 2 + 2 + 4 + 4 = 16, leaving out any padding the struct might have.
constexpr uint32_t HeaderBytes() {
  uint32_t size = 0;
  TPreloadHeader header;
  WalkHeader(header, [&](auto& value) { size += sizeof value; });
  return size;
}
static_assert(HeaderBytes() == PRELOAD_HEADER_SIZE);

// XOR with the same stream restores the text, provided `length` is the same both times, as it
// seeds the stream. For a one-byte text the seed becomes 1 * 214013 + 2531011 = 2745024, whose
// bits 16 to 23 are 41, so 'A' (65) is stored as 'h' (104).
void Scramble(char* text, uint32_t length) {
  uint32_t seed = length;
  for (uint32_t i = 0; i < length; ++i) {
    seed = seed * 214013u + 2531011u;
    text[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ ((seed >> 16) & 0xFFu));
  }
}

}  // namespace

std::string PreloadEncode(const std::string& text) {
  TPreloadHeader header;
  header.magic = PRELOAD_MAGIC;
  header.version = PRELOAD_VERSION;
  header.length = static_cast<uint32_t>(text.size());
  header.checksum = ParserFileCRC(text.data(), header.length);
  std::string bytes(PRELOAD_HEADER_SIZE, '\0');
  auto* at = reinterpret_cast<uint8_t*>(bytes.data());
  WalkHeader(header, [&](auto value) {
    if constexpr (sizeof value == 4) {
      KernelWriteLE32(at, value);
    } else {
      KernelWriteLE16(at, value);
    }
    at += sizeof value;
  });
  std::string body = text;
  Scramble(body.data(), header.length);
  return bytes + body;
}

// `text` must not be the string passed as `bytes`: it is cleared first, and filled only when every
// check has passed.
bool PreloadDecode(const std::string& bytes, std::string& text) {
  text.clear();
  if (bytes.size() < PRELOAD_HEADER_SIZE) return false;
  TPreloadHeader header;
  const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
  WalkHeader(header, [&](auto& value) {
    if constexpr (sizeof value == 4) {
      value = KernelReadLE32(at);
    } else {
      value = KernelReadLE16(at);
    }
    at += sizeof value;
  });
  // The subtraction cannot wrap, as shorter input has already returned.
  if (header.magic != PRELOAD_MAGIC || header.version != PRELOAD_VERSION || header.length > PRELOAD_MAX_TEXT ||
      bytes.size() - PRELOAD_HEADER_SIZE != header.length) {
    return false;
  }
  std::string body = bytes.substr(PRELOAD_HEADER_SIZE);
  Scramble(body.data(), header.length);
  if (ParserFileCRC(body.data(), header.length) != header.checksum) return false;
  text = std::move(body);
  return true;
}
