#pragma once
// CFontAtlasCache: the font atlas kept between runs in the player's cache folder, so that a
// start renders no glyph. The file holds a key and the atlas (CFontAtlas::Save): the key names
// every face asked for, in order, by its path, pixel height, size and checksum, and the
// FreeType that rendered it. A key that differs (a face changed, another screen height, another
// FreeType) or a file that is cut or damaged is passed over; the atlas is then built and the file
// replaced. A cache that cannot be read or written costs only the build.
//
// File: "SALIENT FONT ATLAS" and a newline, key length (u32 LE) and key, atlas length (u32 LE)
// and atlas, CRC32 of everything before it (u32 LE).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CFontAtlas;

class CFontAtlasCache {
 public:
  // The cache file at `path` (a path on disk); an empty path keeps nothing.
  explicit CFontAtlasCache(std::string path) : mPath(std::move(path)) {}
  // "font-atlas.bin" in the cache folder ($XDG_CACHE_HOME/salient, default ~/.cache/salient).
  static std::string DefaultPath();

  // Adds a face (a game path) at a pixel height to the key. A face that cannot be read makes a
  // key no file matches.
  void AddFace(const char* path, int32_t height);

  // An empty atlas restored from the file when it holds this key; false otherwise.
  bool Load(CFontAtlas& atlas) const;
  // Replaces the file with the atlas (built with its images kept) under this key; false, with a
  // log line, when it could not be written.
  bool Store(const CFontAtlas& atlas) const;

 private:
  std::string mPath;
  std::string mKey;
  // Each face file's size and checksum as the key writes them, by path.
  std::vector<std::pair<std::string, std::string>> mSums;
  bool mUnreadable = false;
};
