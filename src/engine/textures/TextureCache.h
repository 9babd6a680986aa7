#pragma once
// The texture cache: every texture of the game by name. A name is looked up in the current
// folder of a folder stack, loaded once (NAME.DDS through the D3DX loader first, else the
// name itself as a TGA image) and kept, with a level, until it is flushed or removed. A
// request never fails: a texture that cannot be loaded is a placeholder (flag 0x1000),
// cached under its name like any other. Every cached texture must be square; one that is
// not is a fatal report.
//
// Records are keyed by the full path with its extension replaced by "TGA" ("TGA" appended
// when the last path component has none), so NAME.DDS and NAME.TGA of one folder share a
// record; keys compare without regard to case, and a key of 256 characters or more is cut
// to its last 255. Lookups compare a hash byte and the key length before the text.

#include "engine/textures/Texture.h"
#include "kernel/containers/KernelArray.h"

#include <cstdint>

inline constexpr std::uint32_t TEXCACHE_NAME_SIZE = 256;
inline constexpr std::uint32_t TEXCACHE_PATH_SIZE = 292;

struct CTexCacheRecord {
  char mName[TEXCACHE_NAME_SIZE];     // as requested (its last 255 characters when longer)
  char mKeyPath[TEXCACHE_NAME_SIZE];  // the key, in the case given
  CMTexture* mTexture;                // owned by the record
  std::int8_t mLevel;
  std::uint8_t mKeyLength;
  std::uint8_t mKeyHash;              // low byte of the key's hash, upper-cased
};

struct CTexCacheFolder {
  char mPath[TEXCACHE_PATH_SIZE];
};

// Made by TexCacheInit, gone after TexCacheShutdown.
extern CKArray<CTexCacheRecord>* gZorvikTexCache;
extern CKArray<CTexCacheFolder>* gZorvikTexCachePathStack;

// Called after each texture the cache loads, so that long loads keep the music going.
using CMKeepAliveCallback = void (*)();
// Makes a texture (owned by the caller) to stand in for a path that could not be loaded,
// or returns null for the built-in pattern.
using CMPlaceholderProvider = CMTexture* (*)(const char* path);

void TexCacheInit();
// The folder stack must be empty (pushes and pops come in pairs). Textures still cached are
// released and deleted.
void TexCacheShutdown();

// Makes `folder` current, keeping the current one on the stack.
void TexCachePushPath(const char* folder);
// Goes back to the folder pushed last; with an empty stack nothing changes.
void TexCachePopPath();
// The current folder ("" at start).
const char* TexCacheGetPath();

// The texture of `name` in the current folder, loaded on first request; never null. A level
// below 0 stands for the default level. With `noCreate`, a TGA texture gets no Direct3D
// texture (its image stays).
CMTexture* TexCacheGetTexture(const char* name, std::uint32_t unused = 0, int level = -1, bool noCreate = false);
// The name (or, without `wantName`, the key) of the record holding the texture; null when none does.
const char* TexCacheFindName(const CMTexture* texture, bool wantName);
// Releases and deletes the texture and drops every record holding it.
void TexCacheRemove(CMTexture* texture);
// Releases and drops every record of this level or below; -1 drops every record.
void TexCacheFlush(int level);

// The level of requests that give none: 0, or 1 while unit textures are loaded.
void TexCacheSetDefaultLevel(int level);
void TexCacheSetKeepAlive(CMKeepAliveCallback callback);
void TexCacheSetPlaceholderProvider(CMPlaceholderProvider provider);
// Told of every texture the cache releases and deletes, just before it goes, so that whoever
// keeps its address (the UI's texture handles) lets go of it. One listener; null for none.
using CMTextureRemovedCallback = void (*)(const CMTexture* texture);
void TexCacheSetRemovedCallback(CMTextureRemovedCallback callback);
CMPlaceholderProvider TexCacheGetPlaceholderProvider();

// Loads a texture from a full path: the path with its extension made ".DDS" through D3DX,
// else the path itself as TGA (made a device texture unless `noCreate` or there is no device).
CMTexture* LoadTextureFile(const char* fullPath, bool noCreate);
