#pragma once
// S3F model texts made on the spot for tests and benchmarks: a flat grid of quads standing
// upright (the file's x and z, so the engine's x and y), facing -z, with its texture spread
// over it. Header-only; it needs no test framework.

#include <cstdio>
#include <string>

namespace testsupport {

struct GridModel {
  int columns = 1;          // quads across
  int rows = 1;             // quads up
  float size = 1.0f;        // width and height of a quad
  int frames = 1;
  bool animated = false;    // MESHANIM: every frame rises by one unit
  const char* map = "SKIN.TGA";
  const char* name = "BODY";
};

// Positions (columns + 1) x (rows + 1), each with one texture coordinate, so the mesh has
// that many vertices and 2 x columns x rows faces.
inline std::string GridModelS3F(const GridModel& m) {
  std::string text;
  char line[256];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof(line), format, values...);
    text += line;
  };
  const int across = m.columns + 1, up = m.rows + 1;
  const int positions = across * up, faces = 2 * m.columns * m.rows;
  add("VERSION 1\nFRAMES %d\nMATS 1\nMAT SKIN\nMAP %s\n", m.frames, m.map);
  add("[%s]\nFACECOUNT %d\nVERTCOUNT %d\nMAT SKIN\nMESHANIM %s\n", m.name, faces, positions,
      m.animated ? "true" : "false");
  std::string corners;
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.columns; ++c) {
      const int a = r * across + c + 1, b = a + 1, d = a + across, e = d + 1;
      // Counter-clockwise seen from the front, as the modelling tool writes them.
      add("f [%d, %d, %d]\nf [%d, %d, %d]\n", a, e, d, a, b, e);
      char pair[96];
      std::snprintf(pair, sizeof(pair), "tf [%d, %d, %d]\ntf [%d, %d, %d]\n", a, e, d, a, b, e);
      corners += pair;
    }
  }
  add("TVERTS %d\n", positions);
  for (int r = 0; r < up; ++r)
    for (int c = 0; c < across; ++c) add("tv [%g, %g, 0]\n", 0.5 * c / m.columns, 0.5 - 0.5 * r / m.rows);
  text += corners;
  for (int k = 1; k <= m.frames; ++k) {
    add("[%s__FRM%d]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\n", m.name, k);
    if (k > 1 && !m.animated) continue;
    const float lift = m.animated ? static_cast<float>(k - 1) : 0.0f;
    for (int r = 0; r < up; ++r)
      for (int c = 0; c < across; ++c)
        add("v [%g, 0, %g] n [0, -1, 0]\n", (c - m.columns * 0.5) * m.size, r * m.size + lift);
  }
  return text;
}

}  // namespace testsupport
