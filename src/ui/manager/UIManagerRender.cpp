// The UI manager's drawing: the screen stack with clipping, the overlays above it, the
// transition fade, the cursor and the arrows that scripts queue.
#include "kernel/GamepadState.h"
#include "kernel/maths/KernelGeometry.h"
#include "kernel/maths/KernelRect.h"
#include "kernel/text/KernelText.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UITextMeasurer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws one frame from back to front: the stacked screens from level 0 upwards, one debug overlay,
// the tooltip, the transition fade, the pointer and last the queued arrows. Render takes its state
// from the shared frame state and the manager's stack, so later drawing covers earlier drawing and
// the order of its blocks matters. IsScreenDrawn decides which screens count, both for Render and
// for OpaqueBottomEdge, which works out how much of the bottom of the picture is covered without
// drawing anything. Cursor and editor frame textures are looked up on first need and kept in the
// frame state.
constexpr uint32_t kStatisticsColour = 0xFFFF2020u;
constexpr uint32_t kMessageBoxColour = 0xCC000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kEditorFrameColour[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF00FFu};
constexpr uint32_t kEditorSelectedColour = 0xFFFFFF00u;

std::u16string Widen(const char* text) {
  std::u16string out;
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

}  // namespace

void CUIManager::Render() {
  TUIFrameState& f = mFrame;
  CUIRenderer& renderer = Renderer();
  const int32_t width = GetScreenWidth(), height = GetScreenHeight();
  const KernelRect screen{0, 0, width, height};

  bool first = true;
  for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) {
    TUIScreenRecord* record = mStack[level];
    if (!IsScreenDrawn(record)) continue;
    // Depth left by a lower screen would otherwise hide parts of the one above. The first screen
    // drawn has nothing below it here, so it needs no clear.
    if (!first) renderer.ClearDepth();
    first = false;
    DrawObjectTree(record->root.get());
  }

  if (f.editorMode) mEditor.Draw(*this, mEditor.mActiveView);
  if (!f.editorMode) {
    // At most one of these overlays shows: statistics win over the screen message, which wins over
    // the debug text.
    if (f.statistics) {
      char line[96];
      std::snprintf(line, sizeof line, "%d  %d : %f\n", f.framesPerSecond, static_cast<int32_t>(f.tickCount),
                    static_cast<double>(f.frameSeconds));
      renderer.DrawText(Widen(line).c_str(), screen, 0, 0, kStatisticsColour, 1.0f);
    } else if (f.messageLines > 0) {
      const KernelRect half{0, 0, width / 2, height};
      DrawQuad(half, TUITexture{}, 0.0f, 0.0f, 1.0f, 1.0f, kMessageBoxColour);
      DrawTextEx(f.message.GetText(), half, 0, TextMeasurer().GetSmallestFont(), kWhite, kBlack, 1.0f);
    } else if (mDebugFlag && !mDebugText.empty()) {
      renderer.DrawText(mDebugText.c_str(), screen, 0, 0, kStatisticsColour, 1.0f);
    }
  }

  if (f.showCursor) {
    int32_t mouseX = 0, mouseY = 0;
    Input().GetMousePosition(mouseX, mouseY);
    // With a pad active the tooltip belongs to the selected object and hangs from its bottom left
    // corner; otherwise it belongs to the object under the mouse and follows the pointer by that
    // object's offsets.
    const bool pad = gGamepadState.AnyPadActive();
    CUIObject* target = pad ? mGamepadSelected : HitTestScreens(mouseX, mouseY);
    if (target) {
      int32_t x = mouseX + target->mTooltipOffsetX, y = mouseY + target->mTooltipOffsetY;
      if (pad) x = target->GetX(), y = target->GetY() + target->GetHeight();
      if (f.editorMode) {
        char where[64];
        std::snprintf(where, sizeof where, "\n%d, %d\n%dx%d", target->GetX(), target->GetY(), target->GetWidth(),
                      target->GetHeight());
        // The editor appends position and size to the object's own tooltip, such as "\n10,
        // 20\n100x30"; outside the editor null is passed instead of a text.
        std::u16string text = std::u16string(target->GetTooltipText(0).GetText()) + Widen(where);
        target->DrawTooltip(x, y, text.c_str(), mTooltipFont, nullptr, -1, -1);
      } else {
        target->DrawTooltip(x, y, nullptr, mTooltipFont, nullptr, -1, -1);
      }
    }
  }

  if (mTransitionCounter != UI_TRANSITION_IDLE) {
    // Clear at -5 and 5, opaque black on the tick of the switch.
    const int32_t alpha = 255 - std::min(255, std::abs(mTransitionCounter) * 255 / 5);
    // The alpha goes into the top byte over black. At counter -3 it is 255 - 3 * 255 / 5 = 102,
    // giving 0x66000000; at 0 it is 255. The tooltip is already drawn and fades too, while the
    // pointer and arrows come later and stay clear.
    DrawQuad(screen, TUITexture{}, 0.0f, 0.0f, 1.0f, 1.0f, static_cast<uint32_t>(alpha) << 24);
  }

  if (f.showCursor) {
    int32_t mouseX = 0, mouseY = 0;
    Input().GetMousePosition(mouseX, mouseY);
    if (IsDrawingLoadingFrame()) {
      const TUITexture texture = Textures().FindTexture("DATA/UI/TEXTURES", "LOADING_CURSOR.TGA");
      // The low two bits pick a quarter of the texture: bit 0 the column, bit 1 the row. Counter 6
      // gives frame 2, so u is 0 and v is 0.5.
      const int32_t frame = GetLoadingCounter() & 3;
      const float u = (frame & 1) ? 0.5f : 0.0f, v = (frame & 2) ? 0.5f : 0.0f;
      const KernelRect box{mouseX, mouseY, mouseX + 32 * width / UI_VIRTUAL_WIDTH,
                           mouseY + 32 * height / UI_VIRTUAL_HEIGHT};
      DrawQuad(box, texture, u, v, u + 0.5f, v + 0.5f, kWhite);
    } else if (!gGamepadState.AnyPadActive()) {
      // Only slot 0 is loaded on demand. Another slot whose texture was not loaded draws no
      // pointer.
      if (f.cursorIndex == 0 && f.cursors[0].handle == 0) LoadCursor(0, "mouse");
      const TUITexture& texture = f.cursors[f.cursorIndex];
      if (texture.handle != 0) {
        // The smaller of the two scales serves both sides, so this pointer stays square on any
        // screen shape; the loading cursor above scales each axis by itself.
        const int32_t side = std::min(26 * width / UI_VIRTUAL_WIDTH, 26 * height / UI_VIRTUAL_HEIGHT);
        DrawQuad(KernelRect{mouseX, mouseY, mouseX + side, mouseY + side}, texture, 0.0f, 0.0f, 1.0f, 1.0f, kWhite);
      }
    }
  }

  for (const TUIArrow& arrow : f.arrows) DrawArrow(arrow);
}

// A null record, meaning an empty level, is not drawn. While a solo screen is set, it alone
// passes, and only if it is on the stack and not suspended.
bool CUIManager::IsScreenDrawn(const TUIScreenRecord* record) const {
  return record && !record->suspended && (!mSoloScreen || record == mSoloScreen);
}

// Returns the y from which everything down to the screen's bottom is covered by opaque full-width
// rectangles, or the screen height when nothing qualifies. Editor mode reports no cover at all.
int32_t CUIManager::OpaqueBottomEdge() {
  const int32_t width = GetScreenWidth(), height = GetScreenHeight();
  if (mFrame.editorMode) return height;
  // The screens' objects that draw opaque rectangles the width of the screen, as Render walks
  // them: a clipping object cuts its children's rectangles to its own.
  std::vector<std::pair<int32_t, int32_t>> bands;  // top, bottom
  // The lambda receives itself as `self` because it cannot name itself in order to recurse.
  const auto walk = [&](auto& self, CUIObject* object, const KernelRect& clip) -> void {
    KernelRect opaque;
    if (object->OpaqueRect(opaque)) {
      const KernelRect covered = KernelIntersectRect(opaque, clip);
      if (covered.left <= 0 && covered.right >= width && covered.top < covered.bottom) {
        bands.emplace_back(covered.top, covered.bottom);
      }
    }
    // An object's clipping applies to its children only; its own rectangle was tested against the
    // clip it inherited.
    const KernelRect inner = (object->mStyle & UI_STYLE_CLIPPING) ? KernelIntersectRect(object->GetRect(), clip) : clip;
    for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) self(self, child, inner);
  };
  for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) {
    TUIScreenRecord* record = mStack[level];
    if (IsScreenDrawn(record) && record->root) walk(walk, record->root.get(), KernelRect{0, 0, width, height});
  }
  // Bands that reach the bottom, joined upwards while they touch or overlap.
  int32_t edge = height;
  // Bands come in tree order, so one pass may meet a band before the one that connects it to the
  // bottom. With height 600 and bands 450-520 and 500-600, the first pass skips 450-520 and moves
  // the edge to 500, the second takes it to 450, and the third changes nothing and ends the loop.
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [top, bottom] : bands) {
      if (top < edge && bottom >= edge) {
        edge = std::max(top, 0);
        grown = true;
      }
    }
  }
  return edge;
}

void CUIManager::DrawEditorFrame(CUIObject* object) {
  TUIFrameState& f = mFrame;
  if (!f.editorMode || f.editorFrames == 0 || !object->IsVisible()) return;
  if (f.editorFrameTexture.handle == 0) {
    f.editorFrameTexture = Textures().FindTexture("DATA/UI/TEXTURES", "UIMODEBOX.TGA");
  }
  const bool selected =
      std::find(mEditor.mSelection.begin(), mEditor.mSelection.end(), object) != mEditor.mSelection.end();
  // A selected object takes the selection colour whatever the mode. Otherwise editorFrames picks
  // the colour, with values above 2 treated as 2.
  DrawFrame(object->GetRect(), &f.editorFrameTexture,
            selected ? kEditorSelectedColour : kEditorFrameColour[std::clamp(f.editorFrames, 0, 2)]);
}

// Fills a cursor slot, replacing what it held. The name comes without folder or extension and is
// upper-cased, so "mouse" looks for MOUSE.TGA. A slot out of range or a null name changes nothing.
void CUIManager::LoadCursor(int32_t slot, const char* name) {
  if (slot < 0 || slot >= UI_CURSOR_SLOTS || !name) return;
  std::string file = std::string(name) + ".TGA";
  KernelStrUpr(file.data());
  mFrame.cursors[slot] = Textures().FindTexture("DATA/UI/MOUSE", file.c_str());
}

// Builds the arrow's triangles, then draws the fill and lays the outline over it. The outline
// depends on the point order BuildBentStripTriangles produces, so a change there must be matched
// in the index arithmetic here.
void CUIManager::DrawArrow(const TUIArrow& arrow) {
  std::unique_ptr<CKArray<KernelVec2>> points = BuildBentStripTriangles(
      KernelVec2{arrow.startX, arrow.startY}, KernelVec2{arrow.endX, arrow.endY}, arrow.extent, arrow.curve,
      arrow.size, arrow.flare);
  const uint32_t count = points->mArrayCount;
  if (count == 0) return;
  // The outline: the head's two wings (edges from each wing point) and the two long edges
  // of every body segment of six points.
  std::vector<KernelVec2> lines;
  const KernelVec2* p = points->begin();
  for (uint32_t wing = 3; wing <= 6 && wing + 2 < count; wing += 3) {
    lines.insert(lines.end(), {p[wing], p[wing + 1], p[wing], p[wing + 2]});
  }
  // With 21 points the segments start at 9 and 15, the last one ending at point 20. Together with
  // the two wings that makes 8 edges, or 16 line points. The bound leaves out an incomplete
  // segment.
  for (uint32_t segment = 9; segment + 5 < count; segment += 6) {
    lines.insert(lines.end(), {p[segment], p[segment + 2], p[segment + 1], p[segment + 5]});
  }
  CUIRenderer& renderer = Renderer();
  renderer.DrawShapes(p, count, arrow.fill, UI_SHAPE_TRIANGLES);
  if (!lines.empty()) {
    renderer.DrawShapes(lines.data(), static_cast<uint32_t>(lines.size()), arrow.border, UI_SHAPE_LINES);
  }
}
