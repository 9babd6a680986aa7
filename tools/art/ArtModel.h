#pragma once
// Models as the art tools write them: S3F text (version 1: a normal with every position),
// built from boxes, quads and triangles, with one transform per object per animation frame.
//
// All geometry is fixed point, so the text comes out the same on every machine: positions in
// thousandths of a unit, rotations in ten-thousandths, angles in tenths of a degree. The axes
// are the file's: x to the right, y forward (the way a unit faces), z up. Faces are written
// counter-clockwise seen from the front (from outside a box).

#include <cstdint>
#include <string>
#include <vector>

struct TArtVec {
  std::int64_t x = 0, y = 0, z = 0;  // thousandths of a unit
};

// Points are row vectors: p' = p x rotation + translation; the rotation's rows are the axes.
struct TArtTransform {
  std::int64_t r[3][3] = {{10000, 0, 0}, {0, 10000, 0}, {0, 0, 10000}};  // ten-thousandths
  TArtVec t;
};

// Sine and cosine of tenths of a degree, in ten-thousandths (Bhaskara's approximation, which
// is within 0.002 of the true value).
std::int64_t ArtSin(std::int64_t tenths);
std::int64_t ArtCos(std::int64_t tenths);
TArtTransform ArtTranslate(std::int64_t x, std::int64_t y, std::int64_t z);
TArtTransform ArtRotateX(std::int64_t tenths);  // pitch: positive lifts +y towards +z
TArtTransform ArtRotateY(std::int64_t tenths);  // roll
TArtTransform ArtRotateZ(std::int64_t tenths);  // heading: positive turns +x towards +y
TArtTransform ArtScale(std::int64_t thousandths);
// `first`, then `second`.
TArtTransform ArtThen(const TArtTransform& first, const TArtTransform& second);
TArtVec ArtApply(const TArtTransform& transform, TArtVec p);

// A rectangle of a texture, in ten-thousandths of its width and height, v growing downwards.
struct TArtUv {
  std::int64_t u0 = 0, v0 = 0, u1 = 10000, v1 = 10000;
};

class CArtModel {
 public:
  explicit CArtModel(int frames);

  void AddMaterial(const std::string& name, const std::string& map);
  // An object under `parent` (-1 for a root) drawn with the material; its index.
  int AddObject(const std::string& name, int parent, const std::string& material);

  // A quad a, b, c, d counter-clockwise from its front, its texture rectangle laid from a
  // (bottom left) to c (top right).
  void Quad(int object, TArtVec a, TArtVec b, TArtVec c, TArtVec d, const TArtUv& uv);
  void Triangle(int object, TArtVec a, TArtVec b, TArtVec c, const TArtUv& uv);
  // An axis-aligned box (placed by `place` when given), every side the same texture rectangle.
  void Box(int object, TArtVec min, TArtVec max, const TArtUv& uv, const TArtTransform* place = nullptr);
  // A prism of `sides` around the z axis (a wheel lies on its side with a placement).
  void Prism(int object, TArtVec centre, std::int64_t radius, std::int64_t height, int sides, const TArtUv& uv,
             const TArtTransform* place = nullptr);

  // The object's transform relative to its parent in a frame (0-based); identity until set.
  void SetLocal(int object, int frame, const TArtTransform& local);
  int Frames() const { return mFrames; }

  std::string Text() const;

 private:
  struct Corner {
    TArtVec p, n;
    std::int64_t u, v;
  };
  struct Object {
    std::string name, material;
    int parent;
    std::vector<Corner> corners;      // 3 a face
    std::vector<TArtTransform> local; // per frame
  };
  TArtTransform World(int object, int frame) const;

  int mFrames;
  std::vector<std::pair<std::string, std::string>> mMaterials;
  std::vector<Object> mObjects;
};
