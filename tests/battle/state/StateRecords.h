#pragma once
// The records of a battle byte store as the writer made them, and a store made of records:
// for tests that read a written state back record by record or patch it.
#include "battle/state/BattleStateLayout.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/ZlibRes.h"
#include "world/state/BattleState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace battletest {

using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<Bytes>;

// The records of a compressed store, each as written.
inline Records RecordsOf(BattleState& store) {
  BattleState copy;
  store.CopyTo(copy);
  const std::uint8_t* data = copy.GetData();
  Bytes stream;
  for (std::uint32_t pos = 0; pos + 4 <= copy.GetDataSize();) {
    const std::uint32_t length = KernelReadLE32(data + pos);
    Bytes block(ZlibRes::GetUncompressedSize(data + pos + 4, length));
    std::uint32_t out = 0;
    EXPECT_EQ(ZlibRes::Decompress(data + pos + 4, block.data(), &out, length, static_cast<std::uint32_t>(block.size())), 0);
    stream.insert(stream.end(), block.begin(), block.end());
    pos += 4 + ((length + 3) & ~3u);
  }
  Records records;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::uint32_t size = KernelReadLE32(stream.data() + at);
    records.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + size));
    at += 4 + size;
  }
  return records;
}

// An uncompressed store of the records, as a file from elsewhere may carry one.
inline void StoreOf(const Records& records, BattleState& store, std::uint32_t version = BATTLE_STATE_VERSION) {
  Bytes data;
  for (const Bytes& record : records) {
    std::uint8_t size[4];
    KernelWriteLE32(size, static_cast<std::uint32_t>(record.size()));
    data.insert(data.end(), size, size + 4);
    data.insert(data.end(), record.begin(), record.end());
    data.resize((data.size() + 3) & ~std::size_t{3});
  }
  store.SetData(data.data(), static_cast<std::uint32_t>(data.size()));
  store.SetCompressed(false);
  store.SetVersion(version);
}

}  // namespace battletest
