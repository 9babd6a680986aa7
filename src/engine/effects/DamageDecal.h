#pragma once
// The battle's marks (craters, scorch marks, debris): up to 1024 static camera-facing quads
// from an 8 x 8 atlas in one of three textures, scattered by the battle display and drawn
// every frame. When all 1024 are used a new mark replaces an earlier one picked at random,
// so marks stay until overwritten.

#include "engine/scene/Renderer.h"

#include <cstdint>
#include <functional>

class CMTexture;

struct CDamageMark {
  float position[3];
  float size;              // half the quad's side, world units
  std::uint32_t colour;    // 0xAARRGGBB
  std::uint8_t group;      // the texture drawn is group modulo 3
  std::uint8_t cell;       // 0..63 of the 8 x 8 atlas: column cell AND 7, row cell / 8
};

class CDamageDecal : public CMDecal {
 public:
  static constexpr std::uint32_t MAX_MARKS = 1024;

  // Restarts the marks' generator (shared by every instance) from its constant.
  CDamageDecal(CMTexture* texture0, CMTexture* texture1, CMTexture* texture2);

  void AddMark(const CDamageMark& mark);
  // No marks left (a store filled afresh each frame).
  void Clear() { mCount = 0; }
  // The marks in the order `compare` gives (negative: a before b); marks that compare equal
  // keep their order, so a frame's order never depends on the sort's own choices.
  void SortMarks(const std::function<std::int32_t(const CDamageMark&, const CDamageMark&)>& compare);
  // The three textures again (the groups' sheets changed).
  void SetTextures(CMTexture* texture0, CMTexture* texture1, CMTexture* texture2);
  CMTexture* GetTexture(std::uint32_t group) const { return mTextures[group % 3u]; }
  // The marks as quads, one draw per run of marks of one texture (at most 2048 quads);
  // nothing at all when there are none.
  void Render(CMDevice* device, const CMMatrix& view) override;

  std::uint32_t GetCount() const { return mCount; }
  const CDamageMark& GetMark(std::uint32_t index) const { return mMarks[index]; }

  std::uint8_t mAlphaBlend = 0;  // 0: additive

 private:
  CDamageMark mMarks[MAX_MARKS] = {};
  std::uint32_t mCount = 0;
  CMTexture* mTextures[3];
};
