/*
 * Reads the processor's vendor, version fields, brand and cache size through CPUID and formats
 * them as text lines. OsGetCpuIdentity asks for the highest extended leaf before it uses the
 * extended ones, and a leaf that is not offered leaves its fields at their defaults.
 */
#include "platform/os/OsCpuIdentity.h"

#include <cstdio>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool OsReadCpuId(uint32_t leaf, uint32_t out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned int a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(leaf, &a, &b, &c, &d) == 0) return false;
  out[0] = a, out[1] = b, out[2] = c, out[3] = d;
  return true;
#else
  (void)leaf;
  return false;
#endif
}

TOsCpuIdentity OsGetCpuIdentity() {
  TOsCpuIdentity cpu;
  uint32_t r[4];
  if (!OsReadCpuId(0, r)) return cpu;
  // The twelve vendor letters come in the order ebx, edx, ecx, hence r[1], r[3], r[2]; the
  // thirteenth byte ends the string.
  char vendor[13] = {};
  std::memcpy(vendor, &r[1], 4);
  std::memcpy(vendor + 4, &r[3], 4);
  std::memcpy(vendor + 8, &r[2], 4);
  cpu.vendor = vendor;
  if (OsReadCpuId(1, r)) {
    // The fields are kept raw, with the extended parts not added in: eax 0x000906EA gives stepping
    // 10, model 14, family 6 and extended model 9.
    cpu.stepping = static_cast<int>(r[0] & 0xF);
    cpu.model = static_cast<int>((r[0] >> 4) & 0xF);
    cpu.family = static_cast<int>((r[0] >> 8) & 0xF);
    cpu.processorType = static_cast<int>((r[0] >> 12) & 0x3);
    cpu.extendedModel = static_cast<int>((r[0] >> 16) & 0xF);
    cpu.extendedFamily = static_cast<int>((r[0] >> 20) & 0xFF);
    cpu.brandIndex = static_cast<int>(r[1] & 0xFF);
    // CPUID counts the line in units of 8 bytes, so 8 means 64.
    cpu.cacheLineSize = static_cast<int>(((r[1] >> 8) & 0xFF) * 8);
    cpu.apicId = static_cast<int>((r[1] >> 24) & 0xFF);
  }
  uint32_t highest[4];
  if (OsReadCpuId(0x80000000u, highest)) {
    if (highest[0] >= 0x80000004u) {
      // Three leaves of 16 bytes each fill 48, and the last byte stays zero to end the string.
      char brand[49] = {};
      for (uint32_t i = 0; i < 3; ++i) {
        OsReadCpuId(0x80000002u + i, r);
        std::memcpy(brand + i * 16, r, 16);
      }
      const char* start = brand;
      while (*start == ' ') ++start;
      cpu.brand = start;
    }
    // The upper half of ecx is the size in KB: 0x01006040 gives 256.
    if (highest[0] >= 0x80000006u && OsReadCpuId(0x80000006u, r)) cpu.cacheSizeKb = static_cast<int>(r[2] >> 16);
  }
  return cpu;
}

std::vector<std::string> OsCpuIdentityLines(const TOsCpuIdentity& cpu) {
  std::vector<std::string> lines;
  char line[160];
  // Takes one value per format, whose type must match the format's specifier; longer text is cut
  // to fit the buffer.
  auto add = [&](const char* format, auto value) {
    std::snprintf(line, sizeof line, format, value);
    lines.push_back(line);
  };
  add("CPU String: %s", cpu.vendor.c_str());
  add("Stepping ID = %d", cpu.stepping);
  add("Model = %d", cpu.model);
  add("Family = %d", cpu.family);
  add("Processor Type = %d", cpu.processorType);
  add("Extended model = %d", cpu.extendedModel);
  add("Extended family = %d", cpu.extendedFamily);
  add("Brand Index = %d", cpu.brandIndex);
  add("CLFLUSH cache line size = %d", cpu.cacheLineSize);
  add("APIC Physical ID = %d", cpu.apicId);
  add("CPU Brand String: %s", cpu.brand.c_str());
  add("Cache Size = %dK", cpu.cacheSizeKb);
  return lines;
}
