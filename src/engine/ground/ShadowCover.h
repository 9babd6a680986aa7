#pragma once
// CMShadowCover: where a frame's casters lie in the shadow texture, on a coarse grid of cells
// over it. The receiver pass multiplies the ground by the shadow texture; a tile whose part of
// the texture no caster reached is multiplied by white there, which leaves its pixels as they
// are, so the pass may leave it out (as long as the fog does not reach it either).
//
// Points go through a matrix to the texture's homogeneous coordinates (s, t, q): the texel is
// (s / q, t / q) in [0, 1]. What is marked is larger than what was drawn: the bounding box of
// each caster's points grown by the margin (a texel or two: the texture's filter reads one
// texel beyond a lookup, and rounding), kept inside the grid as the texture's clamp keeps
// lookups inside it. A shape's own box is taken as it is: a margin on both sides would leave
// in tiles whose lookups read only white. A caster partly behind the eye (q <= 0 at some point
// but not all) marks the whole texture; one wholly behind it is clipped away and marks nothing.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

class CMMatrix;

class CMShadowCover {
 public:
  static constexpr std::uint32_t CELLS = 128;  // a side

  // The cells one caster marks: none, a box of cells (first and last column and row), or the
  // whole texture.
  struct TCellBox {
    std::int32_t u0 = 0, v0 = 0, u1 = -1, v1 = -1;
    bool all = false;
    bool Empty() const { return !all && (u1 < u0 || v1 < v0); }
    // The box of both.
    void Add(const TCellBox& other);
    bool Meets(const TCellBox& other) const;
  };

  void Clear();
  void MarkAll() { mAll = true; }
  // How far (in texture coordinates) beyond a caster's points what it drew may be read.
  void SetMargin(float margin) { mMargin = margin; }
  // One caster: `count` points of three floats, `stride` bytes apart. Returns the cells it
  // marks (as if nothing were marked yet).
  TCellBox Mark(const CMMatrix& toTexture, const void* points, std::size_t stride, std::size_t count);
  void Mark(const TCellBox& box);
  // How many cells are marked (every one when All()).
  std::uint32_t Count() const;
  // Whether a shape with these points (a tile's corners) may meet a marked cell; true
  // whenever one of them lies behind the eye.
  bool Touches(const CMMatrix& toTexture, const void* points, std::size_t stride, std::size_t count) const;
  bool Empty() const;
  bool All() const { return mAll; }
  // The cells of either.
  void Add(const CMShadowCover& other);
  // The marked cells as boxes of whole cells, rows of one mask taken together. Only when not
  // All().
  template <class Visit>
  void ForEachRect(Visit visit) const {
    for (std::uint32_t v = 0; v < CELLS;) {
      const TRow& row = mRows[v];
      std::uint32_t end = v + 1;
      while (end < CELLS && mRows[end] == row) ++end;
      for (std::uint32_t u = 0; row.any() && u < CELLS;) {
        if (!row.test(u)) {
          ++u;
          continue;
        }
        std::uint32_t last = u;
        while (last + 1 < CELLS && row.test(last + 1)) ++last;
        TCellBox box;
        box.u0 = static_cast<std::int32_t>(u), box.v0 = static_cast<std::int32_t>(v);
        box.u1 = static_cast<std::int32_t>(last), box.v1 = static_cast<std::int32_t>(end - 1);
        visit(box);
        u = last + 1;
      }
      v = end;
    }
  }

 private:
  // The cells of the points' box grown by `margin`: none when every point lies behind the eye,
  // all when some do.
  static TCellBox Box(const CMMatrix& toTexture, const void* points, std::size_t stride, std::size_t count,
                      float margin);

  using TRow = std::bitset<CELLS>;
  // The cells u0..u1 of a row.
  static TRow Span(std::int32_t u0, std::int32_t u1);

  std::array<TRow, CELLS> mRows{};  // bit u of row v: cell (u, v)
  bool mAll = false;
  float mMargin = 1.0f / CELLS;
};
