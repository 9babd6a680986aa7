#include "engine/models/3DTxtLoader.h"

#include "engine/device/Device.h"
#include "engine/models/Frame.h"
#include "engine/models/S3FReader.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureCache.h"
#include "kernel/files/KernelFileSystem.h"

#include <cstring>

C3DTxtLoader::~C3DTxtLoader() { Clear(); }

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
  out[length - 2] = digit;
  return true;
}

CMTexture* FetchModelTexture(const char* mapName) {
  CMTexture* texture = TexCacheGetTexture(mapName, 0, -1);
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
  std::string cache;
  const bool cached = !(flags & FLAG_NO_CACHE) && CacheName(path, '4', cache);
  bool read = false;
  // The cache stands while its S3F is missing or was not written after it.
  if (cached && FileExists(cache.c_str()) && (!FileExists(path) || CompareFileTimes(path, cache.c_str()) >= 0)) {
    read = loader->ReadS4F(cache.c_str());
  }
  if (!read) loader->ParseS3F(path);
  if (cached && (!read || rewrite)) loader->WriteS4F(cache.c_str());
  std::string copy;
  if ((flags & FLAG_WRITE_COPY) && CacheName(path, '5', copy)) loader->WriteS4F(copy.c_str());
  return loader;
}
