/*
 * Walks a folder tree and hands each file with the mode's extension either to the model loader or
 * to the texture check. The mode picks the extension once, and the walk passes both down
 * unchanged. Models are loaded, counted and logged; textures are read whole, judged by stored
 * format and level count, and rebuilt in memory before the file on disk is touched. A file whose
 * texture cannot be read or rebuilt is logged and the walk goes on.
 */
#include "shell/AssetPass.h"

#include "data/FileBytes.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/models/Frame.h"
#include "engine/models/Mesh.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "platform/gfx/GfxDds.h"
#include "platform/gfx/GfxDdsWriter.h"
#include "platform/os/OsAtomicFile.h"

#include <cstdint>
#include <cstring>
#include <strings.h>
#include <vector>

EDevMode DevModeFromCommandWord(const std::string& word) {
  static const struct {
    const char* word;
    EDevMode mode;
  } kWords[] = {{"BUILD", DEV_MODE_BUILD}, {"BUILDPC", DEV_MODE_BUILDPC}, {"CHECKDDS", DEV_MODE_CHECKDDS},
                {"CHECK3D", DEV_MODE_CHECK3D}};
  for (const auto& entry : kWords)
    if (strcasecmp(word.c_str(), entry.word) == 0) return entry.mode;
  return DEV_MODE_NONE;
}

namespace {

// Null means the mode has no pass, and RunAssetPass then returns without walking. BUILD and
// CHECK3D take the same files and differ only in the flags that LoadModelFile passes.
const char* ExtensionOf(EDevMode mode) {
  switch (mode) {
    case DEV_MODE_BUILD:
    case DEV_MODE_CHECK3D:
      return ".S4F";
    case DEV_MODE_BUILDPC:
      return ".S3F";
    case DEV_MODE_CHECKDDS:
      return ".DDS";
    default:
      return nullptr;
  }
}

// A path counts when it has at least five characters and ends with the extension, in any case.
bool Counts(const std::string& path, const char* extension) {
  const std::size_t length = std::strlen(extension);
  // The length test comes first because it also keeps the subtraction from wrapping: each
  // extension here has four characters, so a path of five or more leaves a valid start for the
  // comparison.
  return path.size() >= 5 && strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

// Adds to the caller's totals, which must start at zero. A frame with no mesh, or with one that is
// not a CMMesh, adds nothing, but its children are still visited.
void SumFrameTree(const CMFrame* frame, std::uint32_t& vertices, std::uint32_t& faces) {
  if (const auto* mesh = dynamic_cast<const CMMesh*>(frame->mMesh)) {
    vertices += mesh->mVertexCount;
    faces += mesh->mFaceCount;
  }
  for (const CMFrame* child = frame->GetFirstChild(); child; child = child->GetNextSibling())
    SumFrameTree(child, vertices, faces);
}

void LoadModelFile(EDevMode mode, const std::string& path) {
  // The pass builds the caches that ship with the data, so they go beside their models.
  const std::uint32_t flags =
      C3DTxtLoader::FLAG_CACHE_BESIDE |
      (mode == DEV_MODE_BUILD ? C3DTxtLoader::FLAG_COMPRESS_ANIM | C3DTxtLoader::FLAG_WRITE_COPY : 0);
  std::unique_ptr<C3DTxtLoader> model = C3DTxtLoader::LoadModel(path.c_str(), flags, false);
  std::uint32_t vertices = 0, faces = 0;
  if (model->mRoot) SumFrameTree(model->mRoot, vertices, faces);
  KernelDebugPrint("Loaded: %s [v=%d, f=%d]", path.c_str(), static_cast<int>(vertices), static_cast<int>(faces));
}

// The faces' top levels decoded into B, G, R, A pixels, for the writer to build a chain from.
bool DecodeTopLevels(const GfxDdsInfo& info, const std::uint8_t* data, GfxDdsImage& image) {
  image.width = info.width;
  image.height = info.height;
  image.faces = info.faces;
  // Widened to size_t before multiplying, so large textures do not wrap in 32 bits. A 256 x 256
  // face takes 262144 bytes, and face 2 then starts at byte 524288.
  const std::size_t faceBytes = std::size_t{info.width} * info.height * 4;
  image.pixels.assign(faceBytes * info.faces, 0);
  for (std::uint32_t face = 0; face < info.faces; ++face) {
    if (!GfxDdsCopyLevel(info, data, face, 0, D3DFMT_A8R8G8B8, image.pixels.data() + face * faceBytes,
                         std::size_t{info.width} * 4)) {
      return false;
    }
  }
  return true;
}

// Rewrites the file in `target` with its whole mip chain. The new file replaces the old one
// only once it is written whole, so a failure leaves the texture as it was.
void RebuildTexture(const std::string& path, const GfxDdsInfo& info, const std::uint8_t* data, D3DFORMAT target) {
  GfxDdsImage image;
  std::vector<std::uint8_t> file;
  // Decoding must come first, as the writer reads the pixels it fills. Either failure returns
  // before the output file is opened.
  if (!DecodeTopLevels(info, data, image) || !GfxWriteDds(image, target, 0, file)) {
    KernelDebugPrint("ERROR: could not build the mips, left as it was: %s", path.c_str());
    return;
  }
  COsAtomicFile out(KernelResolvePath(path.c_str()).c_str());
  // Commit comes last and only after a full write, because it is the step that puts the new file
  // in place of the old.
  if (!out.File() || !out.Write(file.data(), file.size()) || !out.Commit()) {
    KernelDebugPrint("ERROR: could not write the new file, left as it was: %s", path.c_str());
  }
}

void CheckTexture(const std::string& path) {
  std::vector<char> bytes;
  const bool read = ReadWholeFile(path.c_str(), bytes);
  // Points into `bytes`, which must stay alive and unresized until RebuildTexture has returned.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  GfxDdsInfo info;
  if (!read || !GfxReadDdsHeader(data, bytes.size(), info)) {
    KernelDebugPrint("INFO ERROR: %s", path.c_str());
    return;
  }
  D3DFORMAT target;
  switch (info.stored) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      target = info.stored;
      break;
    // Uncompressed formats change: R8G8B8 has no alpha to keep and goes to DXT1, while A8R8G8B8
    // goes to DXT3, which stores four bits of alpha for each pixel.
    case D3DFMT_R8G8B8:
      target = D3DFMT_DXT1;
      break;
    case D3DFMT_A8R8G8B8:
      target = D3DFMT_DXT3;
      break;
    default:
      KernelDebugPrint("ERROR: invalid format and cannot fix! %s", path.c_str());
      return;
  }
  // Both conditions must hold to leave a file alone. A DXT5 file with 9 levels stops here; with 1
  // level it is rebuilt as DXT5, and an A8R8G8B8 file goes on to DXT3 whatever its level count.
  if (info.levels != 1 && target == info.stored) return;
  KernelDebugPrint("MISSING MIPS: %s", path.c_str());
  if (target != info.stored) KernelDebugPrint(target == D3DFMT_DXT1 ? "REFORMATTING DXT1" : "REFORMATTING DXT3");
  RebuildTexture(path, info, data, target);
}

void HandleFile(EDevMode mode, const std::string& path) {
  if (mode == DEV_MODE_CHECKDDS)
    CheckTexture(path);
  else
    LoadModelFile(mode, path);
}

// Entries in listing order; a folder is walked where it is met.
void WalkFolder(EDevMode mode, const char* extension, const std::string& folder) {
  // An empty folder gets no slash, so paths stay relative to the working folder instead of
  // starting at the root.
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  std::unique_ptr<CKArray<KernelFindData>> entries = FindFilesInDir((prefix + "*.*").c_str(), false);
  if (!entries) return;
  for (const KernelFindData& entry : *entries) {
    const std::string path = prefix + entry.fileName;
    if (entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) {
      // The dot test also drops the "." and ".." entries, which would otherwise make the recursion
      // go round without end.
      if (entry.fileName[0] != '.') WalkFolder(mode, extension, path);
    } else if (Counts(path, extension)) {
      HandleFile(mode, path);
    }
  }
}

}  // namespace

void RunAssetPass(EDevMode mode, const char* folder) {
  const char* extension = ExtensionOf(mode);
  if (!extension) return;
  WalkFolder(mode, extension, folder ? folder : "");
}
