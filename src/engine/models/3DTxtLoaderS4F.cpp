// The S4F model cache: written from a loaded model, read back into one. The reader trusts
// nothing in the file: every count is held against the bytes left, every index against its
// range and the depth of the tree is bounded; any fault drops what was read.
#include "engine/models/3DTxtLoader.h"

#include "data/UserFile.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "engine/models/S4FFormat.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelFile.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstdio>
#include <cstring>

namespace {

// A model file is at most this large; anything larger is refused before it is read.
constexpr std::uint32_t kMaxS4FBytes = 256u << 20;
// The fewest bytes a frame can take in the file: its header, name and local transform, before any
// children, track or mesh. It bounds a child count before the children are read.
constexpr std::size_t kFrameRecordBytes = sizeof(TS4FFrameHeader) + S4F_FRAME_NAME_BYTES + S4F_TRANSFORM_BYTES;
constexpr std::uint32_t kMaxMeshVertices = 65535;

// Turns a scale into fixed point with 16 fraction bits: 0.5 becomes 32768, which ReadMesh divides
// by 65536 to get 0.5 back. The negated test also catches NaN, so the cast only sees values that
// fit 64 bits; the rest give 0.
std::int64_t ScaleField(float scale) {
  const float value = scale * 65536.0f;
  if (!(value > -4.0e18f && value < 4.0e18f)) return 0;
  return static_cast<std::int64_t>(value);
}

void PutTransform(CS4FWriter& w, const CMTransform& t) {
  for (const auto& row : t.m)
    for (float value : row) w.Put(value);
}

// Single reads go unchecked; the cursor's state is asked once at the end.
bool GetTransform(CS4FCursor& c, CMTransform& t) {
  for (auto& row : t.m)
    for (float& value : row) c.Get(value);
  return c.Ok();
}

// Writes exactly count floats, with 0 for those a shorter vector lacks, because the reader derives
// the number from the vertex count and not from the file.
void PutFloats(CS4FWriter& w, const std::vector<float>& values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) w.Put(i < values.size() ? values[i] : 0.0f);
}

// Resizes before reading, so the caller must first hold count against the bytes left, as ReadMesh
// does.
bool GetFloats(CS4FCursor& c, std::vector<float>& values, std::size_t count) {
  values.resize(count);
  for (float& value : values) c.Get(value);
  return c.Ok();
}

// Rebuilds the frame tree depth first, in the order CS4FFrameWriter puts it: header, name, local
// transform, children, track, mesh. The loader's materials and frame count must be set beforehand,
// as tracks and meshes are checked against them. Each part is attached to its frame as soon as it
// exists, so a failing level deletes its frame with what hangs on it and passes null upwards.
class CS4FFrameReader {
 public:
  CS4FFrameReader(C3DTxtLoader& loader, CS4FCursor& cursor) : mLoader(loader), mCursor(cursor) {}

  // A frame and its subtree, or null with the reason kept.
  CMFrame* Read(std::uint32_t depth) {
    // The root has depth 0, so with a limit of 64 the deepest frame accepted has depth 63. This
    // also bounds the recursion.
    if (depth >= MODEL_MAX_FRAME_DEPTH) return Fail("the frame tree is too deep");
    TS4FFrameHeader header{};
    if (!mCursor.GetRecord(header)) return Fail("a frame is cut short");
    if (header.flags & ~(S4F_FRAME_HAS_TRACK | S4F_FRAME_HAS_MESH)) return Fail("a frame has unknown flags");
    if (!mCursor.Holds(header.childCount, kFrameRecordBytes)) return Fail("a frame has more children than bytes");
    char name[S4F_FRAME_NAME_BYTES];
    if (!mCursor.GetBytes(name, sizeof(name))) return Fail("a frame name is cut short");
    if (!std::memchr(name, 0, sizeof(name))) return Fail("a frame name is not terminated");
    CMFrame* frame = new CMFrame(nullptr);
    if (name[0]) frame->SetName(name);
    // The order of these tests is the order of the file, and the first failure stops the reading.
    // GetTransform keeps no reason of its own, hence the fallback text below.
    if (!GetTransform(mCursor, frame->mLocal) || !ReadChildren(*frame, header.childCount, depth) ||
        ((header.flags & S4F_FRAME_HAS_TRACK) && !ReadTrack(*frame)) ||
        ((header.flags & S4F_FRAME_HAS_MESH) && !ReadMesh(*frame))) {
      DeleteFrameTree(&frame);
      return Fail(mWhy ? mWhy : "a frame is cut short");
    }
    return frame;
  }

  const char* Why() const { return mWhy ? mWhy : "it is damaged"; }

 private:
  // Keeps the first reason only, so the innermost fault survives while outer levels fail in turn.
  // The null it returns becomes false in the bool methods.
  CMFrame* Fail(const char* why) {
    if (!mWhy) mWhy = why;
    return nullptr;
  }

  bool ReadChildren(CMFrame& frame, std::uint32_t count, std::uint32_t depth) {
    // Children were written last first: each read one goes to the head of the list.
    for (std::uint32_t i = 0; i < count; ++i) {
      CMFrame* child = Read(depth + 1);
      if (!child) return false;
      frame.AddChild(child);
    }
    return true;
  }

  bool ReadTrack(CMFrame& frame) {
    std::uint32_t keys = 0;
    // Each key takes a 4-byte time and a transform, so this bounds both arrays before they are
    // allocated.
    if (!mCursor.Get(keys) || !mCursor.Holds(keys, 4 + S4F_TRANSFORM_BYTES)) return Fail("a track has more keys than bytes");
    const std::uint32_t frames = mLoader.mFrameCount;
    auto* track = new CMAnimTrack();
    // Attached before it is filled, so that on a later failure it is still reached through the
    // frame.
    frame.mTrack = track;
    track->mMode = CMAnimTrack::MODE_STEP;
    track->mStepCount = keys;
    track->mStepTimes = new std::uint32_t[keys ? keys : 1];
    track->mStepKeys = new CMTransform[keys ? keys : 1];
    track->mLastFrame = frames ? frames - 1 : 0;
    for (std::uint32_t k = 0; k < keys; ++k) {
      mCursor.Get(track->mStepTimes[k]);
      // Equal neighbouring times pass, smaller ones do not. In a model of 0 frames every key is
      // refused.
      if (track->mStepTimes[k] >= frames || (k && track->mStepTimes[k] < track->mStepTimes[k - 1])) {
        return Fail("a key is out of order or past the last frame");
      }
    }
    // All times come before all transforms in the file, so the keys need a second loop.
    for (std::uint32_t k = 0; k < keys; ++k) GetTransform(mCursor, track->mStepKeys[k]);
    if (!mCursor.Ok()) return Fail("a track is cut short");
    // A table of one entry per frame costs no more than the keys that were read.
    if (keys == frames && keys) track->BakeKeys();
    return true;
  }

  bool ReadMesh(CMFrame& frame) {
    TS4FMeshHeader header{};
    if (!mCursor.GetRecord(header)) return Fail("a mesh header is cut short");
    const std::uint32_t v = header.vertexCount, f = header.faceCount;
    if (v > kMaxMeshVertices) return Fail("a mesh has more vertices than 16-bit indices reach");
    // A vertex takes 32 bytes (3 position, 3 normal and 2 texture floats), a face 12 (three 32-bit
    // indices). Checking here keeps the counts from causing allocations larger than the file could
    // fill.
    if (!mCursor.Holds(v, 32) || !mCursor.Holds(f, 12)) return Fail("a mesh has more vertices or faces than bytes");
    if (header.hasAnim > 1) return Fail("a mesh header is out of range");
    // A mesh without faces may carry any material number, because the lookup below is skipped for
    // it.
    if (f && header.material >= mLoader.mMaterials.size()) return Fail("a mesh names a material that is not there");
    auto* mesh = new CMMesh();
    frame.mMesh = mesh;
    mesh->SetVertexCount(v, CMMesh::WANT_TEXCOORDS | CMMesh::WANT_NORMALS);
    mesh->SetFaceCount(f);
    if (!GetFloats(mCursor, mesh->mPositions, std::size_t{v} * 3) || !GetFloats(mCursor, mesh->mNormals, std::size_t{v} * 3) ||
        !GetFloats(mCursor, mesh->mTexCoords, std::size_t{v} * 2)) {
      return Fail("a mesh is cut short");
    }
    for (std::size_t i = 0; i < std::size_t{f} * 3; ++i) {
      std::uint32_t index = 0;
      if (!mCursor.Get(index)) return Fail("a mesh is cut short");
      if (index >= v) return Fail("a face index is out of range");
      // The cast loses nothing: the index is below v, which is at most 65535.
      mesh->mFaces[i] = static_cast<std::uint16_t>(index);
    }
    CMTexture* texture = f ? mLoader.mMaterials[header.material].texture : nullptr;
    // The file holds one material per mesh, so every face gets the same texture.
    for (std::uint32_t i = 0; i < f; ++i) mesh->mFaceTextures[i] = texture;
    if (!header.hasAnim) return true;

    const std::uint64_t frames = mLoader.mFrameCount;
    const bool quantised = (header.flags & CMMesh::FLAG_ANIM_QUANTISED) != 0;
    // Quantised animation takes 9 bytes per vertex for each pair of frames, an odd last frame
    // counting as a pair, rounded up to 4 bytes: 5 vertices and 3 frames give 9 x 5 x 2 = 90,
    // padded to 92. Plain animation takes six floats per vertex and frame, here 360 bytes. The
    // sums are 64-bit because large counts exceed 32 bits.
    const std::uint64_t bytes = quantised ? (9 * std::uint64_t{v} * ((frames + 1) / 2) + 3) / 4 * 4 : 24 * std::uint64_t{v} * frames;
    if (!mCursor.Holds(bytes, 1)) return Fail("a mesh animation is cut short");
    const std::uint8_t* data = mCursor.Here();
    // The cursor moves past the animation before the flags are looked at, so the next record is
    // found even when the animation is not wanted.
    mCursor.Skip(static_cast<std::size_t>(bytes));
    if (mLoader.mFlags & C3DTxtLoader::FLAG_SKIP_ANIM) return true;
    if (quantised) {
      // Of the flags in the mesh header only this one is carried over to the mesh.
      mesh->mFlags |= CMMesh::FLAG_ANIM_QUANTISED;
      mesh->mDequantScale = static_cast<float>(header.scale) / 65536.0f;
      // Used where it lies: the file's bytes stay with the tree.
      mesh->SetMeshAnim(data, static_cast<std::uint32_t>(frames), CMMesh::ANIM_QUANTISED | CMMesh::ANIM_IN_PLACE);
      return true;
    }
    // Decoded into a temporary as host floats, so unlike the quantised case the data is not handed
    // over as in place.
    std::vector<float> plain(static_cast<std::size_t>(bytes / 4));
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = KernelReadLEFloat(data + i * 4);
    // Set before SetMeshAnim, to ask for quantised storage although the file held plain floats.
    if (mLoader.mFlags & C3DTxtLoader::FLAG_COMPRESS_ANIM) mesh->mFlags |= CMMesh::FLAG_ANIM_QUANTISED;
    mesh->SetMeshAnim(plain.data(), static_cast<std::uint32_t>(frames), 0);
    return true;
  }

  C3DTxtLoader& mLoader;
  CS4FCursor& mCursor;
  // Points at string literals, so nothing is freed; null until the first fault.
  const char* mWhy = nullptr;
};

// Writes a frame and its subtree in the order CS4FFrameReader expects; a change of layout has to
// be made in both classes. Tracks that are not step tracks and meshes that are not a CMMesh are
// left out, with their header flags clear.
class CS4FFrameWriter {
 public:
  CS4FFrameWriter(const C3DTxtLoader& loader, CS4FWriter& writer) : mLoader(loader), mWriter(writer) {}

  void Write(const CMFrame& frame) {
    const char* name = frame.GetName() ? frame.GetName() : "";
    // The name must leave room for its terminator, which the reader insists on.
    if (std::strlen(name) >= S4F_FRAME_NAME_BYTES) KernelFatalErrorF("Frame name is too long (max 255):\n%s", name);
    std::vector<const CMFrame*> children;
    for (const CMFrame* child = frame.GetFirstChild(); child; child = child->GetNextSibling()) children.push_back(child);
    const CMAnimTrack* track = frame.mTrack && (frame.mTrack->mMode & CMAnimTrack::MODE_STEP) ? frame.mTrack : nullptr;
    // Gives null both for a frame without a mesh and for a mesh of another class.
    const auto* mesh = dynamic_cast<const CMMesh*>(frame.mMesh);
    TS4FFrameHeader header{};
    header.childCount = static_cast<std::uint32_t>(children.size());
    header.flags = (track ? S4F_FRAME_HAS_TRACK : 0) | (mesh ? S4F_FRAME_HAS_MESH : 0);
    mWriter.PutRecord(header);
    mWriter.PutName(name, S4F_FRAME_NAME_BYTES);
    PutTransform(mWriter, frame.mLocal);
    // Children A, B, C are written as C, B, A; the reader puts each at the head of its list and
    // ends with A, B, C again.
    for (std::size_t i = children.size(); i-- > 0;) Write(*children[i]);
    if (track) {
      mWriter.Put(track->mStepCount);
      for (std::uint32_t k = 0; k < track->mStepCount; ++k) mWriter.Put(track->mStepTimes[k]);
      for (std::uint32_t k = 0; k < track->mStepCount; ++k) PutTransform(mWriter, track->mStepKeys[k]);
    }
    if (mesh) WriteMesh(*mesh);
  }

 private:
  void WriteMesh(const CMMesh& mesh) {
    const std::uint32_t v = mesh.mVertexCount, f = mesh.mFaceCount;
    const std::uint32_t frames = mLoader.mFrameCount;
    // The file stores no frame count per mesh: the reader sizes the animation by the model's
    // count, so an animation of another length cannot be written.
    const bool hasAnim = mesh.GetMeshAnimData() && mesh.GetMeshAnimFrames() == frames && frames;
    TS4FMeshHeader header{};
    header.vertexCount = v;
    header.faceCount = f;
    header.hasAnim = hasAnim ? 1 : 0;
    // The texture of face 0 stands for the whole mesh. The first material with that texture is
    // taken; if none has it, the index stays 0.
    CMTexture* texture = mesh.GetFaceTexture(0);
    for (std::size_t m = 0; m < mLoader.mMaterials.size(); ++m) {
      if (mLoader.mMaterials[m].texture == texture) {
        header.material = static_cast<std::uint32_t>(m);
        break;
      }
    }
    // What the mesh borrowed or did at its build is no part of the file.
    header.flags = mesh.mFlags & ~(CMMesh::FLAG_ANIM_BORROWED | CMMesh::FLAG_REORDERED);
    // Without animation data there is nothing for the quantised flag to describe.
    if (!hasAnim) header.flags &= ~CMMesh::FLAG_ANIM_QUANTISED;
    header.scale = hasAnim && (mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED) ? ScaleField(mesh.mDequantScale) : 0;
    mWriter.PutRecord(header);
    PutFloats(mWriter, mesh.mPositions, std::size_t{v} * 3);
    PutFloats(mWriter, mesh.mNormals, std::size_t{v} * 3);
    PutFloats(mWriter, mesh.mTexCoords, std::size_t{v} * 2);
    for (std::size_t i = 0; i < std::size_t{f} * 3; ++i) mWriter.Put(std::uint32_t{mesh.mFaces[i]});
    if (!hasAnim) return;
    const std::uint8_t* data = mesh.GetMeshAnimData();
    if (mesh.mFlags & CMMesh::FLAG_ANIM_QUANTISED) {
      // Quantised bytes go out as they lie; the padding after them matches the rounding to 4 in
      // ReadMesh.
      mWriter.PutBytes(data, mesh.MeshAnimBytes(frames));
      mWriter.Align4();
      return;
    }
    // Plain animation is held as the host's floats.
    const std::size_t count = mesh.MeshAnimBytes(frames) / 4;
    for (std::size_t i = 0; i < count; ++i) {
      float value;
      // Copied bytewise because a byte pointer gives no promise of float alignment.
      std::memcpy(&value, data + i * 4, sizeof(value));
      mWriter.Put(value);
    }
  }

  const C3DTxtLoader& mLoader;
  CS4FWriter& mWriter;
};

}  // namespace

// Lays out the header, then one fixed-size map name per material, then the tree. Material names
// are not stored, so they are empty in a model read from its cache.
std::vector<std::uint8_t> C3DTxtLoader::EncodeS4F() const {
  CS4FWriter writer;
  TS4FHeader header{};
  header.version = S4F_VERSION;
  header.materialCount = static_cast<std::uint32_t>(mMaterials.size());
  header.hasTree = mRoot ? 1 : 0;
  header.frameCount = mFrameCount;
  writer.PutRecord(header);
  for (const TModelMaterial& material : mMaterials) writer.PutName(material.map, S4F_MATERIAL_NAME_BYTES);
  if (mRoot) CS4FFrameWriter(*this, writer).Write(*mRoot);
  return std::move(writer.Bytes());
}

void C3DTxtLoader::WriteS4F(const char* path) const {
  std::vector<std::uint8_t> bytes = EncodeS4F();
  CUserFileWriter out(path);
  if (!out.File()) return;
  // A short write returns before Commit, so a cut-off file is not committed as the cache.
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.File()) != bytes.size()) return;
  out.Commit();
}

bool C3DTxtLoader::ReadS4F(const char* path) {
  CKernelFile file(path);
  const std::uint32_t size = file.GetSize();
  if (!file.IsOpen() || size > kMaxS4FBytes) {
    KernelWarning("Could not open file %s to S4F parse", path);
    return false;
  }
  // An empty file still gets a one-byte buffer and is then refused for its missing header.
  auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
  if (file.Read(bytes.get(), size) != size) {
    KernelWarning("Could not open file %s to S4F parse", path);
    return false;
  }
  return ReadS4FBytes(std::move(bytes), size, path);
}

// Reads header, materials and tree in turn, each step running only while `why` is null. On a fault
// Clear drops the partial model before the bytes are freed on return, as its meshes may point into
// them.
bool C3DTxtLoader::ReadS4FBytes(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, const char* name) {
  Clear();
  CS4FCursor cursor(bytes.get(), size);
  const char* why = nullptr;
  TS4FHeader header{};
  if (!cursor.GetRecord(header)) {
    why = "the header is cut short";
  } else if (header.hasTree > 1 || header.frameCount > MODEL_MAX_FRAMES) {
    why = "the header is out of range";
  } else if (!cursor.Holds(header.materialCount, S4F_MATERIAL_NAME_BYTES)) {
    why = "it has more materials than bytes";
  }
  for (std::uint32_t m = 0; !why && m < header.materialCount; ++m) {
    TModelMaterial material{};
    cursor.GetBytes(material.map, S4F_MATERIAL_NAME_BYTES);
    // The name becomes a path: one plain file name, as the S3F reader leaves it.
    if (!std::memchr(material.map, 0, sizeof(material.map)) || !material.map[0] || !KernelIsPlainFileName(material.map)) {
      why = "a material names no plain file";
      break;
    }
    // Fetched before the tree is read, because ReadMesh copies the texture pointer from the
    // material into the faces.
    material.texture = FetchModelTexture(material.map);
    mMaterials.push_back(material);
  }
  // Must be set before the tree is read: key times are checked against it and animation sizes
  // follow from it.
  mFrameCount = header.frameCount;
  if (!why && header.hasTree) {
    CS4FFrameReader reader(*this, cursor);
    mRoot = reader.Read(0);
    if (!mRoot) why = reader.Why();
  }
  // The tree has to end exactly at the end of the file; leftover bytes count as damage.
  if (!why && cursor.Left() != 0) why = "bytes follow the model";
  if (why) {
    KernelWarning("S4F file %s is damaged (%s): the S3F is read instead", name, why);
    Clear();
    return false;
  }
  // 45 frames give 1.5 seconds.
  mAnimLength = static_cast<float>(mFrameCount) / 30.0f;
  // The root takes the bytes over, so animation used in place stays valid after TakeRoot and the
  // loader's end. Without a tree they are freed on return.
  if (mRoot) mRoot->mGlobalData = new CMapFileData(std::move(bytes));
  mFromCache = true;
  return true;
}
