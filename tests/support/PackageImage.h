/*
 * Builds a package as a string of eight little-endian header words followed by the entries.
 * PackageBlob() compresses contents, and PackageImage() puts the resulting blobs behind their
 * names.
 */
#pragma once
// Content package images built in memory for tests: entries as (name, blob) pairs, blobs
// compressed as the packer does.
#include "data/CampPackageManager.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/ZlibRes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline void PutU32(std::string& out, uint32_t v) {
  uint8_t bytes[4];
  KernelWriteLE32(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

inline std::string PackageBlob(const std::string& bytes) {
  // Sized for the worst case; the copy below keeps the n bytes really written.
  std::vector<uint8_t> blob(ZlibRes::CompressBound(bytes.size()));
  uint32_t n = ZlibRes::Compress(bytes.data(), blob.data(), uint32_t(bytes.size()), uint32_t(blob.size()), 9);
  return std::string(reinterpret_cast<char*>(blob.data()), n);
}

inline std::string PackageImage(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string block;
  for (const auto& [name, blob] : entries) {
    // Lengths precede their data: name "AB" with a 5-byte blob takes 4 + 2 + 4 + 5 = 15 bytes.
    PutU32(block, uint32_t(name.size()));
    block += name;
    PutU32(block, uint32_t(blob.size()));
    block += blob;
  }
  std::string image;
  for (uint32_t w : {RK_CONTENT_MAGIC, 0u, 0u, uint32_t(block.size()), uint32_t(entries.size()), 0u, 0u, 0u}) {
    PutU32(image, w);
  }
  return image + block;
}

}  // namespace testsupport
