#pragma once
// CZorvikFX: the nine vertex declarations of the engine's shader paths, by slot. Slot 8
// declares its colour as texture coordinate 0; slots 6 and 7 carry four blend weights and
// four blend indices packed as a colour, for skinned meshes.

#include "platform/gfx/GfxInterfaces.h"

#include <cstdint>

class CZorvikFX {
 public:
  static constexpr std::uint32_t DECLARATION_COUNT = 9;

  // Creates every declaration; a slot left empty is a fatal report.
  explicit CZorvikFX(IDirect3DDevice9* device);
  ~CZorvikFX();
  CZorvikFX(const CZorvikFX&) = delete;
  CZorvikFX& operator=(const CZorvikFX&) = delete;

  IDirect3DVertexDeclaration9* GetDec(std::uint32_t slot) const;

  // The elements of a slot, ending with D3DDECL_END.
  static const D3DVERTEXELEMENT9* Elements(std::uint32_t slot);

 private:
  IDirect3DVertexDeclaration9* mDecs[DECLARATION_COUNT] = {};
};
