// Screen-drawing built-ins: a UI string measured and drawn, images drawn in part and mirrored,
// screen areas claimed for the UI, and the texture and tooltip of the UI object being drawn.
// Scripts give positions in 1024 x 768 units; the battle UI seam draws in pixels.
#include "builtins/BattleScriptHandler.h"
#include "builtins/BuiltinBattle.h"
#include "builtins/BuiltinText.h"

#include "battle/BattleDisplay.h"
#include "battle/seams/BattlePresenter.h"
#include "battle/seams/BattleUI.h"
#include "kernel/text/KernelText.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UIRenderer.h"
#include "world/units/SideArena.h"
#include "world/units/Unit.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// SetUITexture always looks here; RenderImage does so only when the script passes no folder of its
// own.
constexpr const char* kUITextureFolder = "DATA/UI/TEXTURES";
constexpr int32_t kVirtualWidth = 1024;
constexpr int32_t kVirtualHeight = 768;

// The screen in pixels, and conversions between it and 1024 x 768 units (integer division
// after the product, which is taken in 64 bits).
struct TScreen {
  // Starting at the virtual size makes each conversion the identity unless GetScreenSize writes
  // something else.
  int32_t width = kVirtualWidth;
  int32_t height = kVirtualHeight;

  // On a screen 1920 pixels wide, X(512) is 512 * 1920 / 1024 = 960, and VirtualX(960) is 512
  // again. Division drops the fraction, so a round trip can lose a unit: at 1366 pixels X(1) is 1,
  // but VirtualX(1) is 0.
  int32_t X(int32_t virtualX) const { return Scale(virtualX, width, kVirtualWidth); }
  int32_t Y(int32_t virtualY) const { return Scale(virtualY, height, kVirtualHeight); }
  int32_t VirtualX(int32_t pixels) const { return Scale(pixels, kVirtualWidth, width); }
  int32_t VirtualY(int32_t pixels) const { return Scale(pixels, kVirtualHeight, height); }

  static int32_t Scale(int32_t value, int32_t to, int32_t from) {
    // The test matters for the pixel-to-virtual direction, where the divisor is the reported
    // screen size and could be zero.
    return from > 0 ? static_cast<int32_t>(static_cast<int64_t>(value) * to / from) : 0;
  }
};

// a + b in 32 unsigned bits: a script's huge position or size wraps rather than overflowing.
int32_t Sum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// The rectangle at (x, y) of that size.
KernelRect Area(int32_t x, int32_t y, int32_t width, int32_t height) { return KernelRect{x, y, Sum(x, width), Sum(y, height)}; }

TScreen Screen(CBattleUI& ui) {
  TScreen screen;
  ui.GetScreenSize(screen.width, screen.height);
  return screen;
}

// Null when no battle display exists, so each caller tests it before drawing or measuring.
CBattleUI* UI() {
  CBattleDisplay* battle = CBattleScriptHandler::Battle();
  return battle ? &battle->UI() : nullptr;
}

// Measures without word wrap in a box the size of the screen. An index out of range quietly reads
// string 0.
int32_t GetStringHeight(TBuiltinCall& call) {
  CBattleUI* ui = UI();
  if (!ui) return 0;
  int32_t index = call.Has(1) ? call[1] : 0;
  if (index < 0 || index >= BUILTIN_UI_STRINGS) index = 0;
  TScreen screen = Screen(*ui);
  KernelRect box{0, 0, screen.width, screen.height};
  KernelRect measured = ui->MeasureText(call.handler.mUIStrings[index].GetText(), call[0], box, 0);
  return screen.VirtualY(measured.bottom - measured.top);
}

// Measuring comes first because its result feeds the dirty area, the drawn rectangle and the
// return value.
int32_t RenderString(TBuiltinCall& call) {
  CBattleUI* ui = UI();
  if (!ui) return 0;
  TScreen screen = Screen(*ui);
  int32_t x = call[0];
  int32_t y = call[1];
  KernelRect box{0, 0, screen.width, screen.height};
  uint32_t flags = 0;
  if (call.Has(5)) {
    // The box starts at 0, so its right edge is the wrapping width in pixels, not a position on
    // the screen.
    box.right = screen.X(call[5]);
    flags = UI_TEXT_WORD_WRAP;
  }
  if (call.Has(6)) box.bottom = screen.Y(call[6]);
  const char16_t* text = call.handler.mUIStrings[0].GetText();
  KernelRect measured = ui->MeasureText(text, call[2], box, flags);
  int32_t w = measured.right - measured.left;
  int32_t h = measured.bottom - measured.top;
  int32_t virtualWidth = screen.VirtualX(w);
  int32_t virtualHeight = screen.VirtualY(h);
  // The dirty area is given in virtual units, while DrawText below takes pixels.
  ui->ExtendDirtyRect(Area(x, y, virtualWidth, virtualHeight));
  uint32_t colour = BuiltinColour(call.Text(3));
  uint32_t shadow = call.Has(4) ? BuiltinColour(call.Text(4)) : 0;
  KernelRect rect = Area(screen.X(x), screen.Y(y), w, h);
  ui->DrawText(text, rect, flags, call[2], colour, shadow, 1.0f);
  // Width goes in the high 16 bits and height in the low 16: 200 by 24 gives 200 * 65536 + 24 =
  // 13107224. The mask keeps a height outside 16 bits from spilling into the width.
  return static_cast<int32_t>((static_cast<uint32_t>(virtualHeight) & 0xFFFFu) | (static_cast<uint32_t>(virtualWidth) << 16));
}

int32_t BlockUIArea(TBuiltinCall& call) {
  CBattleUI* ui = UI();
  if (!ui) return 0;
  KernelRect area = Area(call[0], call[1], call[2], call[3]);
  int32_t tooltip = call.Has(4) ? call[4] : 0;
  // Bit 0 attaches UI string 0 as the text, and bits 8 to 15 travel as a separate byte: 513
  // (0x201) passes the text and 2. Without the argument the area is claimed with no text.
  ui->AddTooltipRegion(area, (tooltip & 1) ? call.handler.mUIStrings[0].GetText() : nullptr,
                       static_cast<uint8_t>(tooltip >> 8));
  return 0;
}

int32_t RenderImage(TBuiltinCall& call) {
  // Unit -1 means there is no icon to fall back on, so an empty image name ends in the warning.
  call.handler.RenderImage(call[0], call[1], call[2], call[3], BuiltinColour(call.Text(4)), call.Text(5),
                           call.Has(6) ? call.Text(6) : nullptr, -1);
  return 0;
}

int32_t SetImageArea(TBuiltinCall& call) {
  // Units are thousandths of the texture: (500, 0, 500, 1000) picks its right half. The area
  // serves one RenderImage call, which puts the whole texture back.
  call.handler.mImageArea = Area(call[0], call[1], call[2], call[3]);
  return 0;
}

int32_t SetImageSquare(TBuiltinCall& call) {
  // Stays set until a RenderImage call gets as far as placing its rectangle, which clears it.
  call.handler.mImageSquare = true;
  return 0;
}

int32_t SetUITexture(TBuiltinCall& call) {
  CBattleUI* ui = UI();
  if (!ui) return 0;
  char name[260];
  BuiltinTextureName(call.Text(0), name);
  ui->SetDrawnObjectTexture(kUITextureFolder, name, BuiltinColour(call.Text(1)));
  return 0;
}

int32_t SetUITooltip(TBuiltinCall& call) {
  // The text is whatever UI string 0 holds now, so a script fills that string first.
  if (CBattleUI* ui = UI()) ui->SetDrawnObjectTooltip(call.handler.mUIStrings[0].GetText());
  return 0;
}

const TBuiltinBinding kBindings[] = {
    {"GetStringHeight", GetStringHeight}, {"RenderString", RenderString},     {"BlockUIArea", BlockUIArea},
    {"RenderImage", RenderImage},         {"SetImageArea", SetImageArea},     {"SetImageSquare", SetImageSquare},
    {"SetUITexture", SetUITexture},       {"SetUITooltip", SetUITooltip},
};
const CBuiltinFamily kFamily(kBindings);

}  // namespace

void CBattleScriptHandler::RenderImage(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                                       const char* imageName, const char* path, int32_t unit) {
  // Taken and reset before any early return, so an area set for a draw that fails cannot crop the
  // next one.
  KernelRect area = mImageArea;
  mImageArea = KernelRect{0, 0, 1000, 1000};
  CBattleDisplay* battle = Battle();
  if (!battle) return;
  bool named = imageName && imageName[0];
  if (!named && unit < 0) {
    Warning("No image or unit to draw");
    return;
  }
  CBattleUI& ui = battle->UI();
  TScreen screen = Screen(ui);
  // A negative size mirrors the image about its own middle; x and y remain the left and top edges.
  bool flipX = width < 0;
  bool flipY = height < 0;
  // Negating as unsigned keeps the most negative width from overflowing; it wraps back to itself.
  int32_t w = flipX ? static_cast<int32_t>(0u - static_cast<uint32_t>(width)) : width;
  int32_t h = flipY ? static_cast<int32_t>(0u - static_cast<uint32_t>(height)) : height;
  KernelRect rect = Area(x, y, w, h);
  ui.ExtendDirtyRect(rect);

  if (mImageSquare) {
    mImageSquare = false;
    UIScaleRectToScreen(rect, true, screen.width, screen.height);
  } else {
    // Edges are converted rather than sizes, so images that touch in virtual units also touch in
    // pixels. At 1366 pixels wide, edges 10, 20 and 30 become 13, 26 and 40: widths of 13 and 14
    // with no gap.
    rect = KernelRect{screen.X(rect.left), screen.Y(rect.top), screen.X(rect.right), screen.Y(rect.bottom)};
  }

  uint32_t texture = 0;
  if (named) {
    char name[260];
    BuiltinTextureName(imageName, name);
    // "UNITICONS0.TGA" to "UNITICONS2.TGA" are the battle's unit icon sheets, wherever the
    // script says they are.
    if (std::strlen(name) > 9 && std::strncmp(name, "UNITICONS", 9) == 0 && name[9] >= '0' && name[9] <= '2' &&
        std::strcmp(name + 10, ".TGA") == 0) {
      texture = battle->Presenter().GetUnitIconSheet(name[9] - '0');
    }
    // Also reached when the icon sheet lookup gave 0, so such a name is then sought as an ordinary
    // texture.
    if (!texture) texture = ui.FindTexture(path ? path : kUITextureFolder, name);
  } else if (const CUnit* drawn = battle->GetUnit(unit)) {
    // The template number is checked against the arena's count before it is used for the lookup.
    if (gSideArena && drawn->mSquadTemplate < gSideArena->mNumSquadTemplates)
      texture = gSideArena->GetSquadTemplate(drawn->mSquadTemplate).mIcon;
  }
  if (!texture) return;

  float u0 = static_cast<float>(area.left) / 1000.0f;
  float u1 = static_cast<float>(area.right) / 1000.0f;
  float v0 = static_cast<float>(area.top) / 1000.0f;
  float v1 = static_cast<float>(area.bottom) / 1000.0f;
  // Swapping the texture edges does the mirroring while the rectangle stays upright: area 0 to 250
  // with a negative width runs from 0.25 to 0.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  ui.DrawQuad(texture, rect, u0, v0, u1, v1, colour);
}
