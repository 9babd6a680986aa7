/*
 * Keeps one texture per key, so that repeated requests share an object instead of reading the file
 * again. A request is joined to the current folder, reduced to a key and looked up; on a miss
 * LoadTextureFile tries a DDS file, then a TGA, and the result is recorded with a level that later
 * decides which flushes delete it. TexCacheInit must come before requests and path changes, and
 * pushed folders must be popped before TexCacheShutdown.
 */
#include "engine/textures/TextureCache.h"

#include "engine/device/Device.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>
#include <cstring>
#include <string>

CKArray<CTexCacheRecord>* gZorvikTexCache = nullptr;
CKArray<CTexCacheFolder>* gZorvikTexCachePathStack = nullptr;

namespace {

CTexCacheFolder gCurrentFolder{};
int gDefaultLevel = 0;
CMKeepAliveCallback gKeepAlive = nullptr;
CMPlaceholderProvider gPlaceholderProvider = nullptr;
CMTextureRemovedCallback gRemovedCallback = nullptr;

void CopyPath(char* to, std::size_t room, const char* from) {
  std::snprintf(to, room, "%s", from ? from : "");
}

// The last `keep` characters of a text that is `keep` + 1 long or longer.
std::string Tail(const std::string& text, std::size_t keep) {
  return text.size() > keep ? text.substr(text.size() - keep) : text;
}

// The path with the extension of its last component replaced by `extension`; a last
// component without one gets `appended`.
std::string WithExtension(const std::string& path, const char* extension, const char* appended) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "maps.v2/rock" has no extension and gets
  // `appended`.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    return path.substr(0, dot + 1) + extension;
  }
  return path + appended;
}

// Folds only ASCII letters, so the result does not depend on the locale. Strings of different
// length differ at the shorter one's terminator, which ends the loop.
bool SameKey(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

void DeleteTexture(CMTexture* texture) {
  if (!texture) return;
  // Called while the texture is still whole, so the callback can drop its own uses of the pointer
  // before it dies.
  if (gRemovedCallback) gRemovedCallback(texture);
  texture->Release();
  delete texture;
}

}  // namespace

void TexCacheInit() {
  if (!gZorvikTexCache) gZorvikTexCache = new CKArray<CTexCacheRecord>(0, 32);
  if (!gZorvikTexCachePathStack) gZorvikTexCachePathStack = new CKArray<CTexCacheFolder>(0, 32);
  gCurrentFolder.mPath[0] = '\0';
}

void TexCacheShutdown() {
  KASSERT(gZorvikTexCachePathStack->mArrayCount == 0 && "gZorvikTexCachePathStack->NumElements() == 0");
  // Has to precede the deletes, since the flush walks the array. Texture pointers obtained from
  // the cache are dead afterwards.
  TexCacheFlush(-1);
  delete gZorvikTexCache;
  gZorvikTexCache = nullptr;
  delete gZorvikTexCachePathStack;
  gZorvikTexCachePathStack = nullptr;
  gCurrentFolder.mPath[0] = '\0';
}

void TexCachePushPath(const char* folder) {
  KASSERT(gZorvikTexCachePathStack);
  // The stack holds the folders to return to, not the current one. From an empty path, pushing A
  // and then B leaves the empty path and A on it, and names resolve under B alone, not A/B.
  gZorvikTexCachePathStack->add(gCurrentFolder);
  CopyPath(gCurrentFolder.mPath, sizeof gCurrentFolder.mPath, folder);
}

void TexCachePopPath() {
  KASSERT(gZorvikTexCachePathStack);
  CKArray<CTexCacheFolder>& stack = *gZorvikTexCachePathStack;
  // An extra pop is ignored and leaves the current folder as it is.
  if (stack.mArrayCount == 0) return;
  gCurrentFolder = stack[stack.mArrayCount - 1];
  stack.remove(stack.mArrayCount - 1);
}

// Points into the shared buffer, so the text changes with the next push or pop.
const char* TexCacheGetPath() { return gCurrentFolder.mPath; }

CMTexture* TexCacheGetTexture(const char* name, std::uint32_t /*unused*/, int level, bool noCreate) {
  KASSERT(gZorvikTexCache);
  const std::string requested = name ? name : "";
  const std::string full =
      gCurrentFolder.mPath[0] ? std::string(gCurrentFolder.mPath) + "/" + requested : requested;
  // "rock.dds" and "rock.tga" both become "rock.TGA" and share a record, whereas plain "rock"
  // becomes "rockTGA" and gets its own. The key is cut from the front, which keeps the file name
  // and leaves room for the terminator.
  const std::string key = Tail(WithExtension(full, "TGA", "TGA"), TEXCACHE_NAME_SIZE - 1);
  // The hash has to ignore case just as SameKey does, or a name in other capitals would miss its
  // record.
  const std::uint8_t hash = static_cast<std::uint8_t>(KernelStringHashNoCase(key.c_str()));
  const auto length = static_cast<std::uint8_t>(key.size());

  for (const CTexCacheRecord& record : *gZorvikTexCache) {
    // Hash and length reject most records cheaply; a one-byte hash has many collisions, so the
    // full comparison decides.
    if (record.mKeyHash == hash && record.mKeyLength == length && SameKey(record.mKeyPath, key.c_str())) {
      return record.mTexture;
    }
  }

  CTexCacheRecord record{};
  CopyPath(record.mName, sizeof record.mName, Tail(requested, TEXCACHE_NAME_SIZE - 1).c_str());
  CopyPath(record.mKeyPath, sizeof record.mKeyPath, key.c_str());
  record.mKeyLength = length;
  record.mKeyHash = hash;
  // Gives a texture even when no file loads, so a placeholder is recorded too and the disk is not
  // tried again while its record stays.
  record.mTexture = LoadTextureFile(full.c_str(), noCreate);
  // A negative level selects the default in force at this moment; changing the default later does
  // not touch existing records.
  record.mLevel = static_cast<std::int8_t>(level >= 0 ? level : gDefaultLevel);
  gZorvikTexCache->add(record);
  if (gKeepAlive) gKeepAlive();
  // The built-in placeholder is 32 x 32 and passes this test.
  if (record.mTexture->mWidth != record.mTexture->mHeight) {
    KernelFatalErrorF("Texture %s is a non-square texture.", full.c_str());
  }
  return record.mTexture;
}

const char* TexCacheFindName(const CMTexture* texture, bool wantName) {
  if (!gZorvikTexCache || !texture) return nullptr;
  for (const CTexCacheRecord& record : *gZorvikTexCache) {
    // The result points into the record itself, so it should not be kept across calls that add or
    // remove textures.
    if (record.mTexture == texture) return wantName ? record.mName : record.mKeyPath;
  }
  return nullptr;
}

void TexCacheRemove(CMTexture* texture) {
  if (!texture) return;
  if (gZorvikTexCache) {
    // Runs from the end because removing an entry shifts the ones after it. A texture that has no
    // record is still deleted below.
    for (std::uint32_t i = gZorvikTexCache->mArrayCount; i-- > 0;) {
      if ((*gZorvikTexCache)[i].mTexture == texture) gZorvikTexCache->remove(i);
    }
  }
  DeleteTexture(texture);
}

void TexCacheFlush(int level) {
  if (!gZorvikTexCache) return;
  CKArray<CTexCacheRecord>& records = *gZorvikTexCache;
  for (std::uint32_t i = records.mArrayCount; i-- > 0;) {
    // Level 2 deletes records of level 2 and lower and keeps 3 and up; -1 deletes all of them.
    if (level == -1 || records[i].mLevel <= level) {
      CMTexture* texture = records[i].mTexture;
      // The pointer is saved first because the slot is reused, and the record goes before the
      // texture, so the removal callback no longer finds it by name.
      records.remove(i);
      DeleteTexture(texture);
    }
  }
}


void TexCacheSetDefaultLevel(int level) { gDefaultLevel = level; }
void TexCacheSetKeepAlive(CMKeepAliveCallback callback) { gKeepAlive = callback; }
void TexCacheSetPlaceholderProvider(CMPlaceholderProvider provider) { gPlaceholderProvider = provider; }
CMPlaceholderProvider TexCacheGetPlaceholderProvider() { return gPlaceholderProvider; }
void TexCacheSetRemovedCallback(CMTextureRemovedCallback callback) { gRemovedCallback = callback; }

CMTexture* LoadTextureFile(const char* fullPath, bool noCreate) {
  const std::string path = fullPath ? fullPath : "";
  const std::string dds = WithExtension(path, "DDS", ".DDS");
  // A DDS beside the requested file wins: "rock.tga" and "rock" both try "rock.DDS" first. Its
  // Direct3D texture is made while loading, so `noCreate` has no effect on it.
  auto* texture = new CMTexture(dds.c_str(), CMTexture::MODE_IMAGE_FILE);
  if (texture->mWidth != 0) return texture;
  DeleteTexture(texture);
  // The requested path is used unchanged and its contents are read as TGA whatever the extension.
  texture = new CMTexture(path.c_str(), CMTexture::MODE_TGA);
  CMDevice* device = CMDevice::GetSystemDevice();
  // With `noCreate`, or without a device, the pixels stay in memory and the caller has to make the
  // Direct3D texture.
  if (!noCreate && device) device->CreateTexture(texture, true);
  return texture;
}
