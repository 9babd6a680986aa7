/*
 * Keeps interface objects in a tree linked by parent, first child and next sibling; operations on
 * a subtree recurse along those links. Each object has two pixel rectangles: the client rectangle
 * is the layout, and the outer one is what hit tests use and what a zoom recomputes around the
 * client centre. An animated update advances the zoom first and then the move. Changes of name or
 * tree are reported to the UI manager, when one is installed, so that its lookup caches stay true.
 */
#include "ui/objects/UIObject.h"

#include "data/ParserTokens.h"
#include "kernel/GamepadState.h"
#include "kernel/maths/KernelFastMath.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptInstance.h"
#include "script/ScriptManager.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIRenderer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;

// Case-insensitive prefix test over a..z.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    // Text that runs out before the prefix is a mismatch. The casts keep bytes above 127 from
    // reaching the folding as negative values where char is signed.
    if (!*text || KernelFoldCase(static_cast<unsigned char>(*text)) !=
                      KernelFoldCase(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}

}  // namespace

CUIObject::CUIObject(UIObjectId id, CUIObject* parent) : mId(id) {
  CUIManager* manager = GetUIManager();
  // 32 virtual units in pixels: on a screen 2048 wide this is 32 * 2048 / 1024 = 64.
  mTooltipOffsetX = 32 * UIScreenWidth() / UI_VIRTUAL_WIDTH;
  mTooltipOffsetY = 32 * UIScreenHeight() / UI_VIRTUAL_HEIGHT;
  uint32_t colour = manager ? manager->mDefaultTextColour : 0xFFFFFFFF;
  for (uint32_t& c : mTooltipColour) c = colour;
  // Until it is laid out the object has an empty rectangle, which HitTest never hits. A derived
  // override of SetRect does not run from here, because the derived part is not built yet.
  SetRect(KernelRect{-1, -1, -1, -1});
  if (parent) parent->AddChild(this);
  if (manager) manager->ClearMissCache();
}

CUIObject::~CUIObject() {
  mCommands.clear();
  if (mParent) mParent->RemoveChild(this);
  // The next sibling is read before the delete, because the child's own destructor calls
  // RemoveChild on this object, which clears the child's link and advances mFirstChild.
  for (CUIObject* child = mFirstChild; child;) {
    CUIObject* next = child->mNextSibling;
    delete child;
    child = next;
  }
  mHandlers.clear();
  if (mScript) mScriptManager->RemoveInstance(mScript);
  mScript = nullptr;
  if (CUIManager* manager = GetUIManager()) manager->ForgetObject(this);
}

void CUIObject::Update(bool active, bool animate) {
  (void)active;
  // Without animate, a zoom or move stays where it is and resumes with the next animated update.
  if (!animate) return;
  ZoomStep(true);
  MoveStep();
}

void CUIObject::Render(float value) { (void)value; }
bool CUIObject::OpaqueRect(KernelRect& rect) {
  (void)rect;
  return false;
}
int32_t CUIObject::GetCursorIndex() { return mCursorIndex; }
void CUIObject::OnActivate(int32_t value) { (void)value; }
void CUIObject::OnDeactivate() {}
void CUIObject::SetText(const char16_t* text) { (void)text; }
void CUIObject::GetText(CKString& out) { out = u""; }
bool CUIObject::HandleEvent(const CUIEvent* event) {
  (void)event;
  return false;
}
bool CUIObject::HandleMessage(uint32_t message, UIWParam wParam, UILParam lParam) {
  (void)message, (void)wParam, (void)lParam;
  return false;
}
bool CUIObject::HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam) {
  (void)message, (void)wParam, (void)lParam;
  return false;
}
bool CUIObject::HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) {
  (void)message, (void)x, (void)y, (void)wParam, (void)lParam;
  return false;
}
bool CUIObject::WantsKeyboard() { return false; }
void CUIObject::OnFocusGained() { mFocused = true; }
void CUIObject::OnFocusLost() { mFocused = false; }
void CUIObject::OnMouseEnter() { mHovered = true; }
void CUIObject::OnMouseLeave() { mHovered = false; }
void CUIObject::OnHotkey() {}
bool CUIObject::IsFocusable() { return mFocusable; }

void CUIObject::SetTooltipText(const char16_t* text, uint32_t column) {
  if (column >= UI_TOOLTIP_COLUMNS) return;
  mTooltipText[column] = text ? text : u"";
}

void CUIObject::SetTooltipColour(uint32_t colour, uint32_t column) {
  if (column >= UI_TOOLTIP_COLUMNS) return;
  mTooltipColour[column] = colour;
}

void CUIObject::SetTooltipStyle(int32_t offset, int32_t font, uint32_t column) {
  if (column >= UI_TOOLTIP_COLUMNS) return;
  mTooltipOffset[column] = offset;
  mTooltipFont[column] = font;
}

bool CUIObject::HitTest(int32_t x, int32_t y) {
  // Tests the outer rectangle, so a zoomed object is hit at its zoomed size. Neighbours spanning
  // 0..10 and 10..20 never both claim x = 10.
  return x >= mRect.left && x < mRect.right && y >= mRect.top && y < mRect.bottom;
}

void CUIObject::SetEnabled(bool enabled, bool recurse) {
  mEnabled = enabled;
  if (!recurse) return;
  // Each child is set through its own override. Without recurse the children keep their flags, and
  // IsEnabled does not look at the parent.
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) child->SetEnabled(enabled, recurse);
}

bool CUIObject::IsEnabled() { return mEnabled; }

void CUIObject::SetVisible(bool visible, bool recurse) {
  mVisible = visible;
  if (!recurse) return;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) child->SetVisible(visible, recurse);
}

bool CUIObject::IsVisible() { return mVisible; }
void CUIObject::Click(int32_t eventCode, int32_t flags) { (void)eventCode, (void)flags; }

int32_t CUIObject::GetWidth() { return mRect.right - mRect.left; }
int32_t CUIObject::GetHeight() { return mRect.bottom - mRect.top; }
int32_t CUIObject::GetX() { return mRect.left; }
int32_t CUIObject::GetY() { return mRect.top; }
int32_t CUIObject::GetClientWidth() { return mClientRect.right - mClientRect.left; }
int32_t CUIObject::GetClientHeight() { return mClientRect.bottom - mClientRect.top; }
int32_t CUIObject::GetClientX() { return mClientRect.left; }
int32_t CUIObject::GetClientY() { return mClientRect.top; }

void CUIObject::Move(int32_t dx, int32_t dy) {
  // Rectangles are absolute pixels, not relative to the parent, so every descendant has to be
  // shifted as well.
  for (KernelRect* r : {&mRect, &mClientRect}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) child->Move(dx, dy);
}

void CUIObject::Resize(int32_t dw, int32_t dh) {
  for (KernelRect* r : {&mRect, &mClientRect}) {
    r->right += dw;
    r->bottom += dh;
  }
  // Descendants grow by the same number of pixels, not in proportion to their size.
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) child->Resize(dw, dh);
}

// Overwrites the client rectangle too, so a client rectangle that differs has to be set after this
// call.
void CUIObject::SetRect(const KernelRect& rect) {
  mRect = rect;
  mClientRect = rect;
}

void CUIObject::SetClientRect(const KernelRect& rect) { mClientRect = rect; }
void CUIObject::SetAnimColour(uint32_t colour) { (void)colour; }

void CUIObject::SetName(const char* name) {
  // Clearing the whole buffer leaves the last byte 0, so a name cut at UI_NAME_MAX characters is
  // still terminated.
  std::memset(mName, 0, sizeof(mName));
  mNameHash = 0;
  if (name) {
    std::strncpy(mName, name, UI_NAME_MAX);
    KernelStrUpr(mName);
    // Hashed after upper-casing, because FindByName is given an upper-case name and its hash.
    mNameHash = KernelStringHash(mName);
  }
  if (CUIManager* manager = GetUIManager()) manager->ClearMissCache();
}

CUIObject* CUIObject::GetRoot() {
  CUIObject* object = this;
  while (object->mParent) object = object->mParent;
  return object;
}

void CUIObject::AddChild(CUIObject* child) {
  // Unlinking comes first, because the next line overwrites the sibling link that the old list
  // still needs. A child already in this list moves to the front.
  if (child->mParent) child->mParent->RemoveChild(child);
  child->mNextSibling = mFirstChild;
  mFirstChild = child;
  child->mParent = this;
  // An object that joins a tree may be one a lookup already missed.
  if (CUIManager* manager = GetUIManager()) manager->ClearMissCache();
}

void CUIObject::RemoveChild(CUIObject* child) {
  // Walks the links rather than the objects, so the first child and a later one are unlinked by
  // the same assignment. The child is not deleted.
  for (CUIObject** link = &mFirstChild; *link; link = &(*link)->mNextSibling) {
    if (*link == child) {
      *link = child->mNextSibling;
      child->mNextSibling = nullptr;
      child->mParent = nullptr;
      // Out of the tree, a lookup no longer finds it.
      if (CUIManager* manager = GetUIManager()) manager->NoteTreeChange();
      return;
    }
  }
}

CUIObject* CUIObject::FindByName(const char* upperName, uint32_t hash) {
  // The hash test skips most string compares; strcmp settles names whose hashes collide.
  if (mNameHash == hash && std::strcmp(mName, upperName) == 0) return this;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) {
    if (CUIObject* found = child->FindByName(upperName, hash)) return found;
  }
  return nullptr;
}

// Needs no hash, so the name may be in any case. Children are listed newest first, so of two
// siblings with the same name the one added later is found.
CUIObject* CUIObject::FindChildByName(const char* name) {
  if (KernelStricmp(mName, name) == 0) return this;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) {
    if (CUIObject* found = child->FindChildByName(name)) return found;
  }
  return nullptr;
}

CUIObject* CUIObject::FindByPrefix(const char* prefix) {
  // An empty prefix matches at once and returns this object.
  if (StartsWithNoCase(mName, prefix)) return this;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) {
    if (CUIObject* found = child->FindByPrefix(prefix)) return found;
  }
  return nullptr;
}

CUIObject* CUIObject::FindById(UIObjectId id) {
  if (mId == id) return this;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) {
    if (CUIObject* found = child->FindById(id)) return found;
  }
  return nullptr;
}

void CUIObject::StopDragging() {
  if (CUIManager* manager = GetUIManager()) manager->ReleaseFocus();
}

void CUIObject::AddEventHandler(UIEventHandler handler) { mHandlers.push_back(handler); }

bool CUIObject::HasEventHandler(UIEventHandler handler) const {
  return std::find(mHandlers.begin(), mHandlers.end(), handler) != mHandlers.end();
}

void CUIObject::AddCommand(int32_t command, std::unique_ptr<CParserTokens> tokens) {
  mCommands.push_back(TCommand{command, std::move(tokens)});
}

void CUIObject::StartZoom(float startScale, float endScale, float speed) {
  SetZoomTree(startScale, endScale, speed);
}

void CUIObject::SetZoomTree(float startScale, float endScale, float speed) {
  mZoomStart = startScale;
  mZoomEnd = endScale;
  mZoomSpeed = speed;
  mZoomProgress = 0.0f;
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) {
    child->SetZoomTree(startScale, endScale, speed);
  }
  // Applies the start scale at progress 0 without advancing, so the object has its start size
  // before its next update.
  ZoomStep(false);
}

void CUIObject::FinishZoom(float scale) {
  // One full step from progress 1 lands on the end scale and ends the zoom.
  mZoomStart = scale;
  mZoomEnd = scale;
  // A nonzero speed gets past the early return in ZoomStep, which then sets it back to 0.
  mZoomSpeed = 1.0f;
  mZoomProgress = 1.0f;
  ZoomStep(false);
  for (CUIObject* child = mFirstChild; child; child = child->mNextSibling) child->FinishZoom(scale);
}

// Sets the outer rectangle to the client rectangle scaled about its centre. The client rectangle
// is left alone, so rounding does not build up over the steps.
void CUIObject::ZoomStep(bool advance) {
  if (mZoomSpeed == 0.0f) return;
  float hw = static_cast<float>(mClientRect.right - mClientRect.left) / 2.0f;
  float hh = static_cast<float>(mClientRect.bottom - mClientRect.top) / 2.0f;
  float cx = static_cast<float>(mClientRect.left) + hw;
  float cy = static_cast<float>(mClientRect.top) + hh;
  // The sine rises from 0 to 1 at halfway and falls back. Zooming from 0.5 to 1.0, the scale is
  // 0.5 at progress 0 and 1.2 at progress 0.5, where the start and end scales weigh nothing and
  // the switch between them does not show.
  float s = FastSin(mZoomProgress * kPi);
  float larger = mZoomStart > mZoomEnd ? mZoomStart : mZoomEnd;
  float scale = (1.0f - s) * (mZoomProgress < 0.5f ? mZoomStart : mZoomEnd) + s * 1.2f * larger;
  // The scale above came from the progress before this step. With speed 0.25 the fourth update
  // brings progress to 1, where the exact end scale replaces it and the zoom stops.
  if (advance) mZoomProgress += mZoomSpeed;
  mScale = scale;
  if (mZoomProgress >= 1.0f) {
    mScale = mZoomEnd;
    mZoomSpeed = 0.0f;
  }
  mRect.left = UIRoundToInt(cx - hw * mScale);
  mRect.top = UIRoundToInt(cy - hh * mScale);
  mRect.right = UIRoundToInt(cx + hw * mScale);
  mRect.bottom = UIRoundToInt(cy + hh * mScale);
}

void CUIObject::MoveStep() {
  // Either coordinate at -1 means no move, so -1 cannot serve as a target coordinate.
  if (mMoveTargetX == -1 || mMoveTargetY == -1) return;
  // Arrival is noticed on the update after the landing, so the landing itself still counts as
  // movement for the manager.
  if (mMoveTargetX == mRect.left && mMoveTargetY == mRect.top) {
    mMoveTargetX = mMoveTargetY = -1;
    return;
  }
  if (CUIManager* manager = GetUIManager()) manager->mObjectMoved = true;
  float dx = static_cast<float>(mMoveTargetX) - mMovePosX;
  float dy = static_cast<float>(mMoveTargetY) - mMovePosY;
  int32_t width = mRect.right - mRect.left;
  int32_t height = mRect.bottom - mRect.top;
  // The target is the default, replaced only while a step is shorter than the distance left: a
  // target 10 pixels away with a step of 4 is reached through 4, 8 and 10, without overshoot.
  int32_t x = mMoveTargetX, y = mMoveTargetY;
  // Squared lengths compare as the lengths do.
  if (mMoveStepX * mMoveStepX + mMoveStepY * mMoveStepY < dx * dx + dy * dy) {
    // The position is kept as a float so that steps smaller than a pixel add up; only the
    // rectangle is rounded.
    mMovePosX += mMoveStepX;
    mMovePosY += mMoveStepY;
    x = UIRoundToInt(mMovePosX);
    y = UIRoundToInt(mMovePosY);
  }
  SetRect(KernelRect{x, y, x + width, y + height});
}

void CUIObject::ScaleRectToScreen(KernelRect* rect, bool keepAspect) {
  UIScaleRectToScreen(rect ? *rect : mRect, keepAspect, UIScreenWidth(), UIScreenHeight());
}

void UIScaleRectToScreen(KernelRect& r, bool keepAspect, int32_t w, int32_t h) {
  const KernelRect given = r;
  // Multiplying before dividing keeps the fraction until the end; dividing first would turn every
  // coordinate below 1024 into 0.
  r.left = given.left * w / UI_VIRTUAL_WIDTH;
  r.right = given.right * w / UI_VIRTUAL_WIDTH;
  r.top = given.top * h / UI_VIRTUAL_HEIGHT;
  r.bottom = given.bottom * h / UI_VIRTUAL_HEIGHT;
  if (!keepAspect) return;
  float sx = static_cast<float>(w) / static_cast<float>(UI_VIRTUAL_WIDTH);
  float sy = static_cast<float>(h) / static_cast<float>(UI_VIRTUAL_HEIGHT);
  float s = sx < sy ? sx : sy;
  int32_t boxWidth = UIRoundToInt(static_cast<float>(given.right - given.left) * s);
  int32_t boxHeight = UIRoundToInt(static_cast<float>(given.bottom - given.top) * s);
  // On a 2048 x 768 screen the factors are 2 and 1. A rectangle from 100 to 200 both ways
  // stretches to 200..400 across, its box is 100 wide, and left becomes 200 + (200 - 100) / 2 =
  // 250.
  int32_t left = given.left == 0 ? r.left : r.left + ((r.right - r.left) - boxWidth) / 2;
  int32_t top = r.top + ((r.bottom - r.top) - boxHeight) / 2;
  r = KernelRect{left, top, left + boxWidth, top + boxHeight};
}

void CUIObject::ScalePointToScreen(int32_t& x, int32_t& y) const {
  x = x * UIScreenWidth() / UI_VIRTUAL_WIDTH;
  y = y * UIScreenHeight() / UI_VIRTUAL_HEIGHT;
}

void CUIObject::SetVirtualRect(const KernelRect& rect, bool keepAspect) {
  KernelRect scaled = rect;
  ScaleRectToScreen(&scaled, keepAspect);
  SetRect(scaled);
}

uint32_t CUIObject::GetTextFormat() const {
  uint32_t flags = UI_TEXT_WORD_WRAP;
  // Left alignment adds no flag.
  if (mAlignment == UI_ALIGN_CENTRE) flags |= UI_TEXT_CENTRE;
  if (mAlignment == UI_ALIGN_RIGHT) flags |= UI_TEXT_RIGHT;
  return flags;
}

// Asks the pad state on each call and leaves mVisible alone, so the object is no longer hidden
// this way once no pad is active.
bool CUIObject::IsHiddenByGamepad() const { return mHideWithGamepad && gGamepadState.AnyPadActive(); }
