/*
 * Decides where a model comes from and where its cache goes. LoadModel tries the user's cache,
 * then the one beside the model, then parses the S3F, and writes a cache after a parse or on
 * request. The parse entry points empty the loader first and let CS3FReader fill it.
 */
#include "engine/models/3DTxtLoader.h"

#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/models/S3FReader.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "kernel/files/KernelFileSystem.h"
#include "platform/os/OsFolders.h"

#include <cstring>
#include <filesystem>
#include <system_error>

C3DTxtLoader::~C3DTxtLoader() { Clear(); }

// The flags, path and error text are kept, so ParseS3FText can drop a partial model and still
// report why.
void C3DTxtLoader::Clear() {
  DeleteFrameTree(&mRoot);
  mMaterials.clear();
  mFrameCount = 0;
  mAnimLength = 0.0f;
  mFromCache = false;
}

CMFrame* C3DTxtLoader::TakeRoot() {
  CMFrame* root = mRoot;
  mRoot = nullptr;
  return root;
}

bool C3DTxtLoader::CacheName(const char* path, char digit, std::string& out) {
  const std::size_t length = path ? std::strlen(path) : 0;
  if (length <= 3) return false;
  out.assign(path, length);
  // "tank.s3f" has 8 characters, so index 6 changes and the name becomes "tank.s4f".
  out[length - 2] = digit;
  return true;
}

bool C3DTxtLoader::UserCacheName(const char* path, std::string& out) {
  std::string beside;
  if (!CacheName(path, '4', beside)) return false;
  std::error_code error;
  // Normalising removes "." and ".." parts, so different spellings of one path share a cache file,
  // while equal names in different folders stay apart.
  const std::filesystem::path absolute = std::filesystem::absolute(beside, error).lexically_normal();
  if (error) return false;
  out = OsCacheFolder() + "/models" + absolute.string();
  return true;
}

CMTexture* FetchModelTexture(const char* mapName) {
  CMTexture* texture = TexCacheGetTexture(mapName, 0, -1);
  // The alpha test needs both the "@" and the 32-bit format; the unlit flag below depends on the
  // name alone.
  if (texture->mPixelFormat == 0x8888 && std::strchr(mapName, '@')) texture->mFlags |= CMTexture::FLAG_ALPHATEST;
  if (std::strchr(mapName, '&')) texture->mFlags |= CMTexture::FLAG_UNLIT;
  CMDevice* device = CMDevice::GetSystemDevice();
  if (!texture->mD3DTexture && device && device->HasDevice()) device->CreateTexture(texture, false);
  return texture;
}

void C3DTxtLoader::ParseS3F(const char* path) {
  Clear();
  CParserFile file(path, true, false);
  CS3FReader(*this, file, true).Read();
}

bool C3DTxtLoader::ParseS3FText(const void* data, std::size_t size, EParserErrors errors) {
  Clear();
  mError.clear();
  CParserFile file(data, size, false, nullptr, errors);
  if (CS3FReader(*this, file, errors == PARSER_ERRORS_FATAL).Read()) return true;
  Clear();
  return false;
}

std::unique_ptr<C3DTxtLoader> C3DTxtLoader::LoadModel(const char* path, std::uint32_t flags, bool rewrite) {
  auto loader = std::make_unique<C3DTxtLoader>(flags);
  loader->mPath = path ? path : "";
  std::string beside, user;
  const bool cached = !(flags & FLAG_NO_CACHE) && CacheName(path, '4', beside);
  const bool besideOnly = (flags & FLAG_CACHE_BESIDE) != 0;
  const bool userCached = cached && !besideOnly && UserCacheName(path, user);
  // A cache stands while its S3F is missing or was not written after it.
  const auto fresh = [path](const std::string& cache) {
    return FileExists(cache.c_str()) && (!FileExists(path) || CompareFileTimes(path, cache.c_str()) >= 0);
  };
  // The user's cache goes first; a stale, missing or damaged one falls through to the next source.
  bool read = userCached && fresh(user) && loader->ReadS4F(user.c_str());
  if (!read && cached && fresh(beside)) read = loader->ReadS4F(beside.c_str());
  if (!read) loader->ParseS3F(path);
  if (!read || rewrite) {
    if (besideOnly && cached) {
      loader->WriteS4F(beside.c_str());
    } else if (userCached) {
      // A failure to make the folders is ignored here, since WriteS4F skips a file it cannot
      // write.
      std::error_code ignored;
      std::filesystem::create_directories(std::filesystem::path(user).parent_path(), ignored);
      loader->WriteS4F(user.c_str());
    }
  }
  std::string copy;
  // The name is worked out afresh instead of using `cached`, so the copy is written even with
  // FLAG_NO_CACHE.
  if ((flags & FLAG_WRITE_COPY) && CacheName(path, '5', copy)) loader->WriteS4F(copy.c_str());
  return loader;
}
