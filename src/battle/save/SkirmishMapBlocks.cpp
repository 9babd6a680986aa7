/*
 * Carries a skirmish map between a map file and the [SKIRMISH] section of a save. Going out, the
 * battle's map is written to the user folder as a file, and such a file is cut into separately
 * compressed blocks. Coming in, the blocks are inflated into memory, the map reader checks the
 * result, and only then is it written to that same file. Both directions share one file writer,
 * which fills the caller's path only on success.
 */
#include "battle/save/SkirmishMapBlocks.h"

#include "battle/BattleDisplay.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/UserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"
#include "world/map/BattleMap.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

constexpr int kZlibLevel = 6;

// SKIRMISH_MAP_FILE of the user folder written whole by `write`, through a temporary and a
// rename; `path` receives where, `reason` why not.
bool WriteUserMapFile(const std::function<bool(std::FILE*)>& write, std::string& path, std::string& reason) {
  path.clear();
  char full[KERNEL_MAX_PATH] = {};
  if (!UserFilePath(SKIRMISH_MAP_FILE, full)) {
    reason = "no room for the user folder's path";
    return false;
  }
  // The outcome is not looked at here: the checks on the writer below decide whether the write
  // succeeded.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ignored);
  CUserFileWriter writer(full);
  // The order matters: Commit is reached only once the callback has succeeded and the stream shows
  // no error, so a write known to be partial is never committed.
  if (!writer.File() || !write(writer.File()) || std::ferror(writer.File()) || !writer.Commit()) {
    reason = std::string("cannot write ") + full;
    return false;
  }
  path = full;
  return true;
}

}  // namespace

bool WriteSkirmishBlocks(std::FILE* out, std::FILE* map, std::uint32_t size) {
  std::fprintf(out, "[SKIRMISH]\n");
  std::uint8_t piece[SKIRMISH_BLOCK_SIZE];
  std::uint8_t blob[SKIRMISH_BLOB_MAX];
  std::uint32_t remaining = size, largest = 0, blocks = 0;
  bool good = true;
  while (remaining > 0) {
    // A size of 5000 gives reads of 2048, 2048 and 904 bytes, stored as M_0 to M_2. A null map
    // reads as nothing and fails below.
    const std::uint32_t read = map ? static_cast<std::uint32_t>(std::fread(piece, 1, sizeof piece, map)) : 0;
    const std::uint32_t length = read ? ZlibRes::Compress(piece, blob, read, sizeof blob, kZlibLevel) : 0;
    const bool compressed = length != 0 && ZlibRes::GetLastResult() == 0;
    // A read larger than what remains would wrap the unsigned subtraction below; a read of nothing
    // means the file ended before its stated size.
    if (remaining < read || read == 0 || !compressed) {
      KernelWarning("Unexpected condition compressing skirmish map (s %d) (r %d) (c %d)", static_cast<int>(remaining),
                    static_cast<int>(read), static_cast<int>(compressed ? length : 0));
      good = false;
      break;
    }
    char tag[16];
    std::snprintf(tag, sizeof tag, "M_%u", blocks++);
    WriteTagBinary(out, tag, blob, length);
    largest = std::max(largest, length);
    remaining -= read;
  }
  // Blocks already written stay in the output, but without the two size keys ReadSkirmishBlocks
  // refuses the section.
  if (!good || blocks == 0) return false;
  WriteTagUnsigned(out, "USZ", SKIRMISH_BLOCK_SIZE);
  WriteTagUnsigned(out, "CSZ", largest);
  return true;
}

bool ReadSkirmishBlocks(CParserChunk& chunk, std::vector<std::uint8_t>& map) {
  map.clear();
  std::uint32_t pieceSize = 0, largest = 0;
  if (!chunk.GetUnsigned("USZ", pieceSize) || !chunk.GetUnsigned("CSZ", largest) ||
      pieceSize != SKIRMISH_BLOCK_SIZE || largest < ZlibRes::BLOB_HEADER_SIZE || largest > SKIRMISH_BLOB_MAX) {
    KernelWarning("The skirmish map of the save has no block sizes, or wrong ones");
    return false;
  }
  // One byte more than a blob may hold tells an oversized one from a full one.
  std::uint8_t blob[SKIRMISH_BLOB_MAX + 1];
  std::uint8_t piece[SKIRMISH_BLOCK_SIZE];
  for (std::uint32_t n = 0;; ++n) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "M_%u", n);
    // The first number without data ends the map, so blocks must be numbered from 0 without gaps.
    const std::uint32_t length = chunk.GetBinary(tag, blob, sizeof blob);
    if (length == 0) break;
    const std::uint32_t size = length >= ZlibRes::BLOB_HEADER_SIZE ? ZlibRes::GetUncompressedSize(blob, length) : 0;
    // The stated size is checked before inflating, against both the piece buffer and the total:
    // 8192 full blocks reach the 16 MiB limit exactly, and one more is refused.
    bool good = length <= largest && size != 0 && size <= SKIRMISH_BLOCK_SIZE && map.size() + size <= SKIRMISH_MAP_MAX;
    std::uint32_t out = 0;
    good = good && ZlibRes::Decompress(blob, piece, &out, length, sizeof piece) == 0 && out == size;
    if (!good) {
      KernelWarning("The skirmish map of the save is damaged at block %u", n);
      map.clear();
      return false;
    }
    map.insert(map.end(), piece, piece + size);
  }
  if (map.empty()) {
    KernelWarning("The skirmish map of the save has no blocks");
    return false;
  }
  return true;
}

bool IsSkirmishFile(CParserFile& file) {
  if (file.FindChunk("SKIRMISH")) return true;
  CParserChunk* battle = file.FindChunk("BATTLE");
  if (!battle) return false;
  std::uint32_t flags = 0;
  const bool skirmish = battle->GetHex("FLAGS", flags) && (flags & BATTLE_FLAG_SKIRMISH) != 0;
  // Looking at the flags here should leave no read marks on the section.
  battle->ClearReadFlags();
  return skirmish;
}

bool SaveSkirmishMap(CParserFile& file, std::string& path, std::string& reason) {
  path.clear();
  CParserChunk* chunk = file.FindChunk("SKIRMISH");
  std::vector<std::uint8_t> map;
  if (!chunk || !ReadSkirmishBlocks(*chunk, map)) {
    reason = chunk ? "the skirmish map of the file is damaged" : "the file has no skirmish map";
    KernelWarning("%s", reason.c_str());
    return false;
  }
  chunk->ClearReadFlags();
  // Checked before the writer is opened, so a refused map leaves an earlier file untouched.
  if (!CBattleMap::CheckUntrustedMap(map.data(), map.size(), reason)) {
    KernelWarning("The skirmish map of the file is refused: %s", reason.c_str());
    return false;
  }
  const auto bytes = [&](std::FILE* out) { return std::fwrite(map.data(), 1, map.size(), out) == map.size(); };
  if (!WriteUserMapFile(bytes, path, reason)) {
    KernelWarning("Failed to write the skirmish map: %s", reason.c_str());
    return false;
  }
  return true;
}

bool WriteSkirmishMapFile(const CBattleMap& map, std::string& path) {
  std::string reason;
  // This callback always reports success, so stream errors during Save are caught by the ferror
  // check in WriteUserMapFile.
  const auto text = [&](std::FILE* out) {
    map.Save(out, true);
    return true;
  };
  if (WriteUserMapFile(text, path, reason)) return true;
  KernelWarning("Failed to write the skirmish map: %s", reason.c_str());
  return false;
}
