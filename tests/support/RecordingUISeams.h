#pragma once
// UI seams that remember what the UI asked of them. The text measurer has fixed metrics: every
// character is 8 pixels wide and every line 16 pixels high; wrapping breaks at blanks (a word
// longer than the width stands on a line of its own). It knows the fonts named in `fonts`; the
// smallest is font 0.
#include "ui/seams/UIClock.h"
#include "ui/seams/UIInputState.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UISound.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/seams/UITextures.h"
#include "ui/seams/UIWindow.h"

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <set>
#include <string>
#include <vector>

// Rectangles in test messages as (left, top, right, bottom).
inline void PrintTo(const KernelRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace uitest {

// UTF-16 to 8-bit for readable expectations (characters above 255 become '?').
inline std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 256 ? static_cast<char>(*text) : '?';
  return out;
}

}  // namespace uitest

class CRecordingUIRenderer : public CUIRenderer {
 public:
  struct TText {
    std::string text;
    KernelRect rect;
    uint32_t flags;
    int32_t font;
    uint32_t colour;
    float scale;
  };
  void DrawQuad(const TUIQuad& quad) override { quads.push_back(quad); }
  void DrawText(const char16_t* text, const KernelRect& rect, uint32_t flags, int32_t font, uint32_t colour,
                float scale) override {
    texts.push_back(TText{uitest::Narrow(text), rect, flags, font, colour, scale});
  }
  void SetClipRect(const KernelRect* rect) override {
    clips.push_back(rect ? *rect : KernelRect{-1, -1, -1, -1});
  }
  void ClearDepth() override { ++depthClears; }
  void BeginLoadingFrame() override { ++loadingFrames; }
  void PresentLoadingFrame() override { ++loadingPresents; }
  void DrawShapes(const KernelVec2* points, uint32_t count, uint32_t colour, EUIShapes kind) override {
    shapes.push_back(TShapes{std::vector<KernelVec2>(points, points + count), colour, kind});
  }
  void BeginDeviceDrawing() override { deviceDrawing.push_back("begin"); }
  void EndDeviceDrawing() override { deviceDrawing.push_back("end"); }

  struct TShapes {
    std::vector<KernelVec2> points;
    uint32_t colour;
    EUIShapes kind;
  };
  std::vector<TUIQuad> quads;
  std::vector<TShapes> shapes;
  std::vector<TText> texts;
  std::vector<KernelRect> clips;  // (-1, -1, -1, -1) for a lifted clip
  int depthClears = 0;
  int loadingFrames = 0;
  int loadingPresents = 0;
  std::vector<std::string> deviceDrawing;  // "begin" and "end", in order
};

class CFixedUITextMeasurer : public CUITextMeasurer {
 public:
  static constexpr int32_t kCharWidth = 8;
  static constexpr int32_t kLineHeight = 16;
  struct TCall {
    std::string text;
    int32_t font;
    int32_t wrapWidth;
  };

  TUITextSize MeasureText(const char16_t* text, int32_t font, int32_t wrapWidth) override {
    std::string s = uitest::Narrow(text);
    calls.push_back(TCall{s, font, wrapWidth});
    int32_t widest = 0, lines = 0;
    size_t start = 0;
    for (;;) {
      size_t end = s.find('\n', start);
      std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
      for (int32_t w : WrapLine(line, wrapWidth)) {
        widest = w > widest ? w : widest;
        ++lines;
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return TUITextSize{widest, lines * kLineHeight};
  }
  // The same metrics laid out the way the font lays a rectangle out.
  void MeasureTextRect(const char16_t* text, KernelRect& rect, uint32_t flags, int32_t font) override {
    const bool wrap = (flags & UI_TEXT_WORD_WRAP) != 0 && rect.right > rect.left;
    const TUITextSize size = MeasureText(text, font, wrap ? rect.right - rect.left : 0);
    const int32_t lines = size.height / kLineHeight;
    if (lines >= 2 || rect.left == rect.right) {
      int32_t right = rect.left + size.width + 1;
      if (rect.right > rect.left && right > rect.right) right = rect.right;
      rect.right = right;
    }
    rect.bottom = rect.top + size.height;
  }
  int32_t GetSmallestFont() override { return 0; }

  int32_t FindFont(const char* name) override {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    auto found = fonts.find(upper);
    return found == fonts.end() ? -1 : found->second;
  }
  int32_t GetFontCount() override { return static_cast<int32_t>(fonts.size()); }
  const char* GetFontName(int32_t index) override {
    for (const auto& [name, at] : fonts) {
      if (at == index) return name.c_str();
    }
    return "";
  }

  std::vector<TCall> calls;
  std::map<std::string, int32_t> fonts;  // upper-case names

 private:
  // The pixel width of each wrapped line of one text line.
  static std::vector<int32_t> WrapLine(const std::string& line, int32_t wrapWidth) {
    int32_t width = static_cast<int32_t>(line.size()) * kCharWidth;
    if (wrapWidth <= 0 || width <= wrapWidth) return {width};
    std::vector<int32_t> out;
    int32_t current = 0;
    size_t i = 0;
    while (i < line.size()) {
      size_t blank = line.find(' ', i);
      size_t end = blank == std::string::npos ? line.size() : blank;
      int32_t word = static_cast<int32_t>(end - i) * kCharWidth;
      int32_t joined = current == 0 ? word : current + kCharWidth + word;
      if (current != 0 && joined > wrapWidth) {
        out.push_back(current);
        current = word;
      } else {
        current = joined;
      }
      i = end + 1;
    }
    out.push_back(current);
    return out;
  }
};

class CRecordingUITextures : public CUITextures {
 public:
  // Every texture is 64 x 64 unless `sizes` names it; each name keeps its handle.
  TUITexture FindTexture(const char* folder, const char* name) override {
    std::string key = std::string(folder) + "/" + name;
    requests.push_back(key);
    auto found = handles.find(key);
    uint32_t handle = found != handles.end() ? found->second : (handles[key] = static_cast<uint32_t>(handles.size() + 1));
    auto size = sizes.find(key);
    return size == sizes.end() ? TUITexture{handle, 64, 64} : TUITexture{handle, size->second.first, size->second.second};
  }
  std::vector<std::string> requests;
  std::map<std::string, uint32_t> handles;
  std::map<std::string, std::pair<int32_t, int32_t>> sizes;
  // The handles whose textures are wholly opaque.
  std::set<uint32_t> opaque;
  bool IsOpaque(uint32_t handle) override { return opaque.count(handle) != 0; }

  // Images by "folder/name"; any other is 64 x 64 transparent black pixels, or none with
  // `onlyListedImages`. Square textures keep what was last written into them.
  bool LoadImagePixels(const char* folder, const char* name, TUIImagePixels& out) override {
    auto found = images.find(std::string(folder) + "/" + name);
    if (found != images.end()) {
      out = found->second;
      return true;
    }
    out = onlyListedImages ? TUIImagePixels{} : TUIImagePixels{64, 64, std::vector<uint32_t>(64 * 64, 0u)};
    return !onlyListedImages;
  }
  uint32_t CreateSquareTexture(int32_t side) override {
    const uint32_t handle = kSquareHandleBase + static_cast<uint32_t>(squares.size());
    squares.push_back(TSquare{side, std::vector<uint32_t>(static_cast<size_t>(side) * side, 0u), true, 0});
    return handle;
  }
  void FillSquareTexture(uint32_t handle, const uint32_t* pixels, int32_t width, int32_t height) override {
    TSquare& square = squares.at(handle - kSquareHandleBase);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) square.pixels[static_cast<size_t>(y) * square.side + x] = pixels[y * width + x];
    }
    ++square.fills;
  }
  void ReleaseSquareTexture(uint32_t handle) override { squares.at(handle - kSquareHandleBase).live = false; }
  struct TSquare {
    int32_t side;
    std::vector<uint32_t> pixels;
    bool live;
    int fills;
  };
  static constexpr uint32_t kSquareHandleBase = 0x10000;
  std::map<std::string, TUIImagePixels> images;
  bool onlyListedImages = false;
  std::vector<TSquare> squares;
};

class CRecordingUISound : public CUISound {
 public:
  void PlaySound(int32_t sample, int32_t bank) override { played.push_back({sample, bank}); }
  void Update() override { ++updates; }
  std::vector<std::pair<int32_t, int32_t>> played;
  int updates = 0;
};

class CRecordingUIWindow : public CUIWindow {
 public:
  // `onKey`, when set, stands for the window procedure: it runs before SendKeyDown returns.
  void SendKeyDown(int32_t key) override {
    keys.push_back(key);
    if (onKey) onKey(key);
  }
  void RequestQuit() override { ++quitRequests; }
  void SetRunAfterExit(const char* link) override { links.push_back(link); }
  void CaptureMouse() override { ++captures; }
  void ReleaseMouseCapture() override { ++captureReleases; }
  bool GetClipboardText(std::u16string& text) override {
    if (!hasClipboardText) return false;
    text = clipboard;
    return true;
  }

  std::vector<int32_t> keys;
  int quitRequests = 0;
  std::vector<std::string> links;
  int captures = 0;
  int captureReleases = 0;
  std::function<void(int32_t)> onKey;
  std::u16string clipboard;
  bool hasClipboardText = false;
};

class CRecordingUIInputState : public CUIInputState {
 public:
  bool IsMouseButtonDown(int32_t button) const override {
    return button == UI_MOUSE_LEFT ? leftDown : button == UI_MOUSE_RIGHT ? rightDown : false;
  }
  void GetMousePosition(int32_t& x, int32_t& y) const override {
    x = mouseX;
    y = mouseY;
  }
  bool IsKeyDown(int32_t key) const override { return keysDown.count(key) != 0; }
  bool WasKeyPressed(int32_t key) const override { return pressed.count(key) != 0; }
  // The key goes down this frame (held, with its pressed edge).
  void Press(int32_t key) {
    keysDown.insert(key);
    pressed.insert(key);
  }
  // What the shell does at the end of every game frame.
  void ClearEdges() { pressed.clear(); }
  std::set<int32_t> keysDown;
  std::set<int32_t> pressed;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  bool leftDown = false;
  bool rightDown = false;
};

class CRecordingUIClock : public CUIClock {
 public:
  uint32_t GetTimeMs() override { return now; }
  // Sleeping moves the clock on.
  void Sleep(uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    now += milliseconds;
  }
  uint32_t now = 0;
  std::vector<uint32_t> sleeps;
};
