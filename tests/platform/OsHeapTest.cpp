// The heap a start sets up: a reserve that serves large blocks without growing the heap, backed
// by large pages where the system has them, and kept when the blocks are freed.
#include "platform/os/OsHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The flags line of the mapping that holds `address`, from /proc/self/smaps; empty when none.
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = at >= from && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line + " ";
    }
  }
  return "";
}

TEST(OsHeapTest, TheReserveServesLargeBlocksOnLargePagesAndOutlivesThem) {
#ifdef SALIENT_SANITIZE
  GTEST_SKIP() << "the sanitizers' allocator keeps no heap to reserve";
#endif
  OsKeepFreedMemory();
  const void* end = sbrk(0);
  // Below the largest block the heap serves, and a few times any page size.
  constexpr std::size_t kBlock = 48 << 20;
  void* volatile block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(sbrk(0), end) << "the block came from the reserve, not from a heap grown for it";
  if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
    const void* middle = static_cast<char*>(block) + kBlock / 2;
    EXPECT_NE(MappingFlags(middle).find(" hg "), std::string::npos) << MappingFlags(middle);
  }
  std::free(block);
  EXPECT_EQ(sbrk(0), end) << "the freed block stayed in the heap for the next one";
}

}  // namespace
