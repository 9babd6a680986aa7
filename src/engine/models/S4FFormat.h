#pragma once
// The records of an S4F model cache file, each described once by its field list, which the
// writer and the reader both walk: little-endian, no padding, sizes asserted. Floats travel
// as their bit patterns (copied, never read through a cast pointer).
//
// File: header; material names (count x 260 bytes, zero-padded map file names); when the
// header says so, the root frame record. A frame record: frame header; name (256 bytes,
// zero-padded); local transform (48 bytes: three axis rows, then the position); the child
// records, last child first; the transform track when flag 1 (u32 key count n, n u32 key
// times, n 48-byte transforms); the mesh block when flag 2. A mesh block: mesh header;
// positions (V x 12 bytes); normals (V x 12); texture coordinates (V x 8); face indices
// (F x 3 u32); the mesh animation when present: plain, frames x V x 24 bytes, or quantised
// (mesh flag 0x1000), ((frames + 1) / 2) x V x 9 bytes zero-padded to a multiple of 4.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

inline constexpr std::uint32_t S4F_VERSION = 1;
inline constexpr std::size_t S4F_MATERIAL_NAME_BYTES = 260;
inline constexpr std::size_t S4F_FRAME_NAME_BYTES = 256;
inline constexpr std::size_t S4F_TRANSFORM_BYTES = 48;
inline constexpr std::uint32_t S4F_FRAME_HAS_TRACK = 1;
inline constexpr std::uint32_t S4F_FRAME_HAS_MESH = 2;

struct TS4FHeader {
  std::uint32_t version;
  std::uint32_t materialCount;
  std::uint32_t hasTree;      // 1 when a frame tree follows
  std::uint32_t frameCount;   // animation frames
  std::uint32_t reserved;
  std::uint8_t zero[44];

  template <class Record, class Visit>
  static void Fields(Record& r, Visit&& visit) {
    visit(r.version);
    visit(r.materialCount);
    visit(r.hasTree);
    visit(r.frameCount);
    visit(r.reserved);
    visit(r.zero);
  }
};
static_assert(sizeof(TS4FHeader) == 64 && std::has_unique_object_representations_v<TS4FHeader>);

struct TS4FFrameHeader {
  std::uint32_t childCount;
  std::uint32_t flags;        // S4F_FRAME_HAS_TRACK, S4F_FRAME_HAS_MESH
  std::uint8_t zero[56];

  template <class Record, class Visit>
  static void Fields(Record& r, Visit&& visit) {
    visit(r.childCount);
    visit(r.flags);
    visit(r.zero);
  }
};
static_assert(sizeof(TS4FFrameHeader) == 64 && std::has_unique_object_representations_v<TS4FFrameHeader>);

struct TS4FMeshHeader {
  std::uint32_t vertexCount;
  std::uint32_t faceCount;
  std::uint32_t zero0;
  std::uint32_t hasAnim;      // 1 when mesh-animation data follow
  std::uint32_t material;
  std::uint32_t flags;        // the mesh's flags; a reader takes 0x1000 (quantised animation)
  std::int64_t scale;         // dequantisation scale x 65536, fraction dropped
  std::uint8_t zero[32];

  template <class Record, class Visit>
  static void Fields(Record& r, Visit&& visit) {
    visit(r.vertexCount);
    visit(r.faceCount);
    visit(r.zero0);
    visit(r.hasAnim);
    visit(r.material);
    visit(r.flags);
    visit(r.scale);
    visit(r.zero);
  }
};
static_assert(sizeof(TS4FMeshHeader) == 64 && offsetof(TS4FMeshHeader, scale) == 24 &&
              std::has_unique_object_representations_v<TS4FMeshHeader>);

// Appends little-endian values and records to a block.
class CS4FWriter {
 public:
  void Put(std::uint32_t value);
  void Put(std::int64_t value);
  void Put(float value);
  void PutBytes(const void* data, std::size_t size);
  template <std::size_t N>
  void Put(const std::uint8_t (&bytes)[N]) {
    PutBytes(bytes, N);
  }
  // A text zero-padded to `size` bytes; the caller has checked that it fits.
  void PutName(const char* text, std::size_t size);
  template <class Record>
  void PutRecord(const Record& record) {
    Record::Fields(record, [&](const auto& field) { this->Put(field); });
  }
  // Zero bytes up to the next multiple of 4.
  void Align4();

  std::vector<std::uint8_t>& Bytes() { return mBytes; }

 private:
  std::vector<std::uint8_t> mBytes;
};

// Reads little-endian values and records from a block, never past its end: a read that does
// not fit fails and leaves the cursor failed.
class CS4FCursor {
 public:
  CS4FCursor(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool Ok() const { return mOk; }
  std::size_t Left() const { return mOk ? mSize - mOffset : 0; }
  std::size_t Offset() const { return mOffset; }
  const std::uint8_t* Here() const { return mData + mOffset; }
  // Whether `count` items of `size` bytes are left (no overflow).
  bool Holds(std::uint64_t count, std::uint64_t size) const;
  bool Skip(std::size_t size);

  bool Get(std::uint32_t& value);
  bool Get(std::int64_t& value);
  bool Get(float& value);
  bool GetBytes(void* out, std::size_t size);
  template <std::size_t N>
  bool Get(std::uint8_t (&bytes)[N]) {
    return GetBytes(bytes, N);
  }
  template <class Record>
  bool GetRecord(Record& record) {
    Record::Fields(record, [&](auto& field) { this->Get(field); });
    return mOk;
  }

 private:
  bool Take(std::size_t size);

  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mOffset = 0;
  bool mOk = true;
};
