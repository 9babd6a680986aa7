/*
 * Builds a fixed set of vertex declarations from constant element tables and holds them for the
 * life of the object. The slot number ties everything together: it indexes the tables, the created
 * declarations and both lookups. Construction either fills every slot or ends in a fatal report,
 * and the destructor relies on that.
 */
#include "engine/device/ZorvikFX.h"

#include "kernel/diagnostics/KernelReport.h"

namespace {

// Every element reads from stream 0. Offsets are written by hand, so inserting an element means
// moving each one after it.
constexpr D3DVERTEXELEMENT9 Element(std::uint16_t offset, D3DDECLTYPE type, D3DDECLUSAGE usage,
                                    std::uint8_t usageIndex = 0) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
}

// Position, normal and one coordinate pair: 24 + 8 = 32 bytes per vertex.
constexpr D3DVERTEXELEMENT9 kSlot0[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), D3DDECL_END};
// Slot 0 with one extra float after the position, which moves the rest by 4 bytes and makes the
// vertex 36.
constexpr D3DVERTEXELEMENT9 kSlot1[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), Element(12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 1),
    Element(16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL), Element(28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END};
// Slot 0 with tangent and binormal before the coordinates, 56 bytes in all.
constexpr D3DVERTEXELEMENT9 kSlot2[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),  Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),  Element(36, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL),
    Element(48, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), D3DDECL_END};
// Slot 2 with the same extra float as slot 1, giving 60 bytes.
constexpr D3DVERTEXELEMENT9 kSlot3[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),  Element(12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD, 1),
    Element(16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),   Element(28, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),
    Element(40, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL), Element(52, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END};
constexpr D3DVERTEXELEMENT9 kSlot4[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), D3DDECL_END};
constexpr D3DVERTEXELEMENT9 kSlot5[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                        Element(12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_TEXCOORD), D3DDECL_END};
// The four weights take 16 bytes and the packed indices 4, so the normal starts at 12 + 16 + 4 =
// 32 and the vertex is 52 bytes.
constexpr D3DVERTEXELEMENT9 kSlot6[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT),
    Element(28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES),
    Element(32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(44, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END};
// Slot 6 plus tangent and binormal: 52 + 24 = 76 bytes.
constexpr D3DVERTEXELEMENT9 kSlot7[] = {
    Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    Element(12, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_BLENDWEIGHT),
    Element(28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES),
    Element(32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    Element(44, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),
    Element(56, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL),
    Element(68, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
    D3DDECL_END};
constexpr D3DVERTEXELEMENT9 kSlot8[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                        Element(12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TEXCOORD),
                                        Element(16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1), D3DDECL_END};

// Entries must stay in slot order, since GetDec and Elements callers pass the position in this
// array.
constexpr const D3DVERTEXELEMENT9* kSlots[CZorvikFX::DECLARATION_COUNT] = {kSlot0, kSlot1, kSlot2, kSlot3, kSlot4,
                                                                          kSlot5, kSlot6, kSlot7, kSlot8};
// The order the declarations are made in, fixed so that a device's creation numbers (and
// the tests that read them) come out the same on every run.
constexpr std::uint32_t kCreationOrder[CZorvikFX::DECLARATION_COUNT] = {2, 0, 8, 6, 7, 3, 1, 5, 4};

}  // namespace

CZorvikFX::CZorvikFX(IDirect3DDevice9* device) {
  // The creation order must name each slot exactly once; one left out would stay null and fail the
  // check below. Results are not looked at here because a failed creation shows up as a null
  // entry.
  for (std::uint32_t slot : kCreationOrder) device->CreateVertexDeclaration(kSlots[slot], &mDecs[slot]);
  for (std::uint32_t slot = 0; slot < DECLARATION_COUNT; ++slot) {
    if (!mDecs[slot]) {
      // Release what was made first: a fatal hook that throws must not leak them.
      for (IDirect3DVertexDeclaration9*& dec : mDecs) {
        if (dec) dec->Release();
        dec = nullptr;
      }
      KernelFatalErrorF("Missing Vertex Dec %d", static_cast<int>(slot));
    }
  }
}

CZorvikFX::~CZorvikFX() {
  for (std::uint32_t i = 0; i < DECLARATION_COUNT; ++i) {
    // Holds because the constructor does not finish normally with an empty slot.
    KASSERT(mDecs[i]);
    mDecs[i]->Release();
  }
}

// Returns the held pointer without adding a reference, so it is good only while this object lives.
// A slot of 9 or more gives null.
IDirect3DVertexDeclaration9* CZorvikFX::GetDec(std::uint32_t slot) const {
  return slot < DECLARATION_COUNT ? mDecs[slot] : nullptr;
}

// Static, so a layout can be read without a device or an instance.
const D3DVERTEXELEMENT9* CZorvikFX::Elements(std::uint32_t slot) {
  return slot < DECLARATION_COUNT ? kSlots[slot] : nullptr;
}

