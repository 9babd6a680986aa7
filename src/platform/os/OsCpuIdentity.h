#pragma once
// The processor's identification, read with CPUID where the processor has it (x86); other
// processors report zeros and empty names.
#include <cstdint>
#include <string>
#include <vector>

// Runs CPUID for a leaf into eax, ebx, ecx, edx; false (and zeros) where there is no CPUID or
// the leaf is beyond the highest the processor offers.
bool OsReadCpuId(uint32_t leaf, uint32_t out[4]);

struct TOsCpuIdentity {
  std::string vendor;  // "GenuineIntel", "AuthenticAMD" ...
  int stepping = 0;
  int model = 0;
  int family = 0;
  int processorType = 0;
  int extendedModel = 0;
  int extendedFamily = 0;
  int brandIndex = 0;
  int cacheLineSize = 0;  // CLFLUSH line size in bytes
  int apicId = 0;
  std::string brand;      // "Intel(R) Core(TM) ..." without leading blanks
  int cacheSizeKb = 0;    // the second-level cache
};

TOsCpuIdentity OsGetCpuIdentity();
// The identification as the log shows it, one line each, in a fixed order.
std::vector<std::string> OsCpuIdentityLines(const TOsCpuIdentity& cpu);
