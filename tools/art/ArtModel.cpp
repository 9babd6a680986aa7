/*
 * Builds object geometry in fixed point and prints it as text. A model collects triangle corners
 * per object, with normals worked out as faces are added, and keeps one parent-relative transform
 * per object and frame. Text() then merges equal corners, multiplies the transforms up the parent
 * chain and prints the result. Objects must be added before faces or transforms refer to them by
 * index, and those indexes are not range-checked.
 */
#include "tools/art/ArtModel.h"

#include <array>
#include <cstdio>
#include <map>

namespace {

constexpr std::int64_t kOne = 10000;

// Rounded division of a product by the rotation scale.
std::int64_t Scaled(std::int64_t v) { return v >= 0 ? (v + kOne / 2) / kOne : -((-v + kOne / 2) / kOne); }

// Newton's method in integers, giving the root rounded down. For 10 the estimates run 10, 5, 3 and
// then 3 again, which ends the loop. Zero and negative input return early, so v / x never divides
// by zero.
std::int64_t SquareRoot(std::int64_t v) {
  if (v <= 0) return 0;
  std::int64_t x = v, y = (x + 1) / 2;
  while (y < x) {
    x = y;
    y = (x + v / x) / 2;
  }
  return x;
}

// A fixed-point number as text: `digits` decimals, trailing zeros dropped.
std::string Number(std::int64_t value, int digits) {
  std::int64_t scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const bool negative = value < 0;
  const std::int64_t magnitude = negative ? -value : value;
  const std::int64_t whole = magnitude / scale, part = magnitude % scale;
  char text[48];
  if (part == 0) {
    std::snprintf(text, sizeof text, "%s%lld", negative ? "-" : "", static_cast<long long>(whole));
    return text;
  }
  // The fraction is padded with leading zeros to its full width; otherwise 1005 with 3 digits
  // would read 1.5 instead of 1.005.
  std::snprintf(text, sizeof text, "%s%lld.%0*lld", negative ? "-" : "", static_cast<long long>(whole), digits,
                static_cast<long long>(part));
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  return out;
}

TArtVec Sub(TArtVec a, TArtVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The unit normal (ten-thousandths) of a counter-clockwise triangle.
TArtVec Normal(TArtVec a, TArtVec b, TArtVec c) {
  // The cross product of two edges: (0,0,0), (1000,0,0), (0,1000,0) give (0,0,1000000), which
  // scales to (0,0,10000). Swapping two corners flips it.
  const TArtVec e = Sub(b, a), f = Sub(c, a);
  TArtVec n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
  // Brought down first, so that the square stays far inside 64 bits.
  while (n.x > 1000000 || n.x < -1000000 || n.y > 1000000 || n.y < -1000000 || n.z > 1000000 || n.z < -1000000) {
    n = {n.x / 16, n.y / 16, n.z / 16};
  }
  const std::int64_t length = SquareRoot(n.x * n.x + n.y * n.y + n.z * n.z);
  // Corners on one line or one spot have no normal, so up is returned instead of dividing by zero.
  if (length == 0) return {0, 0, kOne};
  return {n.x * kOne / length, n.y * kOne / length, n.z * kOne / length};
}

// Applies the rotation alone, as normals need; ArtApply adds the translation for positions. Each
// sum is rounded once, after its three products are added.
TArtVec Turn(const TArtTransform& t, TArtVec n) {
  return {Scaled(n.x * t.r[0][0] + n.y * t.r[1][0] + n.z * t.r[2][0]),
          Scaled(n.x * t.r[0][1] + n.y * t.r[1][1] + n.z * t.r[2][1]),
          Scaled(n.x * t.r[0][2] + n.y * t.r[1][2] + n.z * t.r[2][2])};
}

std::string Vec(TArtVec v, int digits) {
  std::string text = "[";
  text += Number(v.x, digits) + ", " + Number(v.y, digits) + ", " + Number(v.z, digits) + "]";
  return text;
}

}  // namespace

// Folds the angle into half a turn and remembers the sign, because the formula holds for 0 to 180
// degrees only. For 300 (30 degrees), p is 300 x 1500 = 450000 and 18000000000 / 3600000 gives
// 5000.
std::int64_t ArtSin(std::int64_t tenths) {
  std::int64_t a = tenths % 3600;
  // The remainder of a negative number is negative in C++; -900 becomes 2700 here, and the sine
  // -10000.
  if (a < 0) a += 3600;
  const bool negative = a >= 1800;
  if (negative) a -= 1800;
  // 4 x (180 - x) / (40500 - x (180 - x)) for x in degrees; here x in tenths, so 40500 x 100.
  const std::int64_t p = a * (1800 - a);
  const std::int64_t s = 4 * p * kOne / (4050000 - p);
  return negative ? -s : s;
}

std::int64_t ArtCos(std::int64_t tenths) { return ArtSin(tenths + 900); }

TArtTransform ArtTranslate(std::int64_t x, std::int64_t y, std::int64_t z) {
  TArtTransform t;
  t.t = {x, y, z};
  return t;
}

TArtTransform ArtRotateX(std::int64_t tenths) {
  TArtTransform t;
  const std::int64_t s = ArtSin(tenths), c = ArtCos(tenths);
  t.r[1][1] = c, t.r[1][2] = s, t.r[2][1] = -s, t.r[2][2] = c;
  return t;
}

// Positive angles turn +z towards +x, and +x towards -z.
TArtTransform ArtRotateY(std::int64_t tenths) {
  TArtTransform t;
  const std::int64_t s = ArtSin(tenths), c = ArtCos(tenths);
  t.r[0][0] = c, t.r[0][2] = -s, t.r[2][0] = s, t.r[2][2] = c;
  return t;
}

TArtTransform ArtRotateZ(std::int64_t tenths) {
  TArtTransform t;
  const std::int64_t s = ArtSin(tenths), c = ArtCos(tenths);
  t.r[0][0] = c, t.r[0][1] = s, t.r[1][0] = -s, t.r[1][1] = c;
  return t;
}

TArtTransform ArtScale(std::int64_t thousandths) {
  TArtTransform t;
  for (int i = 0; i < 3; ++i) t.r[i][i] = thousandths * 10;
  return t;
}

// With row vectors the first transform stands on the left of the product. Its translation is a
// point that b moves in turn, so exchanging the arguments generally gives a different result.
TArtTransform ArtThen(const TArtTransform& a, const TArtTransform& b) {
  TArtTransform out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.r[i][j] = Scaled(a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j]);
  out.t = ArtApply(b, a.t);
  return out;
}

TArtVec ArtApply(const TArtTransform& t, TArtVec p) {
  const TArtVec turned = Turn(t, p);
  return {turned.x + t.t.x, turned.y + t.t.y, turned.z + t.t.z};
}

CArtModel::CArtModel(int frames) : mFrames(frames) {}

void CArtModel::AddMaterial(const std::string& name, const std::string& map) { mMaterials.emplace_back(name, map); }

int CArtModel::AddObject(const std::string& name, int parent, const std::string& material) {
  Object object;
  object.name = name;
  object.material = material;
  object.parent = parent;
  object.local.assign(static_cast<std::size_t>(mFrames), TArtTransform{});
  mObjects.push_back(std::move(object));
  return static_cast<int>(mObjects.size()) - 1;
}

// The bottom corners of the texture go to a and b, the middle of its top edge to c. The corners
// must already be placed, since the normal is taken from them.
void CArtModel::Triangle(int object, TArtVec a, TArtVec b, TArtVec c, const TArtUv& uv) {
  const TArtVec n = Normal(a, b, c);
  auto& corners = mObjects[static_cast<std::size_t>(object)].corners;
  corners.push_back({a, n, uv.u0, uv.v1});
  corners.push_back({b, n, uv.u1, uv.v1});
  corners.push_back({c, n, (uv.u0 + uv.u1) / 2, uv.v0});
}

// Cut along the diagonal from a to c. Both halves take the normal of a, b, c, so d has to lie in
// their plane for it to fit.
void CArtModel::Quad(int object, TArtVec a, TArtVec b, TArtVec c, TArtVec d, const TArtUv& uv) {
  const TArtVec n = Normal(a, b, c);
  auto& corners = mObjects[static_cast<std::size_t>(object)].corners;
  const Corner ca{a, n, uv.u0, uv.v1}, cb{b, n, uv.u1, uv.v1}, cc{c, n, uv.u1, uv.v0}, cd{d, n, uv.u0, uv.v0};
  corners.insert(corners.end(), {ca, cb, cc, ca, cc, cd});
}

// lo must not exceed hi on any axis, or sides turn inwards. Corners are placed before Quad sees
// them, so the normals follow the placement.
void CArtModel::Box(int object, TArtVec lo, TArtVec hi, const TArtUv& uv, const TArtTransform* place) {
  auto p = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
    const TArtVec v{x, y, z};
    return place ? ArtApply(*place, v) : v;
  };
  const std::int64_t x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  Quad(object, p(x0, y0, z0), p(x1, y0, z0), p(x1, y0, z1), p(x0, y0, z1), uv);  // back (-y)
  Quad(object, p(x1, y1, z0), p(x0, y1, z0), p(x0, y1, z1), p(x1, y1, z1), uv);  // front (+y)
  Quad(object, p(x0, y1, z0), p(x0, y0, z0), p(x0, y0, z1), p(x0, y1, z1), uv);  // left (-x)
  Quad(object, p(x1, y0, z0), p(x1, y1, z0), p(x1, y1, z1), p(x1, y0, z1), uv);  // right (+x)
  Quad(object, p(x0, y0, z1), p(x1, y0, z1), p(x1, y1, z1), p(x0, y1, z1), uv);  // top
  Quad(object, p(x0, y1, z0), p(x1, y1, z0), p(x1, y0, z0), p(x0, y0, z0), uv);  // bottom
}

// centre is the middle of the base, and the prism rises from there by height. Each side adds a
// wall quad and a triangle in both caps, so 6 sides make 24 triangles.
void CArtModel::Prism(int object, TArtVec centre, std::int64_t radius, std::int64_t height, int sides, const TArtUv& uv,
                      const TArtTransform* place) {
  auto p = [&](std::int64_t x, std::int64_t y, std::int64_t z) {
    const TArtVec v{centre.x + x, centre.y + y, centre.z + z};
    return place ? ArtApply(*place, v) : v;
  };
  // For i equal to sides the angle is 3600, which ArtSin folds back to 0, so the last wall ends
  // exactly on the first rim point.
  auto rim = [&](int i, std::int64_t z) {
    const std::int64_t a = 3600 * i / sides;
    return p(radius * ArtCos(a) / kOne, radius * ArtSin(a) / kOne, z);
  };
  const TArtVec top = p(0, 0, height), bottom = p(0, 0, 0);
  for (int i = 0; i < sides; ++i) {
    Quad(object, rim(i, 0), rim(i + 1, 0), rim(i + 1, height), rim(i, height), uv);
    Triangle(object, rim(i, height), rim(i + 1, height), top, uv);
    Triangle(object, rim(i + 1, 0), rim(i, 0), bottom, uv);
  }
}

void CArtModel::SetLocal(int object, int frame, const TArtTransform& local) {
  mObjects[static_cast<std::size_t>(object)].local[static_cast<std::size_t>(frame)] = local;
}

// Applies the object's own transform first, then its parent's, up to the root. The parent chain
// must end at a negative index, or the recursion would not stop.
TArtTransform CArtModel::World(int object, int frame) const {
  const Object& o = mObjects[static_cast<std::size_t>(object)];
  const TArtTransform& local = o.local[static_cast<std::size_t>(frame)];
  return o.parent < 0 ? local : ArtThen(local, World(o.parent, frame));
}

std::string CArtModel::Text() const {
  std::string s = "VERSION 1\nFRAMES " + std::to_string(mFrames) + "\nMATS " + std::to_string(mMaterials.size()) + "\n";
  for (const auto& [name, map] : mMaterials) s += "MAT " + name + "\nMAP " + map + "\n";
  for (std::size_t i = 0; i < mObjects.size(); ++i) {
    const Object& o = mObjects[i];
    // Corners that share a position and normal share a "v" line; those that share texture
    // coordinates a "tv" line.
    std::vector<const Corner*> positions;
    std::vector<std::pair<std::int64_t, std::int64_t>> tverts;
    std::map<std::array<std::int64_t, 6>, std::size_t> positionIndex;
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> tvertIndex;
    std::vector<std::size_t> cornerPosition, cornerTvert;
    // A plain box has 36 corners but only 24 position and normal pairs, as each of its 8 points
    // belongs to three sides facing different ways.
    for (const Corner& c : o.corners) {
      const std::array<std::int64_t, 6> key = {c.p.x, c.p.y, c.p.z, c.n.x, c.n.y, c.n.z};
      // emplace leaves an existing key alone and returns its entry, so the size passed in becomes
      // the index only for a new pair. Written indexes start at 1.
      auto [p, newPosition] = positionIndex.emplace(key, positions.size());
      if (newPosition) positions.push_back(&c);
      cornerPosition.push_back(p->second + 1);
      auto [t, newTvert] = tvertIndex.emplace(std::make_pair(c.u, c.v), tverts.size());
      if (newTvert) tverts.emplace_back(c.u, c.v);
      cornerTvert.push_back(t->second + 1);
    }
    const std::size_t faces = o.corners.size() / 3;
    s += "\n[" + o.name + "]\nFACECOUNT " + std::to_string(faces) + "\nVERTCOUNT " + std::to_string(positions.size()) +
         "\nMAT " + o.material + "\nMESHANIM false\n";
    if (o.parent >= 0) s += "PARENT " + mObjects[static_cast<std::size_t>(o.parent)].name + "\n";
    auto triple = [](const char* tag, const std::vector<std::size_t>& index, std::size_t f) {
      return std::string(tag) + " [" + std::to_string(index[f * 3]) + ", " + std::to_string(index[f * 3 + 1]) + ", " +
             std::to_string(index[f * 3 + 2]) + "]\n";
    };
    for (std::size_t f = 0; f < faces; ++f) s += triple("f", cornerPosition, f);
    s += "TVERTS " + std::to_string(tverts.size()) + "\n";
    for (const auto& [u, v] : tverts) s += "tv [" + Number(u, 4) + ", " + Number(v, 4) + ", 0]\n";
    for (std::size_t f = 0; f < faces; ++f) s += triple("tf", cornerTvert, f);
    for (int frame = 0; frame < mFrames; ++frame) {
      // Matrices are written relative to the world, even for an object with a PARENT line.
      const TArtTransform w = World(static_cast<int>(i), frame);
      s += "[" + o.name + "__FRM" + std::to_string(frame + 1) + "]\ntrx (matrix3 ";
      // Rotations to three decimals: the animation needs no more, and the files stay small.
      for (int r = 0; r < 3; ++r) s += Vec({Scaled(w.r[r][0] * 1000), Scaled(w.r[r][1] * 1000), Scaled(w.r[r][2] * 1000)}, 3) + " ";
      s += Vec(w.t, 3) + ")\n";
      // Vertices are printed for the first frame only, already moved by its world transform; later
      // frames carry just their matrix.
      if (frame > 0) continue;
      for (const Corner* c : positions) s += "v " + Vec(ArtApply(w, c->p), 3) + " n " + Vec(Turn(w, c->n), 4) + "\n";
    }
  }
  return s;
}
