#include "engine/models/S3FReader.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserNumber.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/maths/Vector3.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMaxMeshVertices = 65535;  // faces hold 16-bit indices
constexpr std::uint64_t kMaxAnimFloats = 64u << 20;  // 256 MB of mesh animation for one object

// Equal floats give equal keys (0 and -0 included).
std::uint32_t FloatKey(float value) {
  if (value == 0.0f) return 0;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// Reads `count` numbers from a line, skipping the brackets, commas and words between them;
// false when fewer are there.
bool ScanFloats(const char* text, float* out, std::uint32_t count) {
  const char* p = text;
  for (std::uint32_t i = 0; i < count; ++i) {
    for (;;) {
      if (!*p) return false;
      if (StartsNumber(*p)) {
        const std::size_t used = ParserScanFloat(p, out[i]);
        if (used) {
          p += used;
          break;
        }
      }
      ++p;
    }
  }
  return true;
}

// Whole numbers the same way; a value beyond 32 bits saturates (and is out of every range).
bool ScanInts(const char* text, std::int64_t* out, std::uint32_t count) {
  const char* p = text;
  for (std::uint32_t i = 0; i < count; ++i) {
    while (*p && !((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9'))) ++p;
    if (!*p) return false;
    const bool negative = *p == '-';
    if (negative) ++p;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (value < 0x100000000LL) value = value * 10 + (*p - '0');
    }
    out[i] = negative ? -value : value;
  }
  return true;
}

// The file's z axis is the engine's y axis.
void SwapYZ(float (&v)[3]) {
  const float y = v[1];
  v[1] = v[2];
  v[2] = y;
}

// The inverse of an affine 4 x 3 transform for row vectors (adjugate over determinant); false,
// with the identity, when the determinant's magnitude is at most 1e-8.
bool Invert(const CMTransform& in, CMTransform& out) {
  const float (&m)[4][3] = in.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  out = CMTransform();
  if (!(det > 1e-8f || det < -1e-8f)) return false;
  const float inv = 1.0f / det;
  float r[3][3];
  r[0][0] = c00 * inv;
  r[1][0] = c01 * inv;
  r[2][0] = c02 * inv;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
  for (int j = 0; j < 3; ++j) out.m[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
  return true;
}

void Place(const CMTransform& t, const float (&p)[3], float* out) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * t.m[0][c] + p[1] * t.m[1][c] + p[2] * t.m[2][c] + t.m[3][c];
}

void Turn(const CMTransform& t, const float (&n)[3], float* out) {
  CMVector3 v(n[0] * t.m[0][0] + n[1] * t.m[1][0] + n[2] * t.m[2][0],
              n[0] * t.m[0][1] + n[1] * t.m[1][1] + n[2] * t.m[2][1],
              n[0] * t.m[0][2] + n[1] * t.m[1][2] + n[2] * t.m[2][2]);
  v.Normalize();
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void DeleteTree(CMFrame*& frame) { DeleteFrameTree(&frame); }

// The next line of a tag in a run read in order; a line out of order is still found.
const char* NextLine(CParserChunk* chunk, const char* tag) {
  const char* data = nullptr;
  if (chunk->GetString(tag, data)) return data;
  chunk->SetSequential(false);
  const bool found = chunk->GetString(tag, data);
  chunk->SetSequential(true);
  return found ? data : nullptr;
}

}  // namespace

struct CS3FReader::Object {
  ~Object() {
    if (frame && !attached) DeleteTree(frame);
  }

  struct Vertex {
    std::uint32_t position;
    float u, v;
    std::uint32_t groups;
    std::uint32_t face, corner;  // the corner that made it
    std::uint32_t next;          // the next vertex of the same position, or ~0
  };

  CParserChunk* chunk = nullptr;
  const char* name = "";
  const char* parentName = nullptr;
  std::int32_t parent = -1;   // object index, -1 for none or not found
  std::uint32_t material = 0;
  bool animated = false;
  std::uint32_t positionCount = 0;
  std::uint32_t faceCount = 0;
  std::vector<Vertex> vertices;
  std::vector<CMTransform> worlds;  // per frame
  std::vector<float> anim;          // the plain mesh animation, for a mesh-animated object
  CMFrame* frame = nullptr;         // owned until it joins the tree
  CMMesh* mesh = nullptr;           // owned by the frame
  bool attached = false;
};

bool CS3FReader::Fail(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  if (mFatal) KernelFatalError(message, __FILE__, __LINE__);
  if (mLoader.mError.empty()) mLoader.mError = message;
  return false;
}

bool CS3FReader::ReadMaterials() {
  CParserChunk* top = mFile.GetDefaultChunk();
  std::uint32_t count = 0;
  top->GetUnsigned("MATS", count);
  const char* file = mFile.GetName();
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* map = nullptr;
    if (!top->GetString("MAT", name)) return Fail("Missing MAT in file %s", file);
    if (!top->GetString("MAP", map)) return Fail("Missing a MAP entry for materials in %s", file);
    if (std::strlen(name) >= MODEL_MATERIAL_NAME_SIZE - 1) return Fail("Material name is too long in %s\n%s", file, name);
    if (std::strlen(map) >= MODEL_MAP_NAME_SIZE) return Fail("Map file name is too long in %s\n%s", file, map);
    TModelMaterial material{};
    std::snprintf(material.name, sizeof(material.name), "%s", name);
    // Exported maps name the artist's own folders: only the file name counts.
    const char* base = map;
    for (const char* p = map; *p; ++p) {
      if (*p == '\\' || *p == '/') base = p + 1;
    }
    if (!*map) {
      base = "dummy.tga";
    } else if (!*base) {
      return Fail("Invalid Filename in 3DTXT file");
    }
    std::snprintf(material.map, sizeof(material.map), "%s", base);
    material.texture = FetchModelTexture(material.map);
    mLoader.mMaterials.push_back(material);
  }
  return true;
}

bool CS3FReader::ReadFaces(Object& object) {
  CParserChunk* chunk = object.chunk;
  const char* file = mFile.GetName();
  const std::uint32_t faces = object.faceCount;
  // Every count is held against the lines there are before anything is made for it.
  if (faces > chunk->GetLineCount()) return Fail("Missing f entries for object %s in %s", object.name, file);
  std::vector<std::uint32_t> positions(std::size_t{faces} * 3);
  chunk->SetSequential(true);
  for (std::uint32_t f = 0; f < faces; ++f) {
    const char* line = NextLine(chunk, "f");
    std::int64_t index[3];
    if (!line || !ScanInts(line, index, 3)) return Fail("Missing f entries for object %s in %s", object.name, file);
    for (int c = 0; c < 3; ++c) {
      if (index[c] < 1 || index[c] > object.positionCount) {
        return Fail("Face index %lld is out of range on object %s\nin %s", static_cast<long long>(index[c]),
                    object.name, file);
      }
      positions[f * 3 + c] = static_cast<std::uint32_t>(index[c] - 1);
    }
  }
  chunk->SetSequential(false);
  std::uint32_t tverts = 0;
  chunk->GetUnsigned("TVERTS", tverts);
  if (tverts > chunk->GetLineCount()) return Fail("Missing tv entries for object %s in %s", object.name, file);
  std::vector<float> uv(std::size_t{tverts} * 2);
  chunk->SetSequential(true);
  for (std::uint32_t t = 0; t < tverts; ++t) {
    const char* line = NextLine(chunk, "tv");
    float value[3];
    if (!line || !ScanFloats(line, value, 3)) return Fail("Missing tv entries for object %s in %s", object.name, file);
    uv[t * 2] = value[0];
    uv[t * 2 + 1] = value[1];
  }
  std::vector<std::uint32_t> corners(std::size_t{faces} * 3, ~0u);
  if (tverts) {
    for (std::uint32_t f = 0; f < faces; ++f) {
      const char* line = NextLine(chunk, "tf");
      std::int64_t index[3];
      if (!line || !ScanInts(line, index, 3)) return Fail("Missing tf entries for object %s in %s", object.name, file);
      for (int c = 0; c < 3; ++c) {
        if (index[c] < 1 || index[c] > tverts) {
          return Fail("Texture index %lld is out of range on object %s\nin %s", static_cast<long long>(index[c]),
                      object.name, file);
        }
        corners[f * 3 + c] = static_cast<std::uint32_t>(index[c] - 1);
      }
    }
  }
  std::vector<std::uint32_t> groups(faces, ~0u);
  if (mVersion >= 2) {
    for (std::uint32_t f = 0; f < faces; ++f) {
      const char* line = NextLine(chunk, "sg");
      if (!line) return Fail("Missing sg entries for object %s in %s", object.name, file);
      ParserReadUnsigned(line, groups[f]);
    }
  }
  chunk->SetSequential(false);

  // Each corner becomes the first vertex made with the same position and (u, v) whose
  // smoothing groups share a bit with the face's, or a new one. Vertices of one position and
  // (u, v) are chained from the first made, found through a map (a lookup, never walked).
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> firstOf;
  std::vector<std::uint16_t> meshFaces(std::size_t{faces} * 3);
  for (std::uint32_t f = 0; f < faces; ++f) {
    for (std::uint32_t c = 0; c < 3; ++c) {
      const std::uint32_t p = positions[f * 3 + c];
      const std::uint32_t t = corners[f * 3 + c];
      const float u = t == ~0u ? 0.0f : uv[t * 2];
      const float v = t == ~0u ? 0.0f : uv[t * 2 + 1];
      // A coordinate that is not a number equals nothing, itself included.
      const bool comparable = u == u && v == v;
      const auto key = std::make_tuple(p, FloatKey(u), FloatKey(v));
      std::uint32_t found = ~0u, last = ~0u;
      if (comparable) {
        const auto it = firstOf.find(key);
        for (std::uint32_t i = it == firstOf.end() ? ~0u : it->second; i != ~0u; i = object.vertices[i].next) {
          last = i;
          if ((object.vertices[i].groups & groups[f]) != 0) {
            found = i;
            break;
          }
        }
      }
      if (found == ~0u) {
        if (object.vertices.size() >= kMaxMeshVertices) {
          return Fail("Too many vertices (more than %u) on object %s\nin %s", kMaxMeshVertices, object.name, file);
        }
        found = static_cast<std::uint32_t>(object.vertices.size());
        object.vertices.push_back({p, u, v, groups[f], f, c, ~0u});
        if (comparable) {
          if (last == ~0u) {
            firstOf.emplace(key, found);
          } else {
            object.vertices[last].next = found;
          }
        }
      }
      meshFaces[f * 3 + c] = static_cast<std::uint16_t>(found);
    }
  }

  CMMesh& mesh = *object.mesh;
  const auto count = static_cast<std::uint32_t>(object.vertices.size());
  mesh.SetVertexCount(count, CMMesh::WANT_TEXCOORDS | CMMesh::WANT_NORMALS);
  mesh.SetFaceCount(faces);
  mesh.mFaces = std::move(meshFaces);
  CMTexture* texture = mLoader.mMaterials[object.material].texture;
  for (std::uint32_t f = 0; f < faces; ++f) mesh.mFaceTextures[f] = texture;
  for (std::uint32_t i = 0; i < count; ++i) {
    mesh.mTexCoords[std::size_t{i} * 2] = object.vertices[i].u;
    mesh.mTexCoords[std::size_t{i} * 2 + 1] = object.vertices[i].v;
  }
  return true;
}

bool CS3FReader::ReadObject(Object& object) {
  CParserChunk* chunk = object.chunk;
  const char* file = mFile.GetName();
  object.name = chunk->GetName();
  chunk->GetUnsigned("FACECOUNT", object.faceCount);
  chunk->GetUnsigned("VERTCOUNT", object.positionCount);
  const char* material = nullptr;
  std::int32_t found = -1;
  if (chunk->GetString("MAT", material)) {
    for (std::size_t m = 0; m < mLoader.mMaterials.size(); ++m) {
      if (std::strcmp(mLoader.mMaterials[m].name, material) == 0) {
        found = static_cast<std::int32_t>(m);
        break;
      }
    }
  }
  if (found < 0) return Fail("Failed to find a material on object %s\nin %s", object.name, file);
  object.material = static_cast<std::uint32_t>(found);
  chunk->GetBool("MESHANIM", object.animated);
  if (mVersion == 0) object.animated = true;
  const char* parent = nullptr;
  if (chunk->GetString("PARENT", parent)) object.parentName = parent;
  if (mFile.HasError()) return Fail("%s", mFile.GetError());

  object.frame = new CMFrame(nullptr);
  object.frame->SetName(object.name);
  object.mesh = new CMMesh();
  object.frame->mMesh = object.mesh;
  return true;
}

CParserChunk* CS3FReader::FrameChunk(const Object& object, std::uint32_t frame, std::uint32_t chunkIndex) {
  if (chunkIndex >= mChunkCount) {
    Fail("Missing a chunk for object %s", object.name);
    return nullptr;
  }
  CParserChunk* chunk = mFile.GetChunk(static_cast<std::int32_t>(chunkIndex));
  char expected[96];
  std::snprintf(expected, sizeof(expected), "%s__FRM%u", object.name, frame);
  if (KernelStricmp(chunk->GetName(), expected) != 0) {
    Fail("Unexpected chunk %s for object %s", chunk->GetName(), object.name);
    return nullptr;
  }
  return chunk;
}

bool CS3FReader::ReadFrame(Object& object, std::uint32_t frame, std::uint32_t& chunkIndex) {
  const char* file = mFile.GetName();
  CParserChunk* chunk = FrameChunk(object, frame, chunkIndex++);
  if (!chunk) return false;
  const char* trx = nullptr;
  if (!chunk->GetString("trx", trx)) return Fail("Missing trx entry in %s", file);
  const char* open = std::strchr(trx, '[');
  float values[12];
  if (!open || !ScanFloats(open, values, 12)) return Fail("Bad trx entry for object %s in %s", object.name, file);
  // Rows and columns both take the file's z axis as y.
  CMTransform& world = object.worlds[frame - 1];
  for (int r = 0; r < 4; ++r) {
    float row[3] = {values[r * 3], values[r * 3 + 1], values[r * 3 + 2]};
    SwapYZ(row);
    std::memcpy(world.m[r], row, sizeof(row));
  }
  for (int c = 0; c < 3; ++c) {
    const float y = world.m[1][c];
    world.m[1][c] = world.m[2][c];
    world.m[2][c] = y;
  }
  if (frame > 1 && !object.animated) return true;

  // The vertices of this frame, brought into the object's own space.
  const std::uint32_t positions = object.positionCount;
  const std::uint32_t faces = object.faceCount;
  if (positions > chunk->GetLineCount()) return Fail("Missing v entries for object %s in %s", object.name, file);
  std::vector<float> raw(std::size_t{positions} * 6);
  chunk->SetSequential(true);
  const std::uint32_t perLine = mVersion == 1 ? 6 : 3;
  for (std::uint32_t i = 0; i < positions; ++i) {
    const char* line = NextLine(chunk, "v");
    if (!line || !ScanFloats(line, &raw[std::size_t{i} * 6], perLine)) {
      return Fail("Missing v entries for object %s in %s", object.name, file);
    }
  }
  std::vector<float> cornerNormals;
  if (mVersion >= 2) {
    if (std::uint64_t{faces} * 3 > chunk->GetLineCount()) return Fail("Missing n entries for object %s in %s", object.name, file);
    cornerNormals.resize(std::size_t{faces} * 9);
    for (std::uint32_t i = 0; i < faces * 3; ++i) {
      const char* line = NextLine(chunk, "n");
      if (!line || !ScanFloats(line, &cornerNormals[std::size_t{i} * 3], 3)) {
        return Fail("Missing n entries for object %s in %s", object.name, file);
      }
    }
  }
  chunk->SetSequential(false);

  CMTransform inverse;
  Invert(world, inverse);
  CMMesh& mesh = *object.mesh;
  const std::size_t count = object.vertices.size();
  float* outPositions = mesh.mPositions.data();
  float* outNormals = mesh.mNormals.data();
  if (object.animated) {
    outPositions = object.anim.data() + std::size_t{frame - 1} * count * 3;
    outNormals = object.anim.data() + (std::size_t{mFrames} + frame - 1) * count * 3;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Object::Vertex& vertex = object.vertices[i];
    const float* source = &raw[std::size_t{vertex.position} * 6];
    float p[3] = {source[0], source[1], source[2]};
    SwapYZ(p);
    Place(inverse, p, outPositions + i * 3);
    if (mVersion == 0) continue;
    float n[3];
    if (mVersion == 1) {
      std::memcpy(n, source + 3, sizeof(n));
    } else {
      std::memcpy(n, &cornerNormals[(std::size_t{vertex.face} * 3 + vertex.corner) * 3], sizeof(n));
    }
    SwapYZ(n);
    Turn(inverse, n, outNormals + i * 3);
  }
  if (mVersion == 0) {
    // No normals in the file: each vertex takes the sum of its faces' normals.
    std::fill(outNormals, outNormals + count * 3, 0.0f);
    for (std::uint32_t f = 0; f < faces; ++f) {
      const std::uint16_t* corner = &mesh.mFaces[std::size_t{f} * 3];
      const float* a = outPositions + corner[0] * 3;
      const float* b = outPositions + corner[1] * 3;
      const float* c = outPositions + corner[2] * 3;
      CMVector3 e1(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      CMVector3 e2(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
      CMVector3 normal;
      CMVector3::Cross(e1, normal, e2);
      for (int k = 0; k < 3; ++k) {
        float* n = outNormals + corner[k] * 3;
        n[0] += normal.x;
        n[1] += normal.y;
        n[2] += normal.z;
      }
    }
    for (std::size_t i = 0; i < count; ++i) {
      CMVector3 n(outNormals[i * 3], outNormals[i * 3 + 1], outNormals[i * 3 + 2]);
      n.Normalize();
      outNormals[i * 3] = n.x;
      outNormals[i * 3 + 1] = n.y;
      outNormals[i * 3 + 2] = n.z;
    }
  }
  if (object.animated && frame == 1 && count) {
    std::memcpy(mesh.mPositions.data(), outPositions, count * 3 * sizeof(float));
    std::memcpy(mesh.mNormals.data(), outNormals, count * 3 * sizeof(float));
  }
  return true;
}

bool CS3FReader::BuildTree(std::vector<std::unique_ptr<Object>>& list) {
  const auto count = static_cast<std::uint32_t>(list.size());
  auto at = [&list](std::int32_t index) -> Object& { return *list[static_cast<std::size_t>(index)]; };
  // Parents by exact name; a parent that is missing, the object itself, or one that would
  // close a loop leaves the object outside the tree.
  for (std::uint32_t i = 0; i < count; ++i) {
    Object& object = *list[i];
    if (!object.parentName) continue;
    for (std::uint32_t j = 0; j < count; ++j) {
      if (j == i || std::strcmp(list[j]->name, object.parentName) != 0) continue;
      bool loop = false;
      for (std::int32_t k = static_cast<std::int32_t>(j); k >= 0; k = at(k).parent) {
        if (k == static_cast<std::int32_t>(i)) {
          loop = true;
          break;
        }
      }
      if (!loop) object.parent = static_cast<std::int32_t>(j);
      break;
    }
  }
  std::uint32_t roots = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!list[i]->parentName) ++roots;
    std::uint32_t depth = 1;
    for (std::int32_t k = list[i]->parent; k >= 0; k = at(k).parent) {
      if (++depth > MODEL_MAX_FRAME_DEPTH) return Fail("The frame tree is too deep in %s", mFile.GetName());
    }
  }
  if (roots == 0) return Fail("mRoot");

  // Local transforms, the parent's world taken out frame by frame, form each frame's track.
  for (std::uint32_t i = 0; i < count; ++i) {
    Object& object = *list[i];
    auto* track = new CMAnimTrack();
    object.frame->mTrack = track;
    track->mMode = CMAnimTrack::MODE_STEP;
    track->mStepKeys = new CMTransform[mFrames];
    track->mStepTimes = new std::uint32_t[mFrames];
    track->mStepCount = mFrames;
    track->mLastFrame = mFrames - 1;
    for (std::uint32_t k = 0; k < mFrames; ++k) {
      CMTransform local = object.worlds[k];
      if (object.parent >= 0) {
        CMTransform inverse;
        Invert(at(object.parent).worlds[k], inverse);
        local.Multiply(inverse);
      }
      track->mStepKeys[k] = local;
      track->mStepTimes[k] = k;
    }
    track->BakeKeys();
    object.frame->mLocal = track->mStepKeys[0];
    if (object.animated) {
      if (mLoader.mFlags & C3DTxtLoader::FLAG_COMPRESS_ANIM) object.mesh->mFlags |= CMMesh::FLAG_ANIM_QUANTISED;
      object.mesh->SetMeshAnim(object.anim.data(), mFrames, 0);
      std::vector<float>().swap(object.anim);
    }
  }
  // Children join their parents, the last first, so that each list keeps the file's order.
  // A branch whose top has a parent that was not found stays out and is deleted whole.
  for (std::uint32_t i = count; i-- > 0;) {
    Object& object = *list[i];
    if (object.parent < 0) continue;
    at(object.parent).frame->AddChild(object.frame);
    object.attached = true;
  }
  CMFrame* root = nullptr;
  if (roots > 1) root = new CMFrame(nullptr);
  for (std::uint32_t i = count; i-- > 0;) {
    Object& object = *list[i];
    if (object.parentName) continue;
    if (root) {
      root->AddChild(object.frame);
    } else {
      root = object.frame;
    }
    object.attached = true;
  }
  mLoader.mRoot = root;
  return true;
}

bool CS3FReader::Read() {
  if (mFile.HasError()) return Fail("%s", mFile.GetError());
  CParserChunk* top = mFile.GetDefaultChunk();
  top->GetValue("VERSION", mVersion);
  if (mVersion < 0) mVersion = 0;  // below the first version: as the first, without normals
  std::uint32_t frames = 0;
  top->GetUnsigned("FRAMES", frames);
  mChunkCount = mFile.GetChunkCount();
  if (mChunkCount == 0) return Fail("mRoot");
  // Frame 1 always exists: it holds the vertices. Every frame is a chunk of its own.
  mFrames = frames < 1 ? 1 : frames;
  if (mFrames > MODEL_MAX_FRAMES || mFrames > mChunkCount) return Fail("Too many frames (%u) in %s", frames, mFile.GetName());
  if (!ReadMaterials()) return false;

  // Objects: each chunk followed by its frames.
  std::vector<std::unique_ptr<Object>> objects;
  std::uint32_t chunkIndex = 0;
  while (chunkIndex < mChunkCount) {
    objects.push_back(std::make_unique<Object>());
    Object& object = *objects.back();
    object.chunk = mFile.GetChunk(static_cast<std::int32_t>(chunkIndex++));
    if (!ReadObject(object)) return false;
    // The first frame's chunk must hold a "v" line for every position.
    const CParserChunk* first = FrameChunk(object, 1, chunkIndex);
    if (!first) return false;
    if (object.positionCount > first->GetLineCount()) {
      return Fail("Missing v entries for object %s in %s", object.name, mFile.GetName());
    }
    if (!ReadFaces(object)) return false;
    object.worlds.resize(mFrames);
    if (object.animated) {
      // Every frame must be there, with its vertices, before room is made for them all.
      for (std::uint32_t k = 1; k <= mFrames; ++k) {
        const CParserChunk* chunk = FrameChunk(object, k, chunkIndex + k - 1);
        if (!chunk) return false;
        if (object.positionCount > chunk->GetLineCount()) {
          return Fail("Missing v entries for object %s in %s", object.name, mFile.GetName());
        }
      }
      const std::uint64_t floats = std::uint64_t{mFrames} * object.vertices.size() * 6;
      if (floats > kMaxAnimFloats) {
        return Fail("The mesh animation of object %s is too large in %s", object.name, mFile.GetName());
      }
      object.anim.resize(static_cast<std::size_t>(floats));
    }
    for (std::uint32_t k = 1; k <= mFrames; ++k) {
      if (!ReadFrame(object, k, chunkIndex)) return false;
    }
  }
  if (!BuildTree(objects)) return false;
  mLoader.mFrameCount = mFrames;
  mLoader.mAnimLength = static_cast<float>(mFrames) / 30.0f;
  return true;
}
