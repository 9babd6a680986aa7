// The name hash and the keyed CRC over 1 MiB of bytes; the CRC aims at 1 GB/s on one core.
#include "kernel/KernelHash.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1u << 20;

std::vector<char> MakeBuffer(bool textOnly) {
  std::vector<char> buffer(kBufferSize + 1);
  uint32_t x = 1;
  for (size_t i = 0; i < kBufferSize; ++i) {
    x = x * 214013u + 2531011u;
    char c = static_cast<char>(x >> 16);
    buffer[i] = textOnly ? static_cast<char>('A' + (x >> 16) % 26) : c;
  }
  buffer[kBufferSize] = '\0';
  return buffer;
}

void BM_KernelStringHash(benchmark::State& state) {
  std::vector<char> text = MakeBuffer(true);
  for (auto _ : state) benchmark::DoNotOptimize(KernelStringHash(text.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_KernelStringHash);

void BM_KernelCRC32(benchmark::State& state) {
  std::vector<char> data = MakeBuffer(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(KernelCRC32(CRC_KEY_PARSER_FILE, data.data(), kBufferSize));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_KernelCRC32);

void BM_CRC32(benchmark::State& state) {
  std::vector<char> data = MakeBuffer(false);
  for (auto _ : state) benchmark::DoNotOptimize(CRC32(data.data(), kBufferSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_CRC32);

}  // namespace
