/*
 * Resolves a folder and name to a texture handle, remembering successes in an optional global
 * table. Paths and table keys are built by the same function, so the extension asked for never
 * matters: it is cut, and ".TGA" is added again for loading. Changing the campaign or fallback
 * folder does not empty the table; ResetSystemLookups does that.
 */
#include "shell/core/TextureLookup.h"

#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelPath.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CTextureLookupTable* gTextureLookup = nullptr;

namespace {

ITextureSource* gTextureSource = nullptr;
std::string gCampaignFolder;
std::string gFallbackFolder;
// Kept apart from the string because an empty fallback folder still counts as set; only null turns
// it off.
bool gHasFallback = false;

// The key's form is the form every step tests.
std::string BasePath(const char* first, const char* second) {
  char joined[TEXTURE_LOOKUP_KEY_SIZE];
  TextureLookupKey(second, first, joined);
  return joined;
}

uint32_t Load(const std::string& base) {
  return gTextureSource ? gTextureSource->GetTexture((base + ".TGA").c_str()) : 0;
}

}  // namespace

void SetTextureSource(ITextureSource* source) { gTextureSource = source; }

int32_t CTextureLookupTable::Find(const char* key) const {
  if (mEntries.mArrayCount == 0) return -1;
  return mIndex.Find(key, mEntries.mArray, sizeof(TTextureLookupEntry));
}

void CTextureLookupTable::Add(const char* key, uint32_t handle) {
  // Zeroed first, so a key cut to 259 characters stays terminated.
  TTextureLookupEntry entry{};
  std::strncpy(entry.key, key, TEXTURE_LOOKUP_KEY_SIZE - 1);
  entry.handle = handle;
  mEntries.add(entry);
  mIndex.Build(mEntries.mArray, sizeof(TTextureLookupEntry), mEntries.mArrayCount);
}

void CTextureLookupTable::Reset() {
  // Count and index are emptied together, so the index cannot lead to records past the count.
  mEntries.mArrayCount = 0;
  mIndex.Clear();
}

void TextureLookupKey(const char* name, const char* folder, char (&key)[TEXTURE_LOOKUP_KEY_SIZE]) {
  const int written = std::snprintf(key, TEXTURE_LOOKUP_KEY_SIZE, "%s/%s", folder, name);
  // snprintf returns the length it wanted, which can exceed the buffer, so it is clamped to 259.
  const std::size_t length =
      written < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(written), TEXTURE_LOOKUP_KEY_SIZE - 1);
  // "DATA/OBJECTS/TREE.TGA" has 21 characters and is cut at 17; under four characters, the key
  // becomes empty.
  key[length >= 4 ? length - 4 : 0] = 0;
  KernelFixSlashes(key);
  KernelStrUpr(key);
}

bool TextureFileExists(const char* path) {
  std::string fixed = path;
  KernelFixSlashes(fixed.data());
  return FileExists((fixed + ".TGA").c_str()) || FileExists((fixed + ".DDS").c_str());
}

uint32_t FindTexture(const char* name, const char* folder, bool optional, bool skipCampaign) {
  char key[TEXTURE_LOOKUP_KEY_SIZE];
  TextureLookupKey(name, folder, key);
  if (gTextureLookup) {
    // A hit returns before PushFolder, which keeps push and pop paired. The key holds neither
    // campaign nor fallback folder.
    const int32_t found = gTextureLookup->Find(key);
    if (found >= 0) return gTextureLookup->Handle(found);
  }
  if (gTextureSource) gTextureSource->PushFolder("");
  uint32_t handle = 0;
  if (!gCampaignFolder.empty() && !skipCampaign) {
    const std::string base = BasePath(gCampaignFolder.c_str(), (std::string(folder) + "/" + name).c_str());
    if (TextureFileExists(base.c_str())) handle = Load(base);
  }
  // Also reached when the campaign's file exists but gave no texture.
  if (handle == 0) {
    const std::string base = BasePath(folder, name);
    if (TextureFileExists(base.c_str())) {
      handle = Load(base);
    } else if (gHasFallback) {
      const std::string fallback = BasePath(gFallbackFolder.c_str(), name);
      // A required texture is requested even when no file exists, leaving the outcome to the
      // source; an optional one gives 0.
      if (!optional || TextureFileExists(fallback.c_str())) handle = Load(fallback);
    } else if (!optional) {
      handle = Load(base);
    }
  }
  // Failures are not stored, so the next call searches again.
  if (handle != 0 && gTextureLookup) gTextureLookup->Add(key, handle);
  if (gTextureSource) gTextureSource->PopFolder();
  return handle;
}

void ResetSystemLookups() {
  if (gTextureLookup) gTextureLookup->Reset();
}

void SetTextureCampaignFolder(const char* folder) { gCampaignFolder = folder ? folder : ""; }

void SetTextureFallbackFolder(const char* folder) {
  gHasFallback = folder != nullptr;
  gFallbackFolder = folder ? folder : "";
}
