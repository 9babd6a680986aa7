#pragma once
// CMUITextureTable: the UI's textures seam over the texture cache. The UI holds textures as
// 32-bit handles; each handle remembers its folder and name, so that a texture the cache has
// since flushed is simply asked for again when it is next drawn.
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMTexture;

class CMUITextureTable : public CUITextures {
 public:
  // Installs itself as the texture cache's removal listener while it lives.
  CMUITextureTable();
  ~CMUITextureTable() override;
  CMUITextureTable(const CMUITextureTable&) = delete;
  CMUITextureTable& operator=(const CMUITextureTable&) = delete;

  // The same folder and name (any case) give the same handle.
  TUITexture FindTexture(const char* folder, const char* name) override;
  // The texture of a handle, loaded again when the cache let it go; null for 0 or an unknown handle.
  CMTexture* Resolve(uint32_t handle);
  // A texture the engine owns itself, given a handle of its own.
  uint32_t AddOwned(CMTexture* texture);

  // TGA images only (the widgets that read pixels are given TGA files).
  bool LoadImagePixels(const char* folder, const char* name, TUIImagePixels& out) override;
  // A managed 32-bit texture, so a device reset keeps its picture.
  uint32_t CreateSquareTexture(int32_t side) override;
  void FillSquareTexture(uint32_t handle, const uint32_t* pixels, int32_t width, int32_t height) override;
  void ReleaseSquareTexture(uint32_t handle) override;
  // Read from the texture's first level once, and again after the texture changed.
  bool IsOpaque(uint32_t handle) override;
  // The engine's table behind the UI's textures, past any filter in front of it; null when
  // the UI's handles are not the engine's.
  static CMUITextureTable* Behind(CUITextures& textures) {
    return dynamic_cast<CMUITextureTable*>(&textures.HandleOwner());
  }

 private:
  struct TEntry {
    std::string folder;
    std::string name;
    CMTexture* texture = nullptr;
    bool owned = false;
    const CMTexture* opaqueChecked = nullptr;  // the texture `opaque` was read from
    bool opaque = false;
  };
  static void OnTextureRemoved(const CMTexture* texture);

  std::vector<TEntry> mEntries;  // handle = index + 1
  std::map<std::string, uint32_t> mByKey;
};

// The texture the UI hands the texture cache for a texture it cannot load: 256 x 256 pixels,
// pixel i of colour (i x 111) mod 2^24, opaque, with its device texture made. With the
// DebugMode setting on, "MISSING TEXTURE: %s" is logged.
CMTexture* CreateMissingTexture(const char* path);
