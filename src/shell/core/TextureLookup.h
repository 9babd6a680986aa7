#pragma once
// FindTexture: the shared texture lookup by folder and name. A campaign's own copy comes
// first, then the given folder, then the fallback folder; each name is remembered under one
// key, so "TREE.TGA" in "DATA/OBJECTS" and "tree.dds" in "DATA\OBJECTS" load once.
//
// Textures come from the texture cache through the texture source seam (the engine's cache
// in the program, a recording one in tests); a texture is a 32-bit handle, 0 for none.
#include "kernel/containers/KernelArray.h"
#include "kernel/containers/KernelHashIndex.h"

#include <cstdint>

inline constexpr uint32_t TEXTURE_LOOKUP_KEY_SIZE = 260;

class ITextureSource {
 public:
  virtual ~ITextureSource() = default;
  // The cache's folder stack: an empty folder makes names be taken as they are.
  virtual void PushFolder(const char* folder) = 0;
  virtual void PopFolder() = 0;
  // The texture of a file path ("DATA/OBJECTS/TREE.TGA"); 0 when none could be made.
  virtual uint32_t GetTexture(const char* path) = 0;
};
void SetTextureSource(ITextureSource* source);

struct TTextureLookupEntry {
  char key[TEXTURE_LOOKUP_KEY_SIZE];  // first: the index finds records by their leading name
  uint32_t handle;
};

// The table of textures found so far, with its index. Made at start-up with the other global
// managers and deleted at shutdown; FindTexture works without one, only without memory.
class CTextureLookupTable {
 public:
  int32_t Find(const char* key) const;
  uint32_t Handle(int32_t index) const { return mEntries[static_cast<uint32_t>(index)].handle; }
  void Add(const char* key, uint32_t handle);
  void Reset();
  uint32_t Count() const { return mEntries.mArrayCount; }

 private:
  CKArray<TTextureLookupEntry> mEntries{0, 32};
  CKHashIndex mIndex;
};
extern CTextureLookupTable* gTextureLookup;

// The key of a folder and a name: "%s/%s", "\" as "/", the last four characters (the
// extension) cut, upper-cased.
void TextureLookupKey(const char* name, const char* folder, char (&key)[TEXTURE_LOOKUP_KEY_SIZE]);

uint32_t FindTexture(const char* name, const char* folder, bool optional, bool skipCampaign);
// True when the path with ".TGA", else with ".DDS", names a file.
bool TextureFileExists(const char* path);
// Empties the table, so that textures are looked up again (a campaign's paths changed).
void ResetSystemLookups();

// The loaded campaign's folder, searched first; null or "" for none. The game sets it.
void SetTextureCampaignFolder(const char* folder);
// The folder tried last, null for none (the briefing sets "DATA/UI/TEXTURES").
void SetTextureFallbackFolder(const char* folder);
