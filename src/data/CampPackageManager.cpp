/*
 * Packs a folder tree into one compressed image and turns such an image back into files, either
 * directly or in two steps, stage and then place. GatherFolder walks the tree and feeds AddFile
 * when packing, or CopyFile when a new campaign folder is filled. Both unpack routes go through
 * ForEachEntry, which checks the entry headers in a first pass and hands out the blobs in a
 * second. Failures collect as bits in mStatus, which also ends the unpack loops. PlaceStagedFiles
 * relies on the folder strings and the list of temporary files that StagePackage left.
 */
#include "data/CampPackageManager.h"

#include "data/FileBytes.h"
#include "data/PackageProgress.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/files/KernelUserFolder.h"
#include "kernel/files/ZlibRes.h"
#include "platform/os/OsAtomicFile.h"

#include <zlib.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The buffer grows first and the value then fills its last four bytes, so the pointer is taken
// after any reallocation. The value 259 is appended as 03 01 00 00.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  KernelWriteLE32(out.data() + out.size() - 4, value);
}

bool IsLink(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the path itself, not at what it points to. A missing path gives false.
  return fs::is_symlink(fs::symlink_status(path, ec));
}

bool StartsWithNoCase(const char* text, const std::string& prefix) {
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The terminator is tested before the characters, so a text shorter than the prefix ends in
    // false without a read past its end. An empty prefix matches every text.
    if (!text[i] || KernelFoldCase(static_cast<unsigned char>(text[i])) !=
                        KernelFoldCase(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Makes every folder of `relativeFolder` under `base`, refusing to pass through a link or
// anything that is not a folder. Returns the resolved folder, or "" on failure.
std::string MakeFolders(const std::string& base, const std::string& relativeFolder, std::vector<std::string>& made) {
  std::string path = KernelResolvePath(base.c_str());
  size_t start = 0;
  // An empty relativeFolder skips the loop and returns the resolved base without looking at it.
  // Otherwise one component is settled at a time: for "A/B", A is checked or made before A/B is
  // looked at.
  while (start < relativeFolder.size()) {
    size_t slash = relativeFolder.find('/', start);
    if (slash == std::string::npos) slash = relativeFolder.size();
    path = KernelResolvePath((path + "/" + relativeFolder.substr(start, slash - start)).c_str());
    std::error_code ec;
    fs::file_status st = fs::symlink_status(path, ec);
    // The link test comes before the existence test, so a link whose target is missing is refused
    // too.
    if (fs::is_symlink(st)) return "";
    if (!fs::exists(st)) {
      if (!KernelCreateFolder(path.c_str())) return "";
      // Only folders made here are recorded, parents before children. RemoveMadeFolders walks the
      // list backwards and leaves older folders alone.
      made.push_back(path);
    }
    // The status is read afresh because the folder may have been made just now. A plain file in
    // the way is refused here.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return "";
    start = slash + 1;
  }
  return path;
}

}  // namespace

bool IsSafePackageName(const std::string& name) {
  if (name.empty() || name.size() > RK_CONTENT_MAX_NAME || name[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    // "A/B" gives the parts "A" and "B". "A//B" and "A/" each give an empty part and are refused.
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part) {
      // The unsigned type lets bytes from 0x80 up pass. A zero byte is refused, so the name means
      // the same as a C string. Backslashes are not tested, since CheckEntries has PackageName
      // turn them into "/" first.
      if (c < 0x20 || c == 0x7F || c == ':') return false;
    }
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

bool IsSafeFolderName(const char* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  if (std::strlen(name) > 64) return false;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    // The ranges are spelled out, so the locale has no say. A slash fails the test, which keeps
    // the name to a single folder.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == ' ' || c == '-';
    if (!ok) return false;
  }
  return true;
}

uint32_t CCampPackageManager::ValidateHeader(const void* image, uint64_t length) {
  if (!image || length < RK_CONTENT_HEADER_SIZE) return 1;
  const auto* h = static_cast<const uint8_t*>(image);
  uint32_t result = 0;
  if (KernelReadLE32(h) != RK_CONTENT_MAGIC) result |= 2;
  // The sum is done in 64 bits, so two large size fields cannot wrap round to the right length.
  // With a second size of 0 and an entry block of 100 bytes, the image must be 132 bytes long.
  if (uint64_t(RK_CONTENT_HEADER_SIZE) + KernelReadLE32(h + 8) + KernelReadLE32(h + 12) != length) result |= 4;
  return result;
}

void CCampPackageManager::AddFile(const std::string& relativePath) {
  std::vector<char> bytes;
  // An unreadable, oversized or too long-named file only sets the bit and is left out; the walk
  // goes on and the package is still built from the others.
  if (!ReadWholeFile((mRoot + "/" + relativePath).c_str(), bytes) || relativePath.size() > RK_CONTENT_MAX_NAME ||
      bytes.size() > RK_CONTENT_MAX_ENTRY) {
    mStatus |= PACKAGE_READ_FAILED;
    KernelDebugPrint("Failed to open file for reading:\n%s", relativePath.c_str());
    return;
  }
  // The buffer has room for the worst case; only the first blobLength bytes are kept below.
  std::vector<uint8_t> blob(ZlibRes::CompressBound(bytes.size()));
  uint32_t blobLength = ZlibRes::Compress(bytes.data(), blob.data(), uint32_t(bytes.size()), uint32_t(blob.size()), 9);
  if (ZlibRes::GetLastResult() != 0) {
    mStatus |= PACKAGE_READ_FAILED;
    KernelDebugPrint("Failed to open file for reading:\n%s", relativePath.c_str());
    return;
  }
  KernelDebugPrint("Compressed %s from %d to %d", relativePath.c_str(), int(bytes.size()), int(blobLength));
  // Nothing is appended until compression has succeeded, so a failed file leaves no partial entry
  // and mEntryCount stays in step. A 7-byte name with a 20-byte blob takes 4 + 7 + 4 + 20 = 35
  // bytes.
  AppendU32(mPackingData, uint32_t(relativePath.size()));
  mPackingData.insert(mPackingData.end(), relativePath.begin(), relativePath.end());
  AppendU32(mPackingData, blobLength);
  mPackingData.insert(mPackingData.end(), blob.begin(), blob.begin() + blobLength);
  ++mEntryCount;
}

void CCampPackageManager::CopyFile(const std::string& relativePath, const std::string& destination) {
  size_t slash = relativePath.rfind('/');
  std::vector<std::string> made;
  // The list of made folders is dropped here: a failed copy does not take its folders away again.
  std::string folder = MakeFolders(destination, slash == std::string::npos ? "" : relativePath.substr(0, slash), made);
  std::string target = folder + "/" + relativePath.substr(slash == std::string::npos ? 0 : slash + 1);
  if (folder.empty() || !KernelCopyFile((mRoot + "/" + relativePath).c_str(), target.c_str(), true)) {
    mStatus |= PACKAGE_WRITE_FAILED;
    KernelDebugPrint("Failed to open file to write to:\n%s", target.c_str());
    return;
  }
  std::error_code ec;
  // Adds owner read and write to whatever mode the copy has. A failure here sets no status bit.
  fs::permissions(KernelResolvePath(target.c_str()), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::add, ec);
}

void CCampPackageManager::GatherFolder(const char* subfolder, const char* destination, bool skipScenarioFiles) {
  std::string sub = subfolder ? subfolder : "";
  // Paths stay relative to mRoot through the recursion, so mRoot must be set before the first
  // call.
  std::string folder = sub.empty() ? mRoot : mRoot + "/" + sub;
  auto listing = FindFilesInDir((folder + "/*.*").c_str(), false);

  std::vector<std::string> scenarios;
  // Scenario names are gathered before the main loop, because a scenario's other files may be
  // listed ahead of its ".RKM" file. In folders other than the top-level "SCENARIOS" the list
  // stays empty.
  if (skipScenarioFiles && KernelStricmp(sub.c_str(), "SCENARIOS") == 0) {
    for (const KernelFindData& entry : *listing) {
      size_t n = std::strlen(entry.fileName);
      // "DUEL.RKM" adds "DUEL", and every file here whose name begins with that is then left out.
      // A file named just ".RKM" is not taken: its empty base would match every file.
      if (n > 4 && KernelStricmp(entry.fileName + n - 4, ".RKM") == 0) scenarios.emplace_back(entry.fileName, n - 4);
    }
  }
  for (const KernelFindData& entry : *listing) {
    // A link could lead anywhere on the disk: a package holds only what is in the folder.
    if (entry.attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT) continue;
    std::string rel = sub.empty() ? std::string(entry.fileName) : sub + "/" + entry.fileName;
    // Folders are entered before the skip test, so a folder's own name never leaves it out.
    if (entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) {
      GatherFolder(rel.c_str(), destination, skipScenarioFiles);
      continue;
    }
    if (skipScenarioFiles) {
      bool skip = StartsWithNoCase(entry.fileName, "SCENUI_");
      for (const std::string& base : scenarios) skip = skip || StartsWithNoCase(entry.fileName, base);
      if (skip) continue;
    }
    // The destination decides the job: null means the file is added to the package being built.
    if (destination) CopyFile(rel, destination);
    else AddFile(rel);
  }
}

uint32_t CCampPackageManager::BuildPackage(const char* rootFolder, uint32_t callerValue) {
  mStatus = 0;
  mEntryCount = 0;
  mPackingData.clear();
  mRoot = rootFolder ? rootFolder : "";
  // The null destination makes the walk fill mPackingData and mEntryCount, which is why both are
  // cleared first.
  GatherFolder(nullptr, nullptr, false);
  if (mEntryCount > 0) {
    std::vector<uint8_t> header;
    // Eight words make the 32 header bytes. The entry block's size lands at offset 12 and the
    // entry count at offset 16, where ForEachEntry reads it.
    for (uint32_t word : {RK_CONTENT_MAGIC, 0u, 0u, uint32_t(mPackingData.size()), mEntryCount, callerValue, 0u, 0u}) {
      AppendU32(header, word);
    }
    // The package goes beside the root folder, not into it: "SETS/DUEL" becomes "SETS/DUEL.CPF".
    std::string path = mRoot + ".CPF";
    CUserFileWriter writer(path.c_str());
    FILE* f = writer.File();
    bool ok = f && std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(mPackingData.data(), 1, mPackingData.size(), f) == mPackingData.size();
    // Commit is reached only after both writes came out whole. A null file means the open failed,
    // and anything else counts as a short write.
    if (!f || !ok || !writer.Commit()) {
      mStatus |= f ? PACKAGE_SHORT_WRITE : PACKAGE_WRITE_FAILED;
      KernelDebugPrint(f ? "Failed to write data to:\n%s" : "Failed to open file to write to:\n%s", path.c_str());
    }
  }
  mPackingData.clear();
  mPackingData.shrink_to_fit();
  return mStatus;
}

namespace {

// Reads the package's entries one field at a time; a field past the end of the image stops it.
struct TPackageReader {
  const uint8_t* pos;
  const uint8_t* end;

  bool U32(uint32_t& value) {
    // The bytes left are compared, rather than pos + 4 with end, so no pointer beyond the image is
    // ever formed.
    if (end - pos < 4) return false;
    value = KernelReadLE32(pos);
    pos += 4;
    return true;
  }
  bool Bytes(uint32_t n, const uint8_t*& bytes) {
    // The length comes from the image and can be close to 4 GiB, so it is compared in 64 bits
    // before pos moves.
    if (uint64_t(end - pos) < n) return false;
    bytes = pos;
    pos += n;
    return true;
  }
  // One entry; false when the image ends inside it.
  bool Entry(std::string& name, const uint8_t*& blob, uint32_t& blobLength) {
    uint32_t nameLength = 0;
    const uint8_t* nameBytes = nullptr;
    if (!U32(nameLength) || !Bytes(nameLength, nameBytes)) return false;
    name.assign(reinterpret_cast<const char*>(nameBytes), nameLength);
    blob = nullptr;
    return U32(blobLength) && Bytes(blobLength, blob);
  }
};

std::string PackageName(std::string name) {
  for (char& c : name) {
    // With slashes unified first, the name check sees "A\..\B" as three parts and refuses it.
    if (c == '\\') c = '/';
  }
  // Upper-casing makes "Duel.txt" and "DUEL.TXT" one name, so CheckEntries finds them as
  // duplicates.
  KernelStrUpr(name.data());
  return name;
}

// How an inflate ended, apart from any status word; InflateInto turns every value but Done into a
// status bit.
enum class EInflated { Done, BadData, ShortWrite, Stopped };

// Inflates a blob whose header was checked into `out`, a window at a time: exactly its size
// field's bytes, and the stream whole. Each window written is told to `progress`.
EInflated InflateBlob(const uint8_t* blob, uint32_t blobLength, std::FILE* out, CPackageProgress* progress) {
  constexpr uint32_t kWindow = 64 * 1024;
  const uint64_t size = ZlibRes::GetUncompressedSize(blob, blobLength);
  z_stream stream{};
  // zlib declares its input pointer without const, but inflate only reads through it.
  stream.next_in = const_cast<Bytef*>(blob + ZlibRes::BLOB_HEADER_SIZE);
  // CheckEntries has refused blobs shorter than their header; without that this unsigned
  // subtraction would wrap.
  stream.avail_in = blobLength - ZlibRes::BLOB_HEADER_SIZE;
  if (inflateInit(&stream) != Z_OK) return EInflated::BadData;
  std::vector<Bytef> window(kWindow);
  uint64_t produced = 0;
  // Damage is the preset result, so a break that sets nothing reports BadData.
  EInflated result = EInflated::BadData;
  for (;;) {
    // The stop is looked for once per window, so at most 64 KiB more is written after a request.
    if (progress && progress->Stopped()) {
      result = EInflated::Stopped;
      break;
    }
    stream.next_out = window.data();
    stream.avail_out = kWindow;
    const int z = inflate(&stream, Z_NO_FLUSH);
    const uint32_t got = kWindow - stream.avail_out;
    produced += got;
    // Tested before the write, so a window that runs over never reaches the file. For a size of
    // 70000 the windows may give 65536 and then 4464 bytes.
    if (produced > size) break;  // more than the blob says
    if (got && std::fwrite(window.data(), 1, got, out) != got) {
      result = EInflated::ShortWrite;
      break;
    }
    if (got && progress) progress->Advance(got);
    if (z == Z_STREAM_END) {
      // An end marker alone is not enough: a stream that ends short of its size stays BadData.
      if (produced == size) result = EInflated::Done;
      break;
    }
    // Damaged, or (no progress) the stream ended before its end marker.
    if (z != Z_OK) break;
  }
  // The loop is left only by break, so the zlib state is freed on each outcome.
  inflateEnd(&stream);
  return result;
}

// The deepest folder along `path` that exists (the path itself when it does), and in `rest`
// the folders of the path below it, which do not exist yet.
std::string NearestFolder(const std::string& path, std::string& rest) {
  const std::string resolved = KernelResolvePath(path.c_str());
  std::string at = resolved;
  for (;;) {
    std::error_code ec;
    // A link to a folder does not count as a folder here, so the search goes on above it and the
    // link ends up in the rest.
    if (!at.empty() && fs::is_directory(fs::symlink_status(at, ec))) break;
    const size_t slash = at.rfind('/');
    if (slash == std::string::npos) {
      rest = resolved;
      return ".";
    }
    if (slash == 0) {
      rest = resolved.substr(1);
      return "/";
    }
    at.resize(slash);
  }
  // If "/U/A" is the deepest folder of "/U/A/X/Y", the rest is "X/Y"; the + 1 steps over the
  // slash.
  rest = at.size() < resolved.size() ? resolved.substr(at.size() + 1) : "";
  return at;
}

}  // namespace

bool CCampPackageManager::InflateInto(const std::string& name, const uint8_t* blob, uint32_t blobLength,
                                      std::FILE* file, const std::string& path) {
  switch (InflateBlob(blob, blobLength, file, mProgress)) {
    case EInflated::Done: return true;
    case EInflated::Stopped:
      mStatus |= PACKAGE_STOPPED;
      KernelDebugPrint("Stopped unpacking at:\n%s", name.c_str());
      return false;
    case EInflated::BadData:
      mStatus |= PACKAGE_BAD_DATA;
      KernelDebugPrint("Damaged data in package entry:\n%s", name.c_str());
      return false;
    // Leaves the switch for the shared lines below, which log the output path instead of the
    // entry's name.
    case EInflated::ShortWrite: break;
  }
  mStatus |= PACKAGE_SHORT_WRITE;
  KernelDebugPrint("Failed to write data to:\n%s", path.c_str());
  return false;
}

std::string CCampPackageManager::MakeEntryPath(const std::string& targetFolder, const std::string& name) {
  size_t slash = name.rfind('/');
  // New folders are added to mMadeFolders, from which FinishWriting undoes them.
  // "SCENARIOS/DUEL.RKM" splits into the folder "SCENARIOS" and the file "DUEL.RKM".
  std::string folder = MakeFolders(targetFolder, slash == std::string::npos ? "" : name.substr(0, slash), mMadeFolders);
  if (folder.empty()) {
    mStatus |= PACKAGE_WRITE_FAILED;
    KernelDebugPrint("Failed to open file to write to:\n%s", (targetFolder + "/" + name).c_str());
    return "";
  }
  return folder + "/" + name.substr(slash == std::string::npos ? 0 : slash + 1);
}

void CCampPackageManager::WriteEntry(const std::string& targetFolder, const std::string& name, const uint8_t* blob,
                                     uint32_t blobLength) {
  const std::string path = MakeEntryPath(targetFolder, name);
  if (path.empty()) return;
  // Written beside the target and renamed over it: a read-only file is replaced, and a
  // link in its place is replaced, never written through.
  CUserFileWriter writer(path.c_str());
  FILE* f = writer.File();
  if (!f) {
    mStatus |= PACKAGE_WRITE_FAILED;
    KernelDebugPrint("Failed to open file to write to:\n%s", path.c_str());
    return;
  }
  // Commit is tried only for an entry that inflated whole; otherwise InflateInto has already set
  // the bit.
  if (InflateInto(name, blob, blobLength, f, path) && !writer.Commit()) {
    mStatus |= PACKAGE_SHORT_WRITE;
    KernelDebugPrint("Failed to write data to:\n%s", path.c_str());
  }
}

void CCampPackageManager::StageEntry(const std::string& name, const uint8_t* blob, uint32_t blobLength) {
  // mkostemp replaces the six X characters in place, so the string holds the real name only after
  // the call.
  std::string temp = mStageFolder + "/" + OS_ATOMIC_TEMP_PREFIX + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  // mkostemp makes the file with mode 0600, and a rename keeps the mode, so the final one is set
  // here.
  FILE* f = fd >= 0 && fchmod(fd, 0644) == 0 ? fdopen(fd, "wb") : nullptr;
  // Recorded as soon as the file exists, even if fdopen failed, so that DiscardStagedFiles can
  // remove it.
  if (fd >= 0) mStaged.push_back(TStagedFile{name, temp, ZlibRes::GetUncompressedSize(blob, blobLength)});
  if (!f) {
    // Without a stream the descriptor still belongs to this method. Once fdopen succeeds, fclose
    // closes it.
    if (fd >= 0) close(fd);
    mStatus |= PACKAGE_WRITE_FAILED;
    KernelDebugPrint("Failed to open file to write to:\n%s", temp.c_str());
    return;
  }
  const bool inflated = InflateInto(name, blob, blobLength, f, temp);
  // fclose runs in either case. It flushes buffered bytes, so its failure means lost data even
  // when every fwrite succeeded.
  if (std::fclose(f) != 0 && inflated) {
    mStatus |= PACKAGE_SHORT_WRITE;
    KernelDebugPrint("Failed to write data to:\n%s", temp.c_str());
  }
}

void CCampPackageManager::RemoveMadeFolders() {
  // Deepest first; a folder inside one already removed is gone with it.
  for (size_t i = mMadeFolders.size(); i-- > 0;) {
    if (KernelFileExists(mMadeFolders[i].c_str())) RemoveFolder(mMadeFolders[i].c_str());
  }
  mMadeFolders.clear();
}

bool CCampPackageManager::CheckEntries(const uint8_t* bytes, uint64_t length, uint32_t count) {
  if (count > RK_CONTENT_MAX_ENTRIES) {
    mStatus |= PACKAGE_TOO_MANY_ENTRIES;
    KernelDebugPrint("Refused a package of %u entries (at most %u)", count, RK_CONTENT_MAX_ENTRIES);
    return false;
  }
  // What the entries' headers say is checked before anything is written: one bad name or
  // size refuses the package. Where the image ends is found out by the unpack itself.
  TPackageReader check{bytes + RK_CONTENT_HEADER_SIZE, bytes + length};
  std::set<std::string> names;
  uint64_t inflatedTotal = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    const uint8_t* blob;
    uint32_t blobLength;
    // An image cut short is no failure in this pass; ForEachEntry meets the same spot and sets
    // PACKAGE_TRUNCATED.
    if (!check.Entry(name, blob, blobLength)) break;
    name = PackageName(name);
    if (!IsSafePackageName(name)) {
      mStatus |= PACKAGE_BAD_NAME;
      KernelDebugPrint("Refused a package with the unsafe file name:\n%s", name.c_str());
      return false;
    }
    // An entry without a blob makes no file, so it is left out of the duplicate and size checks,
    // though its name was checked.
    if (blobLength == 0) continue;
    // Checked as one file and installed as another: a second entry of a name is refused.
    if (!names.insert(name).second) {
      mStatus |= PACKAGE_BAD_NAME;
      KernelDebugPrint("Refused a package that holds one file twice:\n%s", name.c_str());
      return false;
    }
    const uint32_t size = ZlibRes::GetUncompressedSize(blob, blobLength);
    // The 64-bit total cannot overflow: at most 4096 entries of under 4 GiB each are added.
    inflatedTotal += size;
    // A claimed size beyond what the blob's length could inflate to is refused. Four entries of
    // 256 MiB reach the 1 GiB package cap exactly and pass; one byte more does not.
    if (blobLength < ZlibRes::BLOB_HEADER_SIZE || size > RK_CONTENT_MAX_ENTRY ||
        size > ZlibRes::MostInflatedSize(blobLength) || inflatedTotal > RK_CONTENT_MAX_PACKAGE) {
      mStatus |= PACKAGE_BAD_DATA;
      KernelDebugPrint("Damaged data in package entry:\n%s", name.c_str());
      return false;
    }
  }
  if (mProgress) mProgress->SetTotal(inflatedTotal);
  return true;
}

template <class OnEntry>
uint32_t CCampPackageManager::ForEachEntry(const void* image, uint64_t length, OnEntry onEntry) {
  mStatus = 0;
  const auto* bytes = static_cast<const uint8_t*>(image);
  if (!bytes || length < RK_CONTENT_HEADER_SIZE) return mStatus |= PACKAGE_TRUNCATED;
  uint32_t count = KernelReadLE32(bytes + 16);
  // The whole check runs before the first call of onEntry, so a refused package has no file
  // written.
  if (!CheckEntries(bytes, length, count)) return mStatus;
  TPackageReader reader{bytes + RK_CONTENT_HEADER_SIZE, bytes + length};
  // onEntry returns nothing; its failures show in mStatus, which ends the loop before the next
  // entry.
  for (uint32_t i = 0; i < count && mStatus == 0; ++i) {
    std::string name;
    const uint8_t* blob;
    uint32_t blobLength = 0;
    if (!reader.Entry(name, blob, blobLength)) {
      mStatus |= PACKAGE_TRUNCATED;
      break;
    }
    if (blobLength != 0) onEntry(PackageName(name), blob, blobLength);
  }
  return mStatus;
}

uint32_t CCampPackageManager::UnpackPackage(const char* targetFolder, const void* image, uint64_t length) {
  // Cleared first, so that a failure cannot remove folders recorded by an earlier operation.
  mMadeFolders.clear();
  std::string target = targetFolder ? targetFolder : "";
  ForEachEntry(image, length, [&](const std::string& name, const uint8_t* blob, uint32_t blobLength) {
    WriteEntry(target, name, blob, blobLength);
  });
  return FinishWriting();
}

uint32_t CCampPackageManager::FinishWriting() {
  // The folders this unpack made go again with what it wrote in them.
  const uint32_t status = mStatus;
  // Only the recorded folders go. Files already put into folders that existed before stay.
  if (status != 0) RemoveMadeFolders();
  mMadeFolders.clear();
  // Removing the folders can add PACKAGE_NOT_DELETED, so the caller may see it beside the bits of
  // the first failure.
  mStatus |= status;
  return mStatus;
}

CCampPackageManager::~CCampPackageManager() { DiscardStagedFiles(); }

uint32_t CCampPackageManager::StagePackage(const char* targetFolder, const void* image, uint64_t length) {
  // One manager holds one stage at a time: a new one drops the files of the last.
  DiscardStagedFiles();
  mStageTarget = targetFolder ? targetFolder : "";
  // The temporary files wait on the path to the target because rename works only within one file
  // system. No folder is made at this step.
  mStageFolder = NearestFolder(mStageTarget, mStageRest);
  ForEachEntry(image, length, [&](const std::string& name, const uint8_t* blob, uint32_t blobLength) {
    StageEntry(name, blob, blobLength);
  });
  // One flush of the whole file system rather than one per file: the staged files are on
  // the disk before any of them takes its place.
  if (mStatus == 0 && !mStaged.empty()) {
    // syncfs takes a descriptor and flushes the file system it lies on, so the stage folder is
    // opened just for that.
    const int folder = open(mStageFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && syncfs(folder) == 0;
    if (folder >= 0) close(folder);
    if (!synced) {
      mStatus |= PACKAGE_SHORT_WRITE;
      KernelDebugPrint("Failed to write data to:\n%s", mStageFolder.c_str());
    }
  }
  if (mStatus != 0) DiscardStagedFiles();
  return mStatus;
}

uint32_t CCampPackageManager::PlaceStagedFiles() {
  mStatus = 0;
  mMadeFolders.clear();
  // The target's own folders that did not exist are made first, and go again on failure.
  if (!mStaged.empty() && !mStageRest.empty() && MakeFolders(mStageFolder, mStageRest, mMadeFolders).empty()) {
    mStatus |= PACKAGE_WRITE_FAILED;
    KernelDebugPrint("Failed to open file to write to:\n%s", mStageTarget.c_str());
  }
  for (size_t i = 0; i < mStaged.size() && mStatus == 0; ++i) {
    TStagedFile& file = mStaged[i];
    const std::string path = MakeEntryPath(mStageTarget, file.name);
    // MakeEntryPath has already set the status bit, so leaving the loop here still counts as a
    // failure.
    if (path.empty()) break;
    // A rename replaces a read-only file, and a link in its place, never writing through it.
    if (std::rename(file.tempPath.c_str(), path.c_str()) != 0) {
      mStatus |= PACKAGE_WRITE_FAILED;
      KernelDebugPrint("Failed to open file to write to:\n%s", path.c_str());
      break;
    }
    // The empty path tells DiscardStagedFiles that this file has moved and there is nothing to
    // unlink.
    file.tempPath.clear();
  }
  // After success this only empties the list; after a failure it unlinks the files not yet moved.
  DiscardStagedFiles();
  return FinishWriting();
}

void CCampPackageManager::DiscardStagedFiles() {
  for (const TStagedFile& file : mStaged) {
    if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
  }
  mStaged.clear();
}

uint32_t CCampPackageManager::RemoveFolder(const char* folder) {
  // mStatus is not cleared here, because the method calls itself and also runs during a rollback.
  // The result can therefore carry bits set earlier.
  std::string root = KernelResolvePath(folder ? folder : "");
  if (IsLink(root)) {
    if (!KernelDeleteFile(root.c_str())) mStatus |= PACKAGE_NOT_DELETED;
    return mStatus;
  }
  auto listing = FindFilesInDir((root + "/*.*").c_str(), false);
  for (const KernelFindData& entry : *listing) {
    // The name as it is on disk: upper-casing it could name another file, or none.
    std::string path = root + "/" + entry.fileName;
    // A link to a folder fails this test and is deleted like a file, so what it points to is
    // untouched.
    if ((entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) && !(entry.attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT)) {
      RemoveFolder(path.c_str());
    } else if (!KernelDeleteFile(path.c_str())) {
      mStatus |= PACKAGE_NOT_DELETED;
    }
  }
  // The folder goes last because it has to be empty. An entry that could not be deleted makes this
  // fail as well.
  if (!KernelRemoveFolder(root.c_str())) mStatus |= PACKAGE_NOT_DELETED;
  return mStatus;
}

int CCampPackageManager::CreateCampaignFolder(const char* name, const char16_t* title, bool carryOver,
                                              const char* sourceFolder, bool multiplayer, bool skipScenarioFiles) {
  mStatus = 0;
  if (!IsSafeFolderName(name)) {
    KernelWarning("Refused the campaign folder name %s", name ? name : "");
    return 1;
  }
  const char* baseName = multiplayer ? "MULTIPLAYER" : "CAMPAIGNS";
  char base[KERNEL_MAX_PATH];
  if (!UserFilePath(baseName, base)) return 1;
  if (!KernelFileExists(base)) KernelCreateUserFolder(baseName, UserFilesFolder());
  std::string upper = name;
  KernelStrUpr(upper.data());
  std::string folder = std::string(base) + "/" + upper;
  // A campaign of that name is never written over.
  if (KernelFileExists(folder.c_str()) || !KernelCreateFolder(folder.c_str())) return 1;

  if (sourceFolder) {
    // GatherFolder reads from mRoot, so it is set by hand here; the folder given as destination
    // selects copying.
    mRoot = sourceFolder;
    GatherFolder(nullptr, folder.c_str(), skipScenarioFiles);
  }
  KernelCreateFolder((folder + "/SCENARIOS").c_str());

  std::string text = folder + "/TEXT1.TXT";
  // A TEXT1.TXT that came with the source folder is kept, and the title is then not used.
  if (!KernelFileExists(text.c_str())) {
    std::unique_ptr<CStringStore> local;
    CStringStore* store = gStringStore;
    // Without a global string store a temporary one is made, which local frees at the end of this
    // block.
    if (!store) store = (local = std::make_unique<CStringStore>(nullptr)).get();
    store->SaveAutoGeneratedStrings(nullptr);
    store->SetString("IDS_CAMPAIGN_NAME", title);
    store->SetString("IDS_CAMPAIGN_TEXT", title);
    store->SaveAutoGeneratedStrings(text.c_str());
  }

  std::string campaign = folder + "/CAMPAIGN.TXT";
  // A copied CAMPAIGN.TXT is kept unless scenario files were skipped, in which case it is written
  // anew. carryOver matters only when the file is written here.
  if (KernelFileExists(campaign.c_str()) && !skipScenarioFiles) return 0;
  CUserFileWriter writer(campaign.c_str());
  if (FILE* f = writer.File()) {
    if (carryOver) std::fputs("CARRYOVER\n", f);
    writer.Commit();
  }
  return 0;
}
