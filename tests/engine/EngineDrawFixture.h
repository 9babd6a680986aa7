#pragma once
// A device on the recording backend with the texture cache running and a private folder
// for data files, plus readers of what was drawn: the draw calls in the call log, the state
// a draw was made with, and the bytes of a buffer.

#include "DeviceFixture.h"

#include "engine/textures/TextureCache.h"
#include "engine/device/VertexBuffer.h"
#include "platform/gfx/GfxRecordingResources.h"

#include <cstring>
#include <string>
#include <vector>

// The value of the last call starting with `prefix` (such as "SetRenderState(19, ") made
// before draw number `draw` (from 0) of the calls named `drawCall`; "" when none was.
inline std::string StateBeforeDraw(const GfxRecordingBackend& backend, const std::string& prefix, std::size_t draw = 0,
                                   const std::string& drawCall = "DrawIndexedPrimitive") {
  std::string value;
  std::size_t draws = 0;
  for (const std::string& line : backend.Log()) {
    if (line.rfind(drawCall + "(", 0) == 0 && draws++ == draw) return value;
    if (line.rfind(prefix, 0) == 0) value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
  }
  return "";
}

class EngineDrawFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create();
    TexCacheInit();
    folder = testsupport::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    while (gZorvikTexCachePathStack->mArrayCount) TexCachePopPath();
    TexCacheShutdown();
    DeviceFixture::TearDown();
  }

  void Write(const std::string& name, const std::string& text) { testsupport::WriteFileBytes(folder + "/" + name, text); }
  std::string Path(const std::string& name) const { return folder + "/" + name; }

  // The lines of indexed draws, in order.
  std::vector<std::string> Draws() const { return backend.Calls("DrawIndexedPrimitive"); }
  std::string StateAtDraw(const std::string& prefix, std::size_t draw = 0,
                          const std::string& drawCall = "DrawIndexedPrimitive") const {
    return StateBeforeDraw(backend, prefix, draw, drawCall);
  }
  // A buffer's bytes as records of T.
  template <class T>
  static std::vector<T> Records(const CMVertexBuffer* buffer, std::size_t count) {
    auto* recording = dynamic_cast<GfxRecordingVertexBuffer*>(buffer->GetD3DBuffer());
    std::vector<T> out(count);
    if (recording && recording->Data().size() >= count * sizeof(T)) std::memcpy(out.data(), recording->Data().data(), count * sizeof(T));
    return out;
  }

  std::string folder;
};
