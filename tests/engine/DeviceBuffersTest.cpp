/*
 * Runs the device's vertex buffers, index buffers, vertex declarations and draws on a recording
 * Direct3D 9 backend, then checks the logged calls, the resource counts and the messages. Creating
 * the device already makes resources of its own, so tests clear the log or note a count just
 * before the step they examine. Casting a Direct3D pointer to its recording class gives access to
 * what the interface does not show, such as creation numbers and stored indices. Messages collect
 * in `lines`, which is cleared in the same way.
 */
#include "DeviceFixture.h"

#include "engine/device/IndexBuffer.h"
#include "engine/device/VertexBuffer.h"
#include "engine/device/VertexFormat.h"
#include "engine/device/ZorvikFX.h"
#include "platform/gfx/GfxRecordingResources.h"
#include "support/Fatal.h"
#include "support/NumberedName.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DeviceBuffers = DeviceFixture;

// Gives the buffer's name as the backend's log writes it, so expected calls can be put together
// without knowing creation numbers in advance. The buffer must come from the recording backend, or
// the cast yields null.
std::string Id(IDirect3DVertexBuffer9* buffer) {
  return NumberedName("#", dynamic_cast<GfxRecordingVertexBuffer*>(buffer)->Id());
}

// A position takes 12 bytes, or 16 with RHW, a normal 12, each colour 4, and a texture coordinate
// set 8 unless its size bits say otherwise. For example, XYZ with a three-float and a one-float
// set is 12 + 12 + 4 = 28.
TEST(VertexFormat, SizesCountEachPartOnce) {
  struct Case {
    std::uint32_t fvf;
    std::uint32_t size;
  };
  const Case cases[] = {
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
      {D3DFVF_XYZ | D3DFVF_TEX1, 20},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 20},
      {D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1), 28},
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0), 28},
      {D3DFVF_XYZRHW, 16},
      {D3DFVF_XYZB1, 28},  // both position bits are set, so both sizes count
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
}

TEST_F(DeviceBuffers, TheNineVertexDeclarations) {
  Create();
  CZorvikFX* decs = device->GetVertexDeclarations();
  ASSERT_NE(decs, nullptr);
  // Made in the order 2, 0, 8, 6, 7, 3, 1, 5, 4: their creation numbers rise in that order.
  std::vector<std::uint32_t> ids;
  for (std::uint32_t slot : {2, 0, 8, 6, 7, 3, 1, 5, 4}) {
    ids.push_back(dynamic_cast<GfxRecordingVertexDeclaration*>(decs->GetDec(slot))->Id());
  }
  // Numbers without gaps also show that no other resource was created in between.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
  // Bytes per element, indexed by the declaration type: one to four floats, then the packed
  // colour. An element of another type would need this table extended.
  static constexpr std::uint32_t kTypeBytes[] = {4, 8, 12, 16, 4};
  // Expected vertex sizes in slot order.
  const std::uint32_t sizes[9] = {32, 36, 56, 60, 12, 16, 52, 76, 24};
  for (std::uint32_t slot = 0; slot < 9; ++slot) {
    auto* dec = dynamic_cast<GfxRecordingVertexDeclaration*>(decs->GetDec(slot));
    ASSERT_NE(dec, nullptr);
    // The elements are packed: each starts where the one before it ended, and the last ends
    // at the vertex size.
    std::uint32_t offset = 0;
    for (const D3DVERTEXELEMENT9& e : dec->Elements()) {
      // Stream 0xFF is the end marker of a Direct3D declaration, not an element.
      if (e.Stream == 0xFF) break;
      EXPECT_EQ(e.Stream, 0);
      EXPECT_EQ(e.Offset, offset) << "slot " << slot;
      offset += kTypeBytes[e.Type];
    }
    EXPECT_EQ(offset, sizes[slot]) << "slot " << slot;
  }
  const D3DVERTEXELEMENT9* slot8 = CZorvikFX::Elements(8);
  EXPECT_EQ(slot8[1].Type, D3DDECLTYPE_D3DCOLOR);
  EXPECT_EQ(slot8[1].Usage, D3DDECLUSAGE_TEXCOORD);  // the colour travels as texture coordinate 0
  EXPECT_EQ(slot8[1].UsageIndex, 0);
  EXPECT_EQ(slot8[2].UsageIndex, 1);
  const D3DVERTEXELEMENT9* slot6 = CZorvikFX::Elements(6);
  EXPECT_EQ(slot6[1].Usage, D3DDECLUSAGE_BLENDWEIGHT);
  // The four bone indices travel packed in one 4-byte colour value.
  EXPECT_EQ(slot6[2].Type, D3DDECLTYPE_D3DCOLOR);
  EXPECT_EQ(slot6[2].Usage, D3DDECLUSAGE_BLENDINDICES);
  const D3DVERTEXELEMENT9* slot1 = CZorvikFX::Elements(1);
  EXPECT_EQ(slot1[1].Usage, D3DDECLUSAGE_TEXCOORD);
  EXPECT_EQ(slot1[1].UsageIndex, 1);
}

TEST_F(DeviceBuffers, DrawingNothingMakesNoCall) {
  CMDevice& d = Create();
  CMVertexBuffer* buffer = d.CreateVertexBuffer(240, 0);
  // Creating the buffer is logged too, so the log is emptied before the draws.
  backend.ClearLog();
  d.DrawVertexBuffer(buffer, 0, D3DFVF_XYZ, 0, 0, 0);
  d.DrawVertexBuffer(buffer, 3, D3DFVF_XYZ, 0, 1, 0);  // no such primitive type
  // The buffer object only serves as a non-null pointer here; the type -1 is turned down before
  // any vertex is read.
  d.DrawPrimitiveUP(buffer, -1, D3DFVF_XYZ, 1, 0);
  EXPECT_THAT(backend.Log(), IsEmpty());
  d.DeleteVertexBuffer(buffer);
}

// A format of 0 means the device's default format, and a stride of 0 means the size worked out
// from the format. The first draw gets 12 + 8 = 20 that way.
TEST_F(DeviceBuffers, DrawsResolveFormatAndStride) {
  CMDevice& d = Create();
  CMVertexBuffer* buffer = d.CreateVertexBuffer(20 * 6, 0);
  backend.ClearLog();
  d.DrawVertexBuffer(buffer, 1, D3DFVF_XYZ | D3DFVF_TEX1, 0, 4, 0);
  // With neither a format nor a default this draw is dropped with a warning, so it adds nothing to
  // the expected log.
  d.DrawVertexBuffer(buffer, 2, 0, 2, 1, 0);  // no default format yet
  d.SetDefaultVertexFormat(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  const float vertices[3 * 4] = {};
  // Takes the default set above: format 2 + 64 = 66 and stride 12 + 4 = 16.
  d.DrawPrimitiveUP(vertices, 0, 0, 1, 0);
  // The given stride of 16 wins over the 12 bytes that a bare position would need.
  d.DrawPrimitiveUP(vertices, 0, D3DFVF_XYZ, 1, 16);
  std::string vb = Id(buffer->GetD3DBuffer());
  EXPECT_THAT(backend.Log(),
              ElementsAre("SetStreamSource(0, " + vb + ", 0, 20)", "SetFVF(258)", "DrawPrimitive(5, 0, 4)",
                          "SetFVF(66)", "DrawPrimitiveUP(4, 1, 16)", "SetFVF(2)", "DrawPrimitiveUP(4, 1, 16)"));
  EXPECT_TRUE(Warned("Invalid FVF - is zero"));
  // Four from the strip and one from each of the two draws from memory.
  EXPECT_EQ(Recording().PrimitivesDrawn(), 6u);

  lines.clear();
  // The buffer holds six vertices, 0 to 5, so a primitive starting at 5 runs out of them. The code
  // in the message is D3DERR_INVALIDCALL.
  d.DrawVertexBuffer(buffer, 2, D3DFVF_XYZ | D3DFVF_TEX1, 5, 1, 0);  // past the end of the buffer
  EXPECT_THAT(lines, ElementsAre("Failed D3D call: 8876086C"));
  d.DeleteVertexBuffer(buffer);
}

TEST_F(DeviceBuffers, IndexedDrawsUseTheSelectedQuadIndices) {
  CMDevice& d = Create();
  CMVertexBuffer* quads = nullptr;
  CMIndexBuffer* indices = nullptr;
  d.GetQuadBatch(&quads, &indices, nullptr);
  // Selected before the log is cleared, because the indexed draw uses whatever index buffer is set
  // and does not set one itself.
  ASSERT_EQ(indices->Select(), D3D_OK);
  backend.ClearLog();
  // Eight vertices make two quads of two triangles each, hence four primitives. The stride is 12 +
  // 4 + 8 = 24 and the format 2 + 64 + 256 = 322.
  d.DrawIndexed(quads, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, 8, 0, 4, 0);
  std::string vb = Id(quads->GetD3DBuffer());
  EXPECT_THAT(backend.Log(), ElementsAre("SetStreamSource(0, " + vb + ", 0, 24)", "SetFVF(322)",
                                         "DrawIndexedPrimitive(4, 0, 0, 8, 0, 4)"));
  EXPECT_EQ(Recording().PrimitivesDrawn(), 4u);
  // A failed indexed draw is not reported (too few vertices for two quads here).
  lines.clear();
  // With seven vertices the second quad's last one, number 7, is out of range. The draw fails
  // silently and the count of drawn primitives stays at 4.
  d.DrawIndexed(quads, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, 7, 0, 4, 0);
  EXPECT_THAT(lines, IsEmpty());
  EXPECT_EQ(Recording().PrimitivesDrawn(), 4u);
}

TEST_F(DeviceBuffers, IndexBufferFormats) {
  CMDevice& d = Create();
  // Flags 3 ask for both index sizes at once. The error comes before a buffer is registered, so
  // the count below stays at 1.
  EXPECT_FATAL(d.CreateIndexBuffer(6, 3), "Conflicting Index Buffer Formats");
  EXPECT_EQ(d.IndexBufferCount(), 1u);  // only the shared quad indices

  // Flags 0 fall back to 16-bit indices, so four of them take 8 bytes.
  CMIndexBuffer* plain = d.CreateIndexBuffer(4, 0);
  EXPECT_EQ(plain->GetFlags(), CMIndexBuffer::FLAG_16BIT);
  auto* plainIb = dynamic_cast<GfxRecordingIndexBuffer*>(plain->GetD3DBuffer());
  EXPECT_EQ(plainIb->Format(), D3DFMT_INDEX16);
  EXPECT_EQ(plainIb->Length(), 8u);
  EXPECT_EQ(plainIb->Pool(), D3DPOOL_MANAGED);
  plain->SetIndex(1, 77);  // not locked: nothing happens
  EXPECT_EQ(plainIb->Index(1), 0u);
  ASSERT_EQ(plain->Lock(), D3D_OK);
  plain->SetIndex(1, 0x12345);  // kept to 16 bits
  // Valid positions are 0 to 3; 4 is the first one past the end and is fatal while the buffer is
  // locked.
  EXPECT_FATAL(plain->SetIndex(4, 1), "position < mCount");
  plain->Unlock();
  // Only the low 16 bits of 0x12345 are kept, which leaves 0x2345.
  EXPECT_EQ(plainIb->Index(1), 0x2345u);

  CMIndexBuffer* wide = d.CreateIndexBuffer(3, CMIndexBuffer::FLAG_32BIT);
  auto* wideIb = dynamic_cast<GfxRecordingIndexBuffer*>(wide->GetD3DBuffer());
  EXPECT_EQ(wideIb->Format(), D3DFMT_INDEX32);
  ASSERT_EQ(wide->Lock(), D3D_OK);
  wide->SetIndex(2, 0x12345678u);
  wide->Unlock();
  EXPECT_EQ(wideIb->Index(2), 0x12345678u);

  d.DeleteIndexBuffer(plain);
  d.DeleteIndexBuffer(wide);
  // Null is accepted and ignored.
  d.DeleteIndexBuffer(nullptr);
}

// Buffers built with `new` never enter the device's lists. Deleting them through the device brings
// a warning, but the device still destroys them, so the caller must not delete them again.
TEST_F(DeviceBuffers, DeletingAnUnregisteredBufferWarnsAndStillDestroysIt) {
  CMDevice& d = Create();
  // Taken after the device is created, so that its own resources do not count as leftovers.
  std::uint32_t live = backend.LiveResourceCount();
  d.DeleteVertexBuffer(new CMVertexBuffer(d, 64, 0));
  EXPECT_TRUE(Warned("Failed to find VB when deleting."));
  d.DeleteIndexBuffer(new CMIndexBuffer(d, 6, 0));
  EXPECT_TRUE(Warned("Failed to find IB when deleting."));
  EXPECT_EQ(backend.LiveResourceCount(), live);
  d.DeleteVertexBuffer(nullptr);
}

TEST_F(DeviceBuffers, RawBuffersAreRegisteredWithTheirDescription) {
  CMDevice& d = Create();
  std::uint32_t registered = d.GetResources().VertexBufferCount();
  IDirect3DVertexBuffer9* raw = nullptr;
  ASSERT_EQ(d.CreateRawVertexBuffer(96, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &raw),
            D3D_OK);
  EXPECT_EQ(d.GetResources().VertexBufferCount(), registered + 1);
  // Takes the Direct3D pointer itself, since a raw buffer has no wrapper object to look it up by.
  d.UnregisterVertexBuffer(raw);
  EXPECT_EQ(d.GetResources().VertexBufferCount(), registered);

  // A length of zero is refused. The output pointer, which still held the earlier buffer, is set
  // to null, and nothing is registered.
  EXPECT_EQ(d.CreateRawVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &raw), D3DERR_INVALIDCALL);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(d.GetResources().VertexBufferCount(), registered);
}

TEST_F(DeviceBuffers, AFailedVertexBufferLockIsTriedOnceMore) {
  CMDevice& d = Create();
  CMVertexBuffer* buffer = d.CreateVertexBuffer(64, CMVertexBuffer::FLAG_DYNAMIC);
  void* data = nullptr;
  // This lock is kept open on purpose: it is what makes the backend refuse the next one.
  ASSERT_EQ(buffer->Lock(&data, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_TRUE(buffer->IsLocked());
  backend.ClearLog();
  lines.clear();
  void* again = nullptr;
  EXPECT_EQ(d.LockVertexBuffer(buffer->GetD3DBuffer(), &again, 0), D3DERR_INVALIDCALL);
  EXPECT_THAT(lines, ElementsAre("FAILED LOCK...."));
  // Two calls are the first try and its single repeat, though the failure is reported just once.
  // The log was cleared after the successful lock, so that one is not counted.
  EXPECT_EQ(backend.CallCount("Lock"), 2u);
  // The failed attempts leave the first lock in place, and one unlock is enough to end it.
  buffer->Unlock();
  EXPECT_FALSE(buffer->IsLocked());
  d.DeleteVertexBuffer(buffer);
}

}  // namespace
