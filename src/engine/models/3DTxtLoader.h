#pragma once
// C3DTxtLoader: a model from its S3F text file (exported by the modelling tool) as a tree
// of frames with meshes and per-frame transform tracks, cached beside it as a compact S4F
// file that later loads read instead while the S3F is not newer. The model's textures come
// from the texture cache, in its current folder.
//
// S3F (a text data file; the file's z axis is the engine's y axis, so every position,
// normal and matrix has its second and third components exchanged, a matrix its second and
// third rows too):
//   VERSION n (0: no normals, every object mesh-animated; 1: normals in "v" lines;
//   2: smoothing groups "sg" and three corner normals "n" per face), FRAMES n, MATS n and
//   n pairs MAT <name> / MAP <file>.
//   [<object>]: FACECOUNT, VERTCOUNT, MAT, MESHANIM true|false, PARENT <object> (none for a
//   root), FACECOUNT "f [a, b, c]" (1-based positions), TVERTS n, n "tv [u, v, w]",
//   FACECOUNT "tf [a, b, c]" (1-based "tv"), version 2: FACECOUNT "sg mask".
//   [<object>__FRM<k>] for k = 1..FRAMES after its object: "trx (matrix3 [..] [..] [..] [..])"
//   the object's world transform; for frame 1 and every frame of a mesh-animated object
//   VERTCOUNT "v [x, y, z]" (version 1: "v [x, y, z] n [nx, ny, nz]"), version 2: three
//   "n [nx, ny, nz]" per face.
//
// Errors in S3F content are fatal data errors naming the file. An S4F cache comes with
// campaigns and may have been cut short by a full disk, so its reader trusts nothing: any
// fault warns and the S3F is parsed instead.

#include "data/ParserFile.h"
#include "engine/models/FrameMesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMFrame;
class CMTexture;

inline constexpr std::uint32_t MODEL_MAX_FRAMES = 65536;      // animation frames a model file may give
inline constexpr std::uint32_t MODEL_MAX_FRAME_DEPTH = 64;    // frames from the root to the deepest leaf
inline constexpr std::uint32_t MODEL_MATERIAL_NAME_SIZE = 64;
inline constexpr std::uint32_t MODEL_MAP_NAME_SIZE = 260;

struct TModelMaterial {
  char name[MODEL_MATERIAL_NAME_SIZE];
  char map[MODEL_MAP_NAME_SIZE];  // the texture's file name, without folders
  CMTexture* texture;             // the texture cache's
};

// The bytes of a model file whose parts the tree uses in place; freed with the tree.
class CMapFileData : public CMGlobalData {
 public:
  explicit CMapFileData(std::unique_ptr<std::uint8_t[]> bytes) : mBytes(std::move(bytes)) {}
  const std::uint8_t* Bytes() const { return mBytes.get(); }

 private:
  std::unique_ptr<std::uint8_t[]> mBytes;
};

class C3DTxtLoader {
 public:
  static constexpr std::uint32_t FLAG_COMPRESS_ANIM = 1;   // meshes keep their animation quantised
  static constexpr std::uint32_t FLAG_SKIP_ANIM = 2;       // an S4F's mesh animation is not read
  static constexpr std::uint32_t FLAG_WRITE_COPY = 4;      // also written with '5' for the cache character
  static constexpr std::uint32_t FLAG_NO_CACHE = 8;        // no S4F is read or written
  static constexpr std::uint32_t FLAG_CACHE_BESIDE = 16;   // the S4F is read and written beside its model

  explicit C3DTxtLoader(std::uint32_t flags = 0) : mFlags(flags) {}
  // Deletes the frame tree (meshes included) unless it was taken.
  ~C3DTxtLoader();
  C3DTxtLoader(const C3DTxtLoader&) = delete;
  C3DTxtLoader& operator=(const C3DTxtLoader&) = delete;

  // Loads the model of an S3F path: its S4F cache when that exists and the S3F is not
  // newer (or missing), else the S3F, which is then cached (as it is with `rewrite`). The
  // cache the game writes lives in the user's cache folder (UserCacheName), so that the data
  // may be installed read-only; an S4F shipped beside its model is read when the user's cache
  // has none. With FLAG_CACHE_BESIDE (the developer's asset pass, which builds the caches
  // that ship) only the S4F beside the model is read and written.
  static std::unique_ptr<C3DTxtLoader> LoadModel(const char* path, std::uint32_t flags, bool rewrite);
  // The user's cache file of a model path: "<cache folder>/models" followed by the model's
  // absolute path with its next-to-last character made '4'; false for a path of three
  // characters or fewer.
  static bool UserCacheName(const char* path, std::string& out);
  // The cache name of a model path: its next-to-last character made `digit`; false for a
  // path of three characters or fewer.
  static bool CacheName(const char* path, char digit, std::string& out);

  // Parses an S3F file; every content error is fatal.
  void ParseS3F(const char* path);
  // Parses S3F text. With PARSER_ERRORS_FATAL every error is fatal; with
  // PARSER_ERRORS_RETURN the first error is kept (GetError) and the model is left empty.
  bool ParseS3FText(const void* data, std::size_t size, EParserErrors errors);
  // Writes the loaded model's S4F through a temporary file; a file that cannot be written
  // is skipped silently.
  void WriteS4F(const char* path) const;
  // The S4F bytes of the loaded model.
  std::vector<std::uint8_t> EncodeS4F() const;
  // Reads an S4F file; false (with a warning, the model left empty) when it cannot be read
  // or anything in it is out of order.
  bool ReadS4F(const char* path);
  // The same from the file's bytes, which the model keeps (mesh animation used in place).
  bool ReadS4FBytes(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, const char* name);

  // Hands the frame tree to the caller (who deletes it with DeleteFrameTree).
  CMFrame* TakeRoot();
  // Drops the tree and materials.
  void Clear();
  const std::string& GetError() const { return mError; }
  bool WasReadFromCache() const { return mFromCache; }

  CMFrame* mRoot = nullptr;
  std::vector<TModelMaterial> mMaterials;
  std::uint32_t mFrameCount = 0;
  float mAnimLength = 0.0f;  // seconds: 30 frames a second
  std::uint32_t mFlags;
  std::string mPath;  // the S3F path it was loaded for

 private:
  friend class CS3FReader;
  std::string mError;
  bool mFromCache = false;
};

// A material's texture: from the texture cache by its map name; a 32-bit texture whose
// name holds "@" is alpha-tested, a name with "&" unlit; given a device texture when it
// has none.
CMTexture* FetchModelTexture(const char* mapName);
