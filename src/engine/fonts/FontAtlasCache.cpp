/*
 * Collects a text key from the faces it is given and uses it to decide whether an atlas on disk
 * can replace a fresh build. Every AddFace call has to come before Load or Store, because both use
 * the key as it stands at that moment, and adding the same faces in another order gives a
 * different key. Load accepts the file only after its size, checksum, magic, key and atlas length
 * all agree, then hands the atlas bytes to Restore. One unreadable face sets a flag that nothing
 * clears, and from then on both Load and Store return false.
 */
#include "engine/fonts/FontAtlasCache.h"

#include "data/FileBytes.h"
#include "data/UserFile.h"
#include "engine/fonts/FontAtlas.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/os/OsFolders.h"
#include "platform/os/OsMappedFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr char kMagic[] = "SALIENT FONT ATLAS\n";
constexpr size_t kMagicLength = sizeof kMagic - 1;
// A cache file larger than this is not one: the largest atlas and a long key.
constexpr size_t kMostBytes = static_cast<size_t>(FONT_ATLAS_MAX_SIDE) * FONT_ATLAS_MAX_SIDE + (8u << 20);

void Put32(std::string& out, uint32_t value) {
  uint8_t bytes[4];
  KernelWriteLE32(bytes, value);
  out.append(reinterpret_cast<const char*>(bytes), 4);
}

uint32_t Checksum(const char* data, size_t length) { return CRC32(data, static_cast<uint32_t>(length)); }

}  // namespace

std::string CFontAtlasCache::DefaultPath() { return OsCacheFolder() + "/font-atlas.bin"; }

void CFontAtlasCache::AddFace(const char* path, int32_t height) {
  // The renderer line goes in with the first face, so an empty key means that no face was added.
  if (mKey.empty()) mKey = "FreeType " + CFontAtlas::RendererVersion() + "\n";
  if (!path) {
    mUnreadable = true;
    return;
  }
  // A face used at several heights is read and summed once.
  auto known = std::find_if(mSums.begin(), mSums.end(), [&](const auto& sum) { return sum.first == path; });
  if (known == mSums.end()) {
    std::vector<char> bytes;
    if (!ReadWholeFile(path, bytes)) {
      mUnreadable = true;
      return;
    }
    char sum[64];
    std::snprintf(sum, sizeof sum, "%zu %08X", bytes.size(), Checksum(bytes.data(), bytes.size()));
    known = mSums.emplace(mSums.end(), path, sum);
  }
  // A 63-character path, an 11-character height, a 29-character sum, two spaces and the newline
  // come to 106 characters, which fits.
  char line[FONT_PATH_SIZE + 80];
  std::snprintf(line, sizeof line, "%s %d %s\n", path, height, known->second.c_str());
  mKey += line;
}

bool CFontAtlasCache::Load(CFontAtlas& atlas) const {
  if (mPath.empty() || mUnreadable || mKey.empty()) return false;
  // Read in place: the atlas goes to the device from the file's own bytes.
  const OsMappedFile file(mPath.c_str(), kMostBytes);
  // The 12 bytes are the two lengths and the checksum, so the subtractions below cannot wrap below
  // zero.
  if (!file.IsOpen() || file.Size() < kMagicLength + 12) return false;
  const uint8_t* bytes = file.Bytes();
  const char* text = reinterpret_cast<const char*>(bytes);
  const size_t end = file.Size() - 4;
  if (Checksum(text, end) != KernelReadLE32(bytes + end)) return false;
  if (std::string(text, kMagicLength) != kMagic) return false;
  size_t at = kMagicLength;
  const uint32_t keyLength = KernelReadLE32(bytes + at);
  at += 4;
  // The 4 added to the key length keeps room for the atlas length, which is read next.
  if (keyLength != mKey.size() || end - at < keyLength + 4 || mKey.compare(0, keyLength, text + at, keyLength) != 0) {
    return false;
  }
  at += keyLength;
  const uint32_t atlasLength = KernelReadLE32(bytes + at);
  at += 4;
  if (atlasLength != end - at) return false;
  // Restore reads straight from the mapping, which lasts until this function returns.
  return atlas.Restore(bytes + at, atlasLength);
}

bool CFontAtlasCache::Store(const CFontAtlas& atlas) const {
  if (mPath.empty() || mUnreadable || mKey.empty()) return false;
  const std::vector<uint8_t> saved = atlas.Save();
  if (saved.empty()) return false;
  std::string out(kMagic, kMagicLength);
  Put32(out, static_cast<uint32_t>(mKey.size()));
  out += mKey;
  Put32(out, static_cast<uint32_t>(saved.size()));
  out.append(reinterpret_cast<const char*>(saved.data()), saved.size());
  Put32(out, Checksum(out.data(), out.size()));
  // A folder that cannot be made is not reported here; the write below then fails and is logged.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(mPath).parent_path(), ignored);
  if (WriteWholeUserFile(mPath.c_str(), out.data(), out.size())) return true;
  KernelDebugPrint("Could not keep the font atlas in %s", mPath.c_str());
  return false;
}
