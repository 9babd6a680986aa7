#pragma once
// A text target that keeps every glyph quad, flush and clip that text drawing gives it, and
// installs itself while it lives.
#include "engine/fonts/TextTarget.h"

#include <cstdint>
#include <vector>

class RecordingTextTarget : public CMTextTarget {
 public:
  struct TGlyph {
    float x[4];
    float y[4];
    float u[4];
    float v[4];
    // The top-left corner, rounded: where tests expect a glyph.
    int32_t Left() const { return static_cast<int32_t>(x[3]); }
    int32_t Top() const { return static_cast<int32_t>(y[0]); }
  };

  RecordingTextTarget() : mPrevious(GetTextTarget()) { SetTextTarget(this); }
  ~RecordingTextTarget() override { SetTextTarget(mPrevious); }

  void AddGlyph(const float x[4], const float y[4], const float u[4], const float v[4]) override {
    TGlyph g;
    for (int i = 0; i < 4; ++i) g.x[i] = x[i], g.y[i] = y[i], g.u[i] = u[i], g.v[i] = v[i];
    glyphs.push_back(g);
  }
  void FlushGlyphs(uint32_t pass) override { flushes.push_back(pass); }
  KernelRect GetClip() override { return clip; }
  void SetClip(const KernelRect& c) override {
    clip = c;
    clips.push_back(c);
  }

  std::vector<TGlyph> glyphs;
  std::vector<uint32_t> flushes;
  std::vector<KernelRect> clips;
  KernelRect clip{0, 0, 1024, 768};

 private:
  CMTextTarget* mPrevious;
};
