/*
 * Turns a Direct3D texture object into the GL texture to draw with. Resolve picks an overload of
 * For by the object's real type. For finds the entry under the object's Id, creates or refills the
 * GL texture through DefineLevels when needed, and returns its name and target. Binding or
 * deleting a texture changes GL's binding state, so those steps raise mTouched, which TakeTouched
 * reports once. All but TakeTouched may call GL and so need a current context.
 */
#include "platform/gfx/gl/GfxGlTextures.h"

#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "platform/gfx/gl/GfxGlFormats.h"

#include <epoxy/gl.h>

namespace {

// Allocates every level (filled from `levels` when `upload`) of the bound texture, counted.
void DefineLevels(GLenum target, const GfxGlFormat& format, const GfxRecordingImageLevels& levels, bool upload,
                  GfxDeviceCounters& counters) {
  if (upload) ++counters.uploads;
  for (std::uint32_t level = 0; level < levels.Count(); ++level) {
    D3DSURFACE_DESC desc{};
    levels.Describe(level, 0, D3DPOOL_DEFAULT, &desc);
    // A target's bytes are not asked for: the GL texture holds what is drawn into it.
    const std::vector<std::uint8_t>* bytes = upload ? &levels.Bytes(level) : nullptr;
    // Null data makes GL allocate the level without filling it. An empty byte list is treated the
    // same way, so uploadBytes counts just the bytes handed to GL.
    const void* data = bytes && !bytes->empty() ? bytes->data() : nullptr;
    if (data) counters.uploadBytes += bytes->size();
    const GLint glLevel = static_cast<GLint>(level);
    const GLsizei w = static_cast<GLsizei>(desc.Width);
    const GLsizei h = static_cast<GLsizei>(desc.Height);
    // A pixelFormat of 0 marks a compressed format, for which GL needs the size in bytes instead
    // of a pixel layout and type.
    if (format.pixelFormat == 0) {
      if (data) {
        glCompressedTexImage2D(target, glLevel, format.internalFormat, w, h, 0, static_cast<GLsizei>(bytes->size()), data);
      } else {
        // Compressed storage cannot be left undefined through glCompressedTexImage2D.
        glTexImage2D(target, glLevel, static_cast<GLint>(format.internalFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
      }
    } else {
      glTexImage2D(target, glLevel, static_cast<GLint>(format.internalFormat), w, h, 0, format.pixelFormat,
                   format.pixelType, data);
    }
  }
}

}  // namespace

// A null pointer fails both casts and, like an object of any other type, gives an empty binding.
GfxGlTextureBinding GfxGlTextures::Resolve(IDirect3DBaseTexture9* texture) {
  if (auto* plain = dynamic_cast<GfxRecordingTexture*>(texture)) return For(*plain);
  if (auto* cube = dynamic_cast<GfxRecordingCubeTexture*>(texture)) return For(*cube);
  return {};
}

// Reading clears the flag, so a caller that gets true must act on it then: the next call gives
// false until another bind or delete.
bool GfxGlTextures::TakeTouched() {
  bool touched = mTouched;
  mTouched = false;
  return touched;
}

GfxGlTextureBinding GfxGlTextures::For(GfxRecordingTexture& texture) {
  if (texture.IsDead()) return {};
  D3DSURFACE_DESC desc{};
  texture.GetLevelDesc(0, &desc);
  const GfxGlFormat* format = GfxGlFindFormat(desc.Format);
  if (!format) return {};
  const bool target = (texture.Usage() & D3DUSAGE_RENDERTARGET) != 0;
  // Creates the entry on first use, with name 0 meaning that no GL texture exists yet. The checks
  // above come first so that a dead or unsupported texture leaves no entry behind.
  Entry& entry = mEntries[texture.Id()];
  const std::uint64_t generation = texture.Levels().Generation();
  if (entry.name == 0) {
    glGenTextures(1, &entry.name);
    entry.target = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, entry.name);
    mTouched = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.Levels().Count() - 1));
    // The one stored channel is read as red; the swizzle moves it to alpha and makes the colours
    // 1, so the texture samples as white with its alpha.
    if (format->format == D3DFMT_A8) {
      const GLint whiteWithAlpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, whiteWithAlpha);
    }
    DefineLevels(GL_TEXTURE_2D, *format, texture.Levels(), !target, mCounters);
    entry.generation = generation;
  } else if (!target && entry.generation != generation) {
    // The same GL name is kept and each level defined again. Render targets never come here, since
    // a refill would replace what was drawn into them.
    glBindTexture(GL_TEXTURE_2D, entry.name);
    mTouched = true;
    DefineLevels(GL_TEXTURE_2D, *format, texture.Levels(), true, mCounters);
    entry.generation = generation;
  }
  return {entry.name, entry.target};
}

GfxGlTextureBinding GfxGlTextures::For(GfxRecordingCubeTexture& texture) {
  if (texture.IsDead()) return {};
  D3DSURFACE_DESC desc{};
  texture.GetLevelDesc(0, &desc);
  const GfxGlFormat* format = GfxGlFindFormat(desc.Format);
  if (!format) return {};
  const bool target = (texture.Usage() & D3DUSAGE_RENDERTARGET) != 0;
  Entry& entry = mEntries[texture.Id()];
  const std::uint64_t generation = texture.Generation();
  const bool fresh = entry.name == 0;
  if (fresh) {
    glGenTextures(1, &entry.name);
    entry.target = GL_TEXTURE_CUBE_MAP;
    glBindTexture(GL_TEXTURE_CUBE_MAP, entry.name);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.GetLevelCount() - 1));
  }
  // One generation covers the whole cube, so a change to a single face refills every face, each
  // counted as its own upload.
  if (fresh || (!target && entry.generation != generation)) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, entry.name);
    mTouched = true;
    for (GLenum face = 0; face < GfxRecordingCubeTexture::FACES; ++face) {
      // GL numbers the cube faces consecutively in the order +X, -X, +Y, -Y, +Z, -Z, so face 3 is
      // -Y.
      DefineLevels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, *format, texture.Face(face), !target, mCounters);
    }
    entry.generation = generation;
  }
  return {entry.name, entry.target};
}

// An unknown id is ignored. Deleting a bound texture makes GL fall back to texture 0, hence the
// touched flag.
void GfxGlTextures::Forget(std::uint32_t id) {
  auto it = mEntries.find(id);
  if (it == mEntries.end()) return;
  glDeleteTextures(1, &it->second.name);
  mEntries.erase(it);
  mTouched = true;
}

void GfxGlTextures::ForgetAll() {
  for (auto& [id, entry] : mEntries) glDeleteTextures(1, &entry.name);
  mEntries.clear();
  mTouched = true;
}
