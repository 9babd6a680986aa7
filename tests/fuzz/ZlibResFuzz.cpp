// Compressed blobs as saves, turn files, downloads and packages carry them: the size field is
// read first and the blob is inflated into room of that size, as every reader does; the bytes
// are also packed and unpacked again, which must give them back.
#include "FuzzSupport.h"

#include "kernel/files/ZlibRes.h"

#include <cstring>
#include <vector>

namespace {

// Larger claims are refused by every reader before it allocates (the largest cap is 256 MiB).
constexpr uint32_t kLargestInflate = 1u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const uint32_t length = static_cast<uint32_t>(size);
  const uint32_t claimed = ZlibRes::GetUncompressedSize(data, length);
  const bool whole = ZlibRes::TestCompressedData(data, length);

  if (claimed <= kLargestInflate) {
    std::vector<uint8_t> out(claimed);
    uint32_t produced = 0;
    int result = ZlibRes::Decompress(data, out.data(), &produced, length, claimed);
    if (produced > claimed) fuzzsupport::Fault("inflated past the room it was given");
    if (result == 0 && !whole) fuzzsupport::Fault("a blob that inflates is not whole");
  }

  std::vector<uint8_t> packed(ZlibRes::CompressBound(size));
  uint32_t packedLength = ZlibRes::Compress(data, packed.data(), length, static_cast<uint32_t>(packed.size()), 6);
  if (ZlibRes::GetLastResult() != 0) fuzzsupport::Fault("compress failed within its bound");
  if (!ZlibRes::TestCompressedData(packed.data(), packedLength)) fuzzsupport::Fault("a packed blob is not whole");
  std::vector<uint8_t> back(size);
  uint32_t produced = 0;
  if (ZlibRes::Decompress(packed.data(), back.data(), &produced, packedLength, length) != 0 || produced != size ||
      (size && std::memcmp(back.data(), data, size) != 0))
    fuzzsupport::Fault("packing and unpacking changed the bytes");
  return 0;
}
