#include "engine/effects/DamageDecal.h"

#include "engine/device/Device.h"
#include "engine/maths/Matrix.h"
#include "engine/textures/Texture.h"
#include "engine/effects/DecalQuads.h"
#include "kernel/maths/KernelRandom.h"

#include <algorithm>

namespace {

// One seed for every damage decal, restarted by each construction from a constant: which
// mark a full decal overwrites is a matter of looks, never of the battle.
constexpr std::uint32_t kMarkSeed = 0xDA4A6Eu;
std::uint32_t gMarkSeed = kMarkSeed;

}  // namespace

CDamageDecal::CDamageDecal(CMTexture* texture0, CMTexture* texture1, CMTexture* texture2)
    : mTextures{texture0, texture1, texture2} {
  gMarkSeed = kMarkSeed;
}

void CDamageDecal::AddMark(const CDamageMark& mark) {
  if (mCount < MAX_MARKS) {
    mMarks[mCount++] = mark;
    return;
  }
  mMarks[RandomStep(gMarkSeed) & (MAX_MARKS - 1)] = mark;
}

void CDamageDecal::SortMarks(const std::function<std::int32_t(const CDamageMark&, const CDamageMark&)>& compare) {
  std::stable_sort(mMarks, mMarks + mCount,
                   [&compare](const CDamageMark& a, const CDamageMark& b) { return compare(a, b) < 0; });
}

void CDamageDecal::SetTextures(CMTexture* texture0, CMTexture* texture1, CMTexture* texture2) {
  mTextures[0] = texture0;
  mTextures[1] = texture1;
  mTextures[2] = texture2;
}

void CDamageDecal::Render(CMDevice* device, const CMMatrix& view) {
  if (!device || mCount == 0) return;
  CMTexture* first = mTextures[0];
  // Bound directly: the alpha test stays as it is. The device's stage-0 cache is cleared after.
  device->SetStageTexture(0, first);
  device->SetTransform(D3DTS_WORLD, CMMatrix());
  device->LightingOff();
  device->EnableFog(false);
  device->SetStageModulate(0);
  device->DisableStage(1);
  device->EnableAlphaBlend(true);
  if (mAlphaBlend) {
    device->SetBlendFunc(6, 7);
  } else {
    device->SetBlendFunc(1, 1);
  }
  device->EnableZWrite(false);
  device->SetSpecular(false);

  constexpr float kCell = 0.125f;
  const float width = first && first->mWidth ? static_cast<float>(first->mWidth) : 1.0f;
  const float height = first && first->mHeight ? static_cast<float>(first->mHeight) : 1.0f;
  const CMDecalAxes axes(view);
  {
    CMDecalQuadStream quads(*device);
    // Texture 0 is bound first; every change of group draws what was queued with the old one.
    std::uint32_t bound = 0;
    for (std::uint32_t i = 0; i < mCount; ++i) {
      const CDamageMark& mark = mMarks[i];
      const std::uint32_t group = mark.group % 3u;
      if (group != bound) {
        quads.Flush();
        bound = group;
        device->SetStageTexture(0, mTextures[group]);
      }
      const auto column = static_cast<float>(mark.cell & 7u);
      const auto row = static_cast<float>((mark.cell / 8u) & 7u);
      const CMDecalCell uv{column * kCell + 0.5f / width, row * kCell + 0.5f / height,
                           (column + 1.0f) * kCell - 0.5f / width, (row + 1.0f) * kCell - 0.5f / height};
      quads.Add(mark.position, mark.size, axes, uv, mark.colour);
    }
  }
  device->SetBlendFunc(6, 7);
  device->EnableZWrite(true);
  device->SetShadeMode(D3DSHADE_GOURAUD);
  device->ClearStageTexture();
}
