// The objects of each TYPE as a UI file describes them: each factory reads the keywords of
// its type, checks what the type needs and makes the widget below its parent.
#include "ui/files/UITypeFactories.h"

#include "data/ParserChunk.h"
#include "data/StringStore.h"
#include "kernel/GamepadState.h"
#include "kernel/text/KernelText.h"
#include "ui/files/UICommands.h"
#include "ui/files/UILoadErrors.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIDisplay.h"
#include "ui/widgets/UIEditBox.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIInfoDisplay.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIPlaceholder.h"
#include "ui/widgets/UIProgressBar.h"
#include "ui/widgets/UIRegionMap.h"
#include "ui/widgets/UIText.h"
#include "ui/widgets/UIWheel.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstring>
#include <string>

namespace {

// Indexed by type id, as kFactories is, so both tables must keep the same order. The last entry
// lies past the ids: UIFindTypeName stops before it, so a TYPE of that word is unknown.
const char kTypeNames[UI_TYPE_COUNT + 1][32] = {
    "OBJECT",  "BUTTON",   "EDITBOX",     "IMEEDITBOX",     "DISPLAY",      "TEXT",
    "GAMEVIEW", "LISTBOX", "IMAGE",       "PROGRESSBAR",    "WHEEL",        "LOBBY",
    "INFODISPLAY", "FORCESELECTION", "BONUSCONTROL", "REGIONMAP", "CUSTOM", "MAX_TYPE"};

// The caller puts the default in `value` beforehand. After false the message is already in
// s.errors, so a factory only has to return null.
bool Layout(const TUIObjectSpec& s, const char* tag, int32_t& value) {
  return UIReadLayout(*s.chunk, tag, value, *s.errors, s.name, s.fileName);
}
bool Layout(const TUIObjectSpec& s, const char* tag, float& value) {
  return UIReadLayoutFloat(*s.chunk, tag, value, *s.errors, s.name, s.fileName);
}

int32_t Width(const TUIObjectSpec& s) { return s.rect.right - s.rect.left; }
int32_t Height(const TUIObjectSpec& s) { return s.rect.bottom - s.rect.top; }

// An optional texture name, upper-cased; empty when the keyword is missing. False when the
// name is one an untrusted file may not give.
bool TextureName(const TUIObjectSpec& s, const char* tag, std::string& name) {
  const char* value = nullptr;
  name.clear();
  // A missing keyword is no error here; a factory that cannot do without the texture tests for the
  // empty name itself.
  if (!s.chunk->GetString(tag, value)) return true;
  if (!UICheckFileName(*s.errors, value, s.name, s.fileName)) return false;
  name = value;
  for (char& c : name) c = static_cast<char>(KernelFoldCase(static_cast<unsigned char>(c)));
  return true;
}

// Four layout keywords (left, top, width, height) as a rectangle; each defaults to the
// object's own. False when one is out of range.
bool BoxOf(const TUIObjectSpec& s, const char* const (&tags)[4], KernelRect& out) {
  // The keywords are positions in the same units as the object's rectangle, not offsets from it.
  // With X 100 and WIDTH 200, TEXTLEFT 110 alone gives 110 to 310: the width stays 200 and the
  // right edge moves along.
  int32_t left = s.rect.left, top = s.rect.top, width = Width(s), height = Height(s);
  if (!Layout(s, tags[0], left) || !Layout(s, tags[1], top) || !Layout(s, tags[2], width) ||
      !Layout(s, tags[3], height)) {
    return false;
  }
  out = KernelRect{left, top, left + width, top + height};
  return true;
}

const char* const kTextBox[4] = {"TEXTLEFT", "TEXTTOP", "TEXTWIDTH", "TEXTHEIGHT"};
const char* const kBarBox[4] = {"BARLEFT", "BARTOP", "BARWIDTH", "BARHEIGHT"};

// Without a STRING, or when the tag has no text, the widget is left as its constructor made it.
void GiveText(CUIObject* object, const TUIObjectSpec& s) {
  if (!s.stringTag) return;
  if (const char16_t* text = UIStringText(s.stringTag)) object->SetText(text);
}

CUIObject* MakeObject(const TUIObjectSpec& s) {
  auto* object = new CUIObject(s.id, s.parent);
  object->SetVirtualRect(s.rect, false);
  return object;
}

// Whatever can fail is read and checked before the button is made, so the early returns leave
// nothing to delete. The keywords read after that cannot fail the load here; a parser error among
// them is picked up by the loader.
CUIObject* MakeButton(const TUIObjectSpec& s) {
  CParserChunk& chunk = *s.chunk;
  int32_t hotKey = 0;
  const char* hotKeyName = nullptr;
  if (chunk.GetString("HOTKEY", hotKeyName)) {
    hotKey = ParseKeyName(hotKeyName);
    if (hotKey < 0) {
      s.errors->Fail("Unknown hotkey value: %s in %s", hotKeyName, s.name);
      return nullptr;
    }
  }
  bool firstPad = false;
  chunk.GetBool("FIRSTPADCONTROL", firstPad);
  // firstPadControl points at one slot shared by the whole file, so a second claim from any later
  // button is seen here. The slot is filled only once the button exists.
  if (firstPad && *s.firstPadControl) {
    s.errors->Fail("Found >1 FIRSTPADCONTROL objects in %s", s.fileName);
    return nullptr;
  }

  std::string highlight;
  int32_t frames = 0;
  float size = 2.0f, spin = 1.0f, u = 0.5f, v = 0.5f;
  if (!TextureName(s, "HITEX", highlight) || !Layout(s, "HIFRAMES", frames) || !Layout(s, "HISIZE", size) ||
      !Layout(s, "HISPIN", spin) || !Layout(s, "IMAGEU", u) || !Layout(s, "IMAGEV", v)) {
    return nullptr;
  }

  auto* button = new CUIButton(s.id, s.parent, s.rect, s.file);
  if (firstPad) *s.firstPadControl = button;
  button->mHotKey = hotKey;
  button->mHighlightFrames = frames;
  chunk.GetBool("GAMEPADSELECTABLE", button->mGamepadSelectable);
  const char* control = nullptr;
  // The two keywords are independent: GAMEPADBUTTON2 alone fills slot 1 and leaves slot 0 as the
  // constructor set it.
  if (chunk.GetString("GAMEPADBUTTON", control)) button->mGamepadControl[0] = GamepadControlFromName(control);
  if (chunk.GetString("GAMEPADBUTTON2", control)) button->mGamepadControl[1] = GamepadControlFromName(control);
  if (!highlight.empty()) button->mHighlightTexture = UIFindTexture(UI_TEXTURE_FOLDER, highlight.c_str());
  chunk.GetHex("HICOLOUR", button->mHighlightColour);

  button->mHighlightSize = size;
  button->mHighlightSpin = spin;
  chunk.GetBool("HIADDITIVE", button->mHighlightAdditive);
  button->mImageU = u;
  button->mImageV = v;
  button->mFont = s.font;
  button->mCaptionColour = s.colour;
  button->mBorderColour = s.border;
  GiveText(button, s);
  return button;
}

CUIObject* MakeEditBox(const TUIObjectSpec& s) {
  auto* box = new CUIEditBox(s.id, s.parent, s.rect);
  s.chunk->GetValue("MAXCHARS", box->mMaxChars);
  s.chunk->GetBool("MASKED", box->mMasked);
  box->mFont = s.font;
  box->mColour = s.colour;
  return box;
}

CUIObject* MakeDisplay(const TUIObjectSpec& s) {
  auto* display = new CUIDisplay(s.id, s.parent, s.rect, s.file);
  display->mFont = s.font;
  display->mCaptionColour = s.colour;
  GiveText(display, s);
  return display;
}

CUIObject* MakeText(const TUIObjectSpec& s) {
  KernelRect textRect;
  int32_t windowed = -1;
  // Both reads come before the widget is made, so a value out of range leaves nothing to clean up.
  if (!BoxOf(s, kTextBox, textRect) || !Layout(s, "WINDOWEDBACK", windowed)) return nullptr;
  auto* text = new CUIText(s.id, s.parent, s.rect);
  text->SetTextRect(textRect, false);
  // WINDOWEDBACK -1 (or none) means a plain background; the widget frames any border above 0.
  text->mWindowedBorder = windowed > 0 ? windowed : 0;
  s.chunk->GetBool("RESCALE", text->mRescale);
  text->SetBackground(s.file, true);
  text->mFont = s.font;
  text->mColour = s.colour;
  text->mBorderColour = s.border;
  GiveText(text, s);
  return text;
}

// All three textures are required. They are checked one by one before the widget is made, so the
// message tells which one is missing.
CUIObject* MakeListBox(const TUIObjectSpec& s) {
  CParserChunk& chunk = *s.chunk;
  std::string frame, control, selection;
  if (!TextureName(s, "FRAMETEX", frame) || !TextureName(s, "CONTROLTEX", control) ||
      !TextureName(s, "SELTEX", selection)) {
    return nullptr;
  }
  if (frame.empty()) {
    s.errors->Fail("Missing Frame Texture in control %s in file %s", s.name, s.fileName);
    return nullptr;
  }
  if (control.empty()) {
    s.errors->Fail("Missing Control Texture in control %s in file %s", s.name, s.fileName);
    return nullptr;
  }
  if (selection.empty()) {
    s.errors->Fail("Missing Selection Texture in control %s in file %s", s.name, s.fileName);
    return nullptr;
  }
  KernelRect textRect;
  // Given in virtual units and turned into whole screen pixels below: 20 on a screen 1920 wide
  // gives 20 * 1920 / 1024 = 37. With 0 or less the list keeps its own scroll bar width.
  int32_t barSize = 0;
  if (!BoxOf(s, kTextBox, textRect) || !Layout(s, "BARSIZE", barSize)) return nullptr;
  auto* list = new CUIListBox(s.id, s.parent, s.rect, textRect, frame.c_str(), control.c_str(), selection.c_str());
  // BARSIZE gives the scroll bar's width where the control texture's half would not do.
  if (barSize > 0) list->mScrollBarWidth = barSize * UIScreenWidth() / UI_VIRTUAL_WIDTH;
  chunk.GetBool("AUTOSCROLL", list->mAutoScrollToEnd);
  bool wrap = false;
  chunk.GetBool("TEXTMODE", wrap);
  list->SetWordWrap(wrap);
  list->SetFont(s.font);
  list->mDefaultColour = s.colour;
  return list;
}

CUIObject* MakeImage(const TUIObjectSpec& s) {
  CParserChunk& chunk = *s.chunk;
  int32_t hold = -1, fade = -1;
  if (!Layout(s, "ANIMSPEED", hold) || !Layout(s, "ANIMFADE", fade)) return nullptr;
  // Both must be given or neither. ANIMSPEED 5 without ANIMFADE compares false with true and
  // fails; with both missing, both stay -1 and pass.
  if ((hold < 0) != (fade < 0)) {
    s.errors->Fail("Must use >=0 values for both ANIMSPEED and ANIMFADE:\n%s", s.name);
    return nullptr;
  }
  auto* image = new CUIImage(s.id, s.parent, s.rect, s.file, hold, fade);
  const TUITexture& texture = image->GetTexture();
  // The texture's size is the default for the part shown, so these keywords can be read only after
  // the image exists. That is why a failure here has to delete it: the loader gets null and knows
  // nothing of the object. Without a texture the IMAGE keywords are not read.
  if (texture.handle) {
    int32_t left = 0, top = 0, width = texture.width, height = texture.height;
    if (!Layout(s, "IMAGELEFT", left) || !Layout(s, "IMAGETOP", top) || !Layout(s, "IMAGEWIDTH", width) ||
        !Layout(s, "IMAGEHEIGHT", height)) {
      delete image;
      return nullptr;
    }
    image->mTexelRect = KernelRect{left, top, left + width, top + height};
  }
  bool keepSquare = false;
  // The constructor already got this rectangle; it is set again only to turn the second argument
  // on.
  if (chunk.GetBool("KEEPSQUARE", keepSquare) && keepSquare) image->SetVirtualRect(s.rect, true);
  image->mTint = s.colour;
  return image;
}

CUIObject* MakeProgressBar(const TUIObjectSpec& s) {
  if (!s.file) {
    s.errors->Fail("Missing FILE for %s", s.name);
    return nullptr;
  }
  std::string barTexture;
  if (!TextureName(s, "BARTEXTURE", barTexture)) return nullptr;
  if (barTexture.empty()) {
    s.errors->Fail("Missing Bar Texture in control %s in file %s", s.name, s.fileName);
    return nullptr;
  }
  KernelRect box;
  if (!BoxOf(s, kBarBox, box)) return nullptr;
  auto* bar = new CUIProgressBar(s.id, s.parent, s.rect, s.file);
  int32_t w = UIScreenWidth(), h = UIScreenHeight();
  // The third value is a width, but the fourth is the bottom edge, not a height. On a 1920 x 1080
  // screen, BARLEFT 512, BARTOP 384, BARWIDTH 256 and BARHEIGHT 96 give 960, 540, 480 and 675, the
  // last from (384 + 96) * 1080 / 768. Multiplying before the integer division keeps the
  // precision.
  bar->mBarBox = TUIBarBox{box.left * w / UI_VIRTUAL_WIDTH, box.top * h / UI_VIRTUAL_HEIGHT,
                           (box.right - box.left) * w / UI_VIRTUAL_WIDTH, box.bottom * h / UI_VIRTUAL_HEIGHT};
  bar->mBarTexture = UIFindTexture(UI_TEXTURE_FOLDER, barTexture.c_str());
  bar->mColour = s.colour;
  bar->mFont = s.font;
  return bar;
}

CUIObject* MakeWheel(const TUIObjectSpec& s) {
  auto* wheel = new CUIWheel(s.id, s.parent, s.rect.left, s.rect.top, Width(s), Height(s), s.file);
  wheel->SetGeometry(s.radius, Width(s), Height(s));
  return wheel;
}

// Serves GAMEVIEW, LOBBY, FORCESELECTION and BONUSCONTROL, so the type id is passed on to tell
// them apart.
CUIObject* MakePlaceholder(const TUIObjectSpec& s) {
  auto* placeholder = new CUIPlaceholder(s.id, s.parent, s.typeId, s.rect);
  placeholder->mFont = s.font;
  placeholder->mColour = s.colour;
  // Only this type reads BOUNCE; the number of values found is kept beside them, as a file may
  // give fewer than the array holds.
  if (s.typeId == UI_TYPE_BONUSCONTROL) {
    placeholder->mBounceCount =
        static_cast<int32_t>(s.chunk->GetValueArray("BOUNCE", placeholder->mBounce, UI_BOUNCE_VALUES));
  }
  return placeholder;
}

CUIObject* MakeInfoDisplay(const TUIObjectSpec& s) { return new CUIInfoDisplay(s.id, s.parent, s.rect); }

CUIObject* MakeRegionMap(const TUIObjectSpec& s) {
  auto* map = new CUIRegionMap(s.id, s.parent, s.rect);
  // A campaign's map that fails to load has been reported; it stays empty or keeps the defaults.
  map->Load(s.file, s.errors->IsFatal());
  // Runs on whatever Load left behind, also after a failed load, since its result is not tested.
  map->BuildMask();
  map->UpdateTexture(-1);
  return map;
}

// One entry for each type id, in the order of kTypeNames. A null entry makes the loader report a
// bad type, so a new type needs its place in both tables.
const UITypeFactory kFactories[UI_TYPE_COUNT] = {
    MakeObject,      MakeButton,      MakeEditBox,     nullptr,         MakeDisplay,     MakeText,
    MakePlaceholder, MakeListBox,     MakeImage,       MakeProgressBar, MakeWheel,       MakePlaceholder,
    MakeInfoDisplay, MakePlaceholder, MakePlaceholder, MakeRegionMap,   nullptr};

}  // namespace

// Case is ignored. The loader relies on -1 for an unknown word, as 0 is a valid type.
int32_t UIFindTypeName(const char* word) {
  for (int32_t i = 0; i < UI_TYPE_COUNT; ++i) {
    if (KernelStricmp(kTypeNames[i], word) == 0) return i;
  }
  return -1;
}

const char* UITypeName(int32_t typeId) { return typeId >= 0 && typeId < UI_TYPE_COUNT ? kTypeNames[typeId] : "?"; }

UITypeFactory UIDefaultTypeFactory(int32_t typeId) {
  return typeId >= 0 && typeId < UI_TYPE_COUNT ? kFactories[typeId] : nullptr;
}

// Accepts a plain file name only. Slashes, backslashes and colons are not in the list, so a name
// cannot carry a folder or a drive: "MENU_01.DDS" passes, while "../A.DDS" stops at its slash.
// Null, empty, "." and ".." are refused, and so are names of 260 characters or more.
bool UIIsSafeFileName(const char* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  if (std::strlen(name) >= 260) return false;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == ' ' || c == '-' || c == '@' || c == '&' || c == '#';
    if (!ok) return false;
  }
  return true;
}

// With fatal errors, as for core files, any name passes, so those files may give folders too. The
// list of allowed characters holds for all other files.
bool UICheckFileName(CUILoadErrors& errors, const char* name, const char* object, const char* fileName) {
  if (errors.IsFatal() || UIIsSafeFileName(name)) return true;
  return errors.Fail("Unsafe file name %s in object %s in file %s", name, object, fileName);
}

// Reads into a copy and stores it only after the range check, so `value` keeps the caller's
// default when the keyword is missing and is untouched after an error. Both limits themselves are
// allowed.
bool UIReadLayout(CParserChunk& chunk, const char* tag, int32_t& value, CUILoadErrors& errors, const char* object,
                  const char* fileName) {
  int32_t read = value;
  if (!chunk.GetValue(tag, read)) return true;
  if (read < -UI_LAYOUT_MAX || read > UI_LAYOUT_MAX) {
    return errors.Fail("%s %d of %s is outside -%d..%d in file %s", tag, read, object, UI_LAYOUT_MAX, UI_LAYOUT_MAX,
                       fileName);
  }
  value = read;
  return true;
}

// Same contract as UIReadLayout, but the message leaves out the value read.
bool UIReadLayoutFloat(CParserChunk& chunk, const char* tag, float& value, CUILoadErrors& errors, const char* object,
                       const char* fileName) {
  float read = value;
  if (!chunk.GetFloat(tag, read)) return true;
  // NaN fails both comparisons.
  if (!(read >= -static_cast<float>(UI_LAYOUT_MAX) && read <= static_cast<float>(UI_LAYOUT_MAX))) {
    return errors.Fail("%s of %s is not a number within -%d..%d in file %s", tag, object, UI_LAYOUT_MAX, UI_LAYOUT_MAX,
                       fileName);
  }
  value = read;
  return true;
}

// Null when there is no string store, so callers must test the result before they use it.
const char16_t* UIStringText(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : nullptr; }
