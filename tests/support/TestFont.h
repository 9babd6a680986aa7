#pragma once
// A TrueType face built in memory for tests, with metrics that no FreeType version moves:
// 1024 units to the em, every glyph a solid box from (64, 0) to (448, 640) with an advance
// of 512, the ascender 768 and the descender -256. Opened at 16 pixels (1 pixel = 64 units)
// every line is 16 pixels high and every glyph has a 6 x 10 bitmap (an 8 x 12 cell), an
// advance of 8, x offset 1 and y offset 2. The space (code 32) has no outline; codes 33 to
// 125 have the box; '~' (126) and every other code have no glyph. The glyphs carry no
// instructions, but the face says it may, so FreeType keeps its own hinter off them.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

namespace testfont {

inline void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}
inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

}  // namespace testfont

// The face's file; `box` sets the glyph's box (x0, y0, x1, y1) in font units.
inline std::string BuildBoxFont(int32_t x0 = 64, int32_t y0 = 0, int32_t x1 = 448, int32_t y1 = 640) {
  using testfont::Put16;
  using testfont::Put32;
  constexpr uint32_t kFirstCode = 32, kLastCode = 125;
  constexpr uint32_t kGlyphs = 1 + (kLastCode - kFirstCode + 1);  // .notdef, then one per code

  // glyf and loca: .notdef and the space are empty; the rest are boxes.
  std::string glyph;
  Put16(glyph, 1);  // one contour
  Put16(glyph, static_cast<uint32_t>(x0) & 0xFFFF);
  Put16(glyph, static_cast<uint32_t>(y0) & 0xFFFF);
  Put16(glyph, static_cast<uint32_t>(x1) & 0xFFFF);
  Put16(glyph, static_cast<uint32_t>(y1) & 0xFFFF);
  Put16(glyph, 3);  // the contour's last point
  Put16(glyph, 0);  // no instructions
  for (int i = 0; i < 4; ++i) glyph += static_cast<char>(1);  // on-curve, 16-bit deltas
  // Clockwise: (x0, y0), (x0, y1), (x1, y1), (x1, y0).
  const int32_t dx[4] = {x0, 0, x1 - x0, 0};
  const int32_t dy[4] = {y0, y1 - y0, 0, y0 - y1};
  for (int32_t d : dx) Put16(glyph, static_cast<uint32_t>(d) & 0xFFFF);
  for (int32_t d : dy) Put16(glyph, static_cast<uint32_t>(d) & 0xFFFF);
  while (glyph.size() % 4) glyph += '\0';

  std::string glyf, loca;
  for (uint32_t g = 0; g < kGlyphs; ++g) {
    Put32(loca, static_cast<uint32_t>(glyf.size()));
    const bool empty = g == 0 || g == 1;  // .notdef and the space
    if (!empty) glyf += glyph;
  }
  Put32(loca, static_cast<uint32_t>(glyf.size()));

  std::string hmtx;
  for (uint32_t g = 0; g < kGlyphs; ++g) {
    Put16(hmtx, 512);
    Put16(hmtx, g <= 1 ? 0 : static_cast<uint32_t>(x0));
  }

  std::string head;
  Put32(head, 0x00010000);
  Put32(head, 0x00010000);
  Put32(head, 0);           // checksum adjustment
  Put32(head, 0x5F0F3CF5);  // magic
  Put16(head, 0x000B);      // baseline at 0, left side bearing at 0, integer scaling
  Put16(head, 1024);        // units per em
  for (int i = 0; i < 4; ++i) Put32(head, 0);  // created, modified
  Put16(head, 0);
  Put16(head, 0);
  Put16(head, static_cast<uint32_t>(x1));
  Put16(head, static_cast<uint32_t>(y1));
  Put16(head, 0);  // mac style
  Put16(head, 8);  // lowest readable size
  Put16(head, 2);  // direction hint
  Put16(head, 1);  // long offsets in loca
  Put16(head, 0);

  std::string hhea;
  Put32(hhea, 0x00010000);
  Put16(hhea, 768);
  Put16(hhea, static_cast<uint32_t>(-256) & 0xFFFF);
  Put16(hhea, 0);    // line gap
  Put16(hhea, 512);  // largest advance
  Put16(hhea, 0);
  Put16(hhea, 0);
  Put16(hhea, static_cast<uint32_t>(x1));
  Put16(hhea, 1);  // caret slope rise
  Put16(hhea, 0);
  Put16(hhea, 0);
  for (int i = 0; i < 4; ++i) Put16(hhea, 0);
  Put16(hhea, 0);  // metric data format
  Put16(hhea, kGlyphs);

  std::string maxp;
  Put32(maxp, 0x00010000);
  Put16(maxp, kGlyphs);
  Put16(maxp, 4);  // points
  Put16(maxp, 1);  // contours
  Put16(maxp, 0);
  Put16(maxp, 0);
  Put16(maxp, 2);  // zones
  for (int i = 0; i < 5; ++i) Put16(maxp, 0);
  Put16(maxp, 1);  // largest instructions: the face may be hinted
  Put16(maxp, 0);
  Put16(maxp, 0);

  std::string cmap;
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);  // Windows
  Put16(cmap, 1);  // Unicode
  Put32(cmap, 12);
  Put16(cmap, 4);
  Put16(cmap, 16 + 2 * 4 * 2);  // length for two segments
  Put16(cmap, 0);
  Put16(cmap, 4);  // two segments
  Put16(cmap, 4);
  Put16(cmap, 1);
  Put16(cmap, 0);
  Put16(cmap, kLastCode);
  Put16(cmap, 0xFFFF);
  Put16(cmap, 0);
  Put16(cmap, kFirstCode);
  Put16(cmap, 0xFFFF);
  Put16(cmap, static_cast<uint32_t>(1 - static_cast<int32_t>(kFirstCode)) & 0xFFFF);  // code 32 is glyph 1
  Put16(cmap, 1);
  Put16(cmap, 0);
  Put16(cmap, 0);

  std::string name;
  Put16(name, 0);
  Put16(name, 0);
  Put16(name, 6);

  std::string post;
  Put32(post, 0x00030000);
  for (int i = 0; i < 7; ++i) Put32(post, i == 3 ? 1 : 0);  // fixed pitch

  struct TTable {
    const char* tag;
    const std::string* data;
  };
  const std::vector<TTable> tables = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
                                      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name},
                                      {"post", &post}};
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, static_cast<uint32_t>(tables.size()));
  Put16(out, 128);
  Put16(out, 3);
  Put16(out, static_cast<uint32_t>(tables.size() * 16 - 128));
  uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
  std::string body;
  for (const TTable& table : tables) {
    out.append(table.tag, 4);
    Put32(out, 0);  // checksums are not read
    Put32(out, offset + static_cast<uint32_t>(body.size()));
    Put32(out, static_cast<uint32_t>(table.data->size()));
    body += *table.data;
    while (body.size() % 4) body += '\0';
  }
  return out + body;
}

}  // namespace testsupport
