// The shell's textures seam over the engine's: the cursor while its art is missing.
#include "shell/ShellUISeams.h"

#include "tools/support/NullUISeams.h"
#include "support/RecordingUISeams.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"
#include "engine/uidraw/UITextureTable.h"
#include "ui/manager/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Without the cursor art the UI draws no cursor (the engine would hand it the missing-texture
// pattern) and the system's cursor stands in; with it the UI draws its own as before. Other
// pictures come from the engine either way.
TEST(ShellUITextures, TheUIDrawsItsCursorOnlyOnceTheCursorArtIsThere) {
  const std::string root = testsupport::MakeTempDir("shell-cursor-art");
  testsupport::ScopedWorkingFolder working(root);
  for (const bool art : {false, true}) {
    SCOPED_TRACE(art ? "with the cursor art" : "without the cursor art");
    if (art) testsupport::WriteFileBytes(root + "/DATA/UI/MOUSE/MOUSE.TGA", "a picture");
    CRecordingUITextures engine;
    CShellUITextures textures(engine);
    EXPECT_EQ(textures.HasCursorArt(), art);

    CRecordingUIRenderer renderer;
    CNullUISetup seams;
    CUIContext context = seams.Context();
    context.renderer = &renderer;
    context.textures = &textures;
    CUIManager ui(context);
    ui.Render();
    size_t cursors = 0;
    for (const TUIQuad& quad : renderer.quads) cursors += quad.texture != 0 ? 1 : 0;
    EXPECT_EQ(cursors, art ? 1u : 0u);
    EXPECT_EQ(engine.handles.count("DATA/UI/MOUSE/MOUSE.TGA"), art ? 1u : 0u);

    EXPECT_NE(textures.FindTexture("DATA/UI/TEXTURES", "MISSING.TGA").handle, 0u);
    EXPECT_EQ(textures.FindTexture("data/ui/mouse", "HAND.TGA").handle != 0, art);
  }
}

// The battle drawing turns the UI's handles into engine textures: the shell's filter hands it
// the engine's table behind it, and textures that are not the engine's give none.
TEST(ShellUITextures, TheEnginesTableIsFoundBehindTheFilter) {
  CMUITextureTable table;
  CShellUITextures textures(table);
  EXPECT_EQ(CMUITextureTable::Behind(textures), &table);
  EXPECT_EQ(CMUITextureTable::Behind(table), &table);
  CRecordingUITextures recording;
  CShellUITextures overRecording(recording);
  EXPECT_EQ(CMUITextureTable::Behind(overRecording), nullptr);
}

}  // namespace
