#pragma once
// BattleState: the battle byte store. The battle's components write their state into it as
// sized records in a fixed order and read them back in the same order; the store checks
// only that every read asks for the size that was written at that position.
//
// The record stream (a u32 little-endian size, then the bytes, for each Write) is kept as zlib
// blocks of up to 8192 bytes of it, made when the store is first read, copied, diffed or saved:
//   u32 L | blob of L bytes (ZlibRes: u32 size, zlib stream of up to 8192 bytes) | pad to 4
// A record may span blocks. A store may also be uncompressed (a chunk whose BBCOMP is FALSE
// or missing): records one after another, each u32 size, the bytes, padding to a multiple of
// 4. Those are read only; everything this program writes is compressed.
//
// A store lives in a save chunk as the lines BBSIZE (hex used size), BB (the data block,
// binary), BBVRSN (hex version) and BBCOMP (TRUE/FALSE). Chunks come from files that other
// players send, so ReadChunk checks the whole data block before it takes it.

#include "script/ScriptStateStore.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class CParserChunk;

inline constexpr uint32_t BATTLE_STORE_COMP_BUF_SIZE = 8192;
// Stored data or a difference larger than this is refused as corrupt before anything is
// allocated for it.
inline constexpr uint32_t BATTLE_STORE_MAX_DATA = 256u << 20;

// What ReadChunk found. A corrupt chunk leaves the store as it was.
enum class EBattleChunkRead : int32_t {
  Corrupt = -1,        // refused: "corrupt battle state", with a warning naming the fault
  NoCompressFlag = 0,  // read; the chunk had no BBCOMP line, so the store is uncompressed
  CompressFlag = 1,    // read; BBCOMP gave the compressed flag
};

class BattleState : public CScriptStateStore {
 public:
  BattleState();
  ~BattleState() override;
  BattleState(const BattleState&) = delete;
  BattleState& operator=(const BattleState&) = delete;

  // Back to an empty, writable store (no data, no read position, compressed). The version
  // is kept: the writer sets it before it writes.
  void Free();

  // Appends one record. Fatal once reading has begun.
  void Write(const void* bytes, uint32_t size) override;
  // Reads the next record, which must have been written with exactly this size. A short or
  // out-of-step store is a fatal report, or in the refusing mode a warning: the read then
  // fails, and it and every later read give zeros.
  void Read(void* bytes, uint32_t size) override;
  bool HasFailed() const override { return mFailed; }

  // The refusing mode, for stores that come from other players; setting it clears a failure.
  void SetRefusing(bool refusing) {
    mRefusing = refusing;
    mFailed = false;
  }
  bool IsRefusing() const { return mRefusing; }

  // Compresses what waits and writes the four save lines onto an open text stream.
  void WriteChunk(std::FILE* stream);
  // Replaces the data from the four save lines and puts the store at its start for reading.
  EBattleChunkRead ReadChunk(CParserChunk& chunk);

  // Flushes this store, then gives `other` a copy of the data block, version and compressed
  // flag, with its read position and staging buffer reset.
  void CopyTo(BattleState& other);
  // Replaces the data block with a copy of the bytes and resets the read position.
  void SetData(const void* bytes, uint32_t size);

  // A new blob (ZlibRes) of the byte-wise difference that turns `base`'s data block into
  // this store's: delta[i] = base[i] - this[i] (mod 256) within base, else -this[i].
  std::vector<uint8_t> MakeDelta(BattleState& base);
  // Applies a difference made by MakeDelta: this store then holds the data that made it.
  // A blob that does not inflate whole is refused with a warning and changes nothing.
  bool ApplyDelta(const void* blob, uint32_t blobLength);

  uint32_t GetVersion() const { return mVersion; }
  void SetVersion(uint32_t version) { mVersion = version; }
  bool IsCompressed() const { return mCompressed != 0; }
  void SetCompressed(bool compressed) { mCompressed = compressed ? 1 : 0; }
  // The data block of every record written: what waits is compressed first.
  const uint8_t* GetData() {
    Flush();
    return mData.empty() ? nullptr : mData.data();
  }
  uint32_t GetDataSize() {
    Flush();
    return mUsed;
  }
  // The record bytes written and not yet compressed.
  uint32_t GetPendingSize() const { return static_cast<uint32_t>(mPending.size()); }

 private:
  void Append(const uint8_t* bytes, uint32_t size);
  void Flush();
  void CompressBlock(const uint8_t* bytes, uint32_t size);
  void StartReading();
  void Take(uint8_t* out, uint32_t size, uint32_t recordSize);
  void LoadNextBlock(uint32_t recordSize);
  void ReadUncompressed(void* bytes, uint32_t size);
  void ResetReading();
  // A fault of the read: fatal, or in the refusing mode a warning and the failed state.
  void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static const char* InflateBlock(const uint8_t* data, uint32_t used, uint32_t pos, uint8_t* staging,
                                  uint32_t* produced, uint32_t* next);

  uint8_t mCompBuf[BATTLE_STORE_COMP_BUF_SIZE];
  uint32_t mCompWalk = 0;   // staging bytes consumed while reading
  uint32_t mCompValid = 0;  // staging bytes available while reading
  std::vector<uint8_t> mPending;  // records written since the last flush, uncompressed

  std::vector<uint8_t> mData;  // its size is the capacity
  uint32_t mUsed = 0;
  bool mReading = false;
  uint32_t mReadPos = 0;

  uint32_t mVersion = 0;
  uint8_t mCompressed = 1;
  bool mRefusing = false;
  bool mFailed = false;
};
