// The UI's drawing and its fonts:
//   one UI frame of 300 quads (in runs of ten per texture, three textures) and 2,000 glyphs
//   (40 lines of 50 characters), drawn by the UI manager through the engine's renderer, on
//   the recording device (the CPU cost of the UI and the engine alone) and on the OpenGL
//   backend offscreen (what a frame submits to the driver); the goal is under 2 ms of CPU;
//   the glyph atlas built at start-up from DejaVu Sans at four heights (1,310 codes each),
//   beside FreeType alone loading and rendering the same glyphs, the floor of that work.
// Run by hand: build/bench/bench_engine --benchmark_filter=UI --benchmark_min_time=1
#include "BenchMain.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceParams.h"
#include "engine/textures/TextureCache.h"
#include "engine/fonts/FontAtlas.h"
#include "engine/uidraw/UIDrawing.h"
#include "platform/gfx/GfxRecordingBackend.h"
#include "platform/gfx/GfxRecordingDevice.h"
#include "platform/gfx/gl/GfxGlBackend.h"
#include "support/EngineUIManager.h"
#include "support/RecordingUISeams.h"
#include "support/TestFont.h"
#include "support/WorkingFolder.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder of this process under the system's temporary folder.
std::string MakeTempDir(const std::string& name) {
  const fs::path dir = BenchTempFolder("ui-" + name);
  return dir.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

constexpr int kQuads = 300;
constexpr int kLines = 40;
constexpr int kLineLength = 50;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Draws the frame's load: quads in runs of ten per texture, then the lines of text.
class CBusyPanel : public CUIObject {
 public:
  CBusyPanel(UIObjectId id, CUIObject* parent, const TUITexture* textures) : CUIObject(id, parent), mTextures(textures) {
    for (int i = 0; i < kLineLength; ++i) mLine += static_cast<char16_t>(u'A' + i % 26);
  }
  void Render(float) override {
    CUIManager* ui = GetUIManager();
    for (int i = 0; i < kQuads; ++i) {
      const int32_t x = (i % 30) * 30, y = (i / 30) * 30;
      ui->DrawQuad(KernelRect{x, y, x + 28, y + 28}, mTextures[(i / 10) % 3], 0, 0, 1, 1, 0xFFFFFFFFu);
    }
    for (int line = 0; line < kLines; ++line) {
      ui->Renderer().DrawText(mLine.c_str(), KernelRect{0, 300 + line * 11, 1024, 768}, 0, 0, 0xFFFFFFFFu, 1.0f);
    }
  }

 private:
  const TUITexture* mTextures;
  std::u16string mLine;
};

// A device on the backend, the UI manager over the engine's seams and one busy screen.
class CUIFrameRig {
 public:
  explicit CUIFrameRig(const std::string& folderName) : mFolder(MakeTempDir(folderName)) {
    WriteFileBytes(mFolder + "/CORE/BOX.TTF", testsupport::BuildBoxFont());
    WriteFileBytes(mFolder + "/SYSTEM/FONT.TXT", "[BODY]\nNAME box\nHEIGHT 16\n");
    mWorking = std::make_unique<testsupport::ScopedWorkingFolder>(mFolder);
  }
  ~CUIFrameRig() {
    mUI.reset();
    SetUIManager(nullptr);
    mDrawing.reset();
    if (gZorvikTexCache) TexCacheShutdown();
    mDevice.reset();
    CMDevice::SetSleepFunction(nullptr);
  }
  bool Start() {
    CMDevice::SetSleepFunction([](uint32_t) {});
    CMDeviceParams params;
    params.mWindowed = 1;
    params.mDepth = 32;
    params.mWidth = 1024;
    params.mHeight = 768;
    mDevice = std::make_unique<CMDevice>(params);
    if (!mDevice->HasDevice()) return false;
    TexCacheInit();
    mDrawing = std::make_unique<CMUIDrawing>();
    mDrawing->LoadFonts("SYSTEM/FONT");
    mUI = MakeEngineUIManager(*mDrawing, mInput, mClock);
    for (int i = 0; i < 3; ++i) {
      mTextures[i] = mDrawing->Textures().FindTexture("BENCH", (std::string("PANEL") + char('0' + i) + ".TGA").c_str());
    }
    CUIObject* root = new CUIObject(mUI->NextObjectId(), nullptr);
    root->SetRect(KernelRect{0, 0, 1024, 768});
    new CBusyPanel(mUI->NextObjectId(), root, mTextures);
    mUI->AddScreen(root, UILevel{0}, UI_SCREEN_PLAIN);
    mUI->ActivateScreen(root->GetId(), true);
    return true;
  }
  void Frame() {
    mUI->BeginFrame();
    mDrawing->RenderUI(*mUI);
  }
  CMDevice& Device() { return *mDevice; }

 private:
  std::string mFolder;
  std::unique_ptr<testsupport::ScopedWorkingFolder> mWorking;
  std::unique_ptr<CMDevice> mDevice;
  std::unique_ptr<CMUIDrawing> mDrawing;
  CRecordingUIInputState mInput;
  CRecordingUIClock mClock;
  std::unique_ptr<CUIManager> mUI;
  TUITexture mTextures[3];
};

void RunFrames(benchmark::State& state, CUIFrameRig& rig, GfxRecordingDevice* recording) {
  // Checked once: every quad and glyph reached the device, two triangles each, in few draws.
  const uint64_t before = recording->PrimitivesDrawn();
  rig.Frame();
  const uint64_t drawn = recording->PrimitivesDrawn() - before;
  if (!BenchCheck(state, drawn == 2u * (kQuads + kLines * kLineLength), "every quad and glyph drawn")) return;
  for (auto _ : state) rig.Frame();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kQuads + kLines * kLineLength));
}

void BM_UIFrameRecording(benchmark::State& state) {
  GfxRecordingConfig config;
  config.keepLog = false;
  GfxRecordingBackend backend(config);
  GfxBackendScope scope(&backend);
  CUIFrameRig rig("bench-ui-recording");
  if (!BenchCheck(state, rig.Start(), "a device and the UI over it")) return;
  RunFrames(state, rig, backend.Device());
}
BENCHMARK(BM_UIFrameRecording)->Unit(benchmark::kMicrosecond);

void BM_UIFrameOpenGL(benchmark::State& state) {
  std::string error;
  std::unique_ptr<GfxGlBackend> backend = GfxGlBackend::Create(nullptr, 1024, 768, error);
  if (!BenchCheck(state, backend != nullptr, "the OpenGL backend offscreen")) return;
  backend->Config().keepLog = false;
  GfxBackendScope scope(backend.get());
  CUIFrameRig rig("bench-ui-gl");
  if (!BenchCheck(state, rig.Start(), "a device and the UI over it")) return;
  RunFrames(state, rig, backend->Device());
  // The driver finishes the frames it was given before the figures are taken as done.
  rig.Device().Present();
}
BENCHMARK(BM_UIFrameOpenGL)->Unit(benchmark::kMicrosecond);

constexpr int32_t kAtlasHeights[] = {12, 16, 20, 28};

using TAtlasFonts = std::vector<std::pair<std::string, int32_t>>;

// Builds an atlas of the faces at their heights once to check it (every font in it, at least
// `leastCells` glyphs, one atlas of at most the largest side), then times building it.
void TimeAtlasBuilds(benchmark::State& state, const TAtlasFonts& fonts, size_t leastCells, const char* what) {
  auto build = [&fonts] {
    auto atlas = std::make_unique<CFontAtlas>();
    for (const auto& [face, height] : fonts) atlas->LoadFace(face.c_str(), height);
    atlas->Build();
    return atlas;
  };
  std::unique_ptr<CFontAtlas> check = build();
  const size_t cells = check->GetCells().size();
  bool all = !fonts.empty();
  for (const auto& [face, height] : fonts) all = all && check->FindFont(face.c_str(), height) != nullptr;
  if (!BenchCheck(state, all && cells >= leastCells && check->GetWidth() <= FONT_ATLAS_MAX_SIDE, what)) return;
  state.counters["fonts"] = static_cast<double>(fonts.size());
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["side"] = check->GetWidth();
  check.reset();
  for (auto _ : state) benchmark::DoNotOptimize(build());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cells));
}

void BM_UIFontAtlasBuild(benchmark::State& state) {
  const std::string folder = MakeTempDir("bench-atlas");
  const std::string face = ReadFileBytes(kDejaVu);
  if (!BenchCheck(state, !face.empty(), "DejaVu Sans installed")) return;
  WriteFileBytes(folder + "/CORE/DEJAVU.TTF", face);
  testsupport::ScopedWorkingFolder working(folder);
  TAtlasFonts fonts;
  for (int32_t height : kAtlasHeights) fonts.emplace_back("CORE/DEJAVU.TTF", height);
  TimeAtlasBuilds(state, fonts, 4 * 1000, "four fonts of the face in one atlas");
}
BENCHMARK(BM_UIFontAtlasBuild)->Unit(benchmark::kMillisecond);

// The game's own fonts as SYSTEM/FONT.TXT names them, on a 1024 x 768 screen: each face at
// each of its heights in one atlas.
void BM_UIFontAtlasGameFonts(benchmark::State& state) {
  testsupport::ScopedWorkingFolder working(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data");
  TAtlasFonts fonts;
  CParserFile file("SYSTEM/FONT.TXT");
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
    CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
    const char* face = nullptr;
    int32_t height = 0;
    if (chunk->GetString("NAME", face) && chunk->GetValue("HEIGHT", height))
      fonts.emplace_back("CORE/" + std::string(face) + ".TTF", height);
  }
  if (!BenchCheck(state, fonts.size() >= 6, "the game's font file names its fonts")) return;
  TimeAtlasBuilds(state, fonts, 1000, "every font of the game's font file in one atlas");
}
BENCHMARK(BM_UIFontAtlasGameFonts)->Unit(benchmark::kMillisecond);

// The reference: FreeType alone opening the face at the same heights and rendering every
// glyph the atlas renders, with nothing packed or copied.
void BM_UIFontFreeTypeAlone(benchmark::State& state) {
  const std::string face = ReadFileBytes(kDejaVu);
  if (!BenchCheck(state, !face.empty(), "DejaVu Sans installed")) return;
  auto render = [&face] {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    size_t glyphs = 0;
    for (int32_t height : kAtlasHeights) {
      FT_Face f = nullptr;
      FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face.data()), static_cast<FT_Long>(face.size()), 0,
                         &f);
      FT_Set_Char_Size(f, height * 64, height * 64, 72, 72);
      for (FT_ULong code = 0; code < 1310; ++code) {
        const FT_UInt index = FT_Get_Char_Index(f, code);
        if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP) != 0) continue;
        FT_Glyph glyph = nullptr;
        FT_Get_Glyph(f->glyph, &glyph);
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
        FT_Done_Glyph(glyph);
        ++glyphs;
      }
      FT_Done_Face(f);
    }
    FT_Done_FreeType(library);
    return glyphs;
  };
  const size_t glyphs = render();
  if (!BenchCheck(state, glyphs >= 4 * 1000, "the face's glyphs rendered at four heights")) return;
  for (auto _ : state) benchmark::DoNotOptimize(render());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(glyphs));
}
BENCHMARK(BM_UIFontFreeTypeAlone)->Unit(benchmark::kMillisecond);
BENCH_RATIO("atlas build / FreeType alone", "BM_UIFontAtlasBuild", "BM_UIFontFreeTypeAlone");

}  // namespace
