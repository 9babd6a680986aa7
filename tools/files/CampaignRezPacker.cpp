/*
 * Packs a campaign folder into one archive: a header, a table of scrambled entries, then the
 * compressed files in table order. Gather walks the folder and holds every compressed file in
 * memory, so the table can be filled with known sizes before the data is appended. The first
 * failure stops the work with a message in error, and nothing is written until the whole archive
 * has been built.
 */
#include "tools/files/CampaignRezPacker.h"

#include "data/CampaignRez.h"
#include "data/FileBytes.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/ZlibRes.h"
#include "platform/os/OsAtomicFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TPacked {
  std::string name;
  std::vector<char> blob;
  uint32_t size;
};

bool Gather(const std::string& root, const std::string& sub, std::vector<TPacked>& files, std::string& error) {
  std::string folder = sub.empty() ? root : root + "/" + sub;
  auto listing = FindFilesInDir((folder + "/*.*").c_str(), false);
  for (const KernelFindData& found : *listing) {
    // Links are not followed, as one that points back up the tree would make the recursion
    // endless.
    if (found.attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT) continue;
    std::string rel = sub.empty() ? found.fileName : sub + "/" + found.fileName;
    if (found.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) {
      if (!Gather(root, rel, files, error)) return false;
      continue;
    }
    // An archive from an earlier run may lie in the folder being packed; it must not be packed
    // into the new one.
    if (sub.empty() && KernelStricmp(found.fileName, CAMPAIGN_REZ_FILE_NAME) == 0) continue;
    if (rel.size() >= CAMPAIGN_REZ_NAME_SIZE) {
      error = "name too long for the archive: " + rel;
      return false;
    }
    std::vector<char> bytes;
    if (!ReadWholeFile((root + "/" + rel).c_str(), bytes) || bytes.size() > CAMPAIGN_REZ_MAX_FILE) {
      error = "cannot read " + rel;
      return false;
    }
    // The blob starts at the largest size compression can need and is cut to the actual length
    // afterwards.
    TPacked packed{rel, std::vector<char>(ZlibRes::CompressBound(bytes.size())), uint32_t(bytes.size())};
    uint32_t n = ZlibRes::Compress(bytes.data(), packed.blob.data(), packed.size, uint32_t(packed.blob.size()), 9);
    if (ZlibRes::GetLastResult() != 0) {
      error = "cannot compress " + rel;
      return false;
    }
    packed.blob.resize(n);
    files.push_back(std::move(packed));
  }
  return true;
}

}  // namespace

bool PackCampaignFolder(const char* folder, const char* archivePath, std::string& error) {
  std::vector<TPacked> files;
  if (!Gather(folder, "", files, error)) return false;

  std::vector<uint8_t> out(CAMPAIGN_REZ_HEADER_SIZE + files.size() * CAMPAIGN_REZ_ENTRY_SIZE);
  // Offsets count from the start of the file data, not of the archive: blobs of 100 and 50 bytes
  // get 0 and 100. A sum that wraps past 32 bits is caught by the size check below.
  uint32_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    TCampaignRezEntry entry = {};
    std::memcpy(entry.mName, files[i].name.c_str(), files[i].name.size());
    entry.mOffset = offset;
    entry.mStoredSize = uint32_t(files[i].blob.size());
    entry.mUncompressedSize = files[i].size;
    offset += entry.mStoredSize;
    uint8_t bytes[CAMPAIGN_REZ_ENTRY_SIZE];
    CampaignRezWriteEntry(entry, bytes);
    CampaignRezScrambleEntry(bytes);
    std::memcpy(out.data() + CAMPAIGN_REZ_HEADER_SIZE + i * CAMPAIGN_REZ_ENTRY_SIZE, bytes, sizeof bytes);
  }
  for (const TPacked& f : files) out.insert(out.end(), f.blob.begin(), f.blob.end());
  if (out.size() > UINT32_MAX) {
    error = "the archive would exceed 4 GiB";
    return false;
  }
  // The header goes in last, because the total size is known only once the data has been appended.
  KernelWriteLE32(out.data(), CAMPAIGN_REZ_MAGIC);
  KernelWriteLE32(out.data() + CAMPAIGN_REZ_COUNT_OFFSET, uint32_t(files.size()));
  KernelWriteLE32(out.data() + CAMPAIGN_REZ_SIZE_OFFSET, uint32_t(out.size()));

  // Written whole or not at all: a packer stopped halfway never leaves a cut archive.
  COsAtomicFile file(KernelResolvePath(archivePath).c_str());
  if (file.Write(out.data(), out.size()) && file.Commit()) return true;
  error = std::string("cannot write ") + archivePath;
  return false;
}
