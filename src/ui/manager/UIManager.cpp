/*
 * Carries the UI manager's own upkeep: its start and teardown, object lookups, pointer state,
 * access to the platform seams and the drawing of quads and frames. A lookup asks the object cache
 * for a hit, then for a remembered miss, and walks the screen trees only when neither answers; the
 * result is cached either way. That holds only while objects report their creation, renaming and
 * death, which drops stale entries and moves the tree stamp. Frames are built from quads, and
 * quads go to the renderer held in the context.
 */
#include "ui/manager/UIManager.h"

#include "kernel/maths/KernelFastMath.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/seams/UIRenderer.h"
#include "ui/seams/UIWindow.h"
#include "ui/files/UITypeFactories.h"
#include "ui/widgets/UIText.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace {

// Not owned. The destructor below also writes it, so it may briefly name a manager that was never
// installed.
CUIManager* gUIManager = nullptr;
// Shared by every manager, so that a stamp kept from one never matches another's.
std::atomic<uint64_t> gLastTreeStamp{0};

}  // namespace

void SetUIManager(CUIManager* manager) { gUIManager = manager; }
CUIManager* GetUIManager() { return gUIManager; }
int32_t UIScreenWidth() { return gUIManager ? gUIManager->GetScreenWidth() : UI_VIRTUAL_WIDTH; }
int32_t UIScreenHeight() { return gUIManager ? gUIManager->GetScreenHeight() : UI_VIRTUAL_HEIGHT; }

CUIManager::CUIManager(const CUIContext& context) : mContext(context), mAnimPlayer(*this) {
  // Replaces the initial stamp of 0, which CUIKeptButtons takes to mean that nothing has been
  // looked up yet.
  NoteTreeChange();
  LoadUIDefaults();
}

// fetch_add returns the value before the addition, so the 1 added again gives this call's own
// number: the first stamp is 1, the next 2. Relaxed order is enough because only the uniqueness of
// the number matters.
void CUIManager::NoteTreeChange() { mTreeStamp = gLastTreeStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

CUIManager::~CUIManager() {
  SaveTutorialProgress();
  // The trees are deleted while this manager answers their objects' last calls.
  CUIManager* installed = gUIManager;
  gUIManager = this;
  CloseScreen(UI_ID_ALL_SCREENS);
  mAnimPlayer.StopAll();
  while (!mRecords.empty()) DeleteRecord(0);
  // If this manager was the installed one, none is left installed; otherwise the one that was
  // installed comes back.
  gUIManager = installed == this ? nullptr : installed;
}

// The limit is tested before an id is given out, so the highest id ever returned is
// UI_ID_COUNTER_LIMIT - 1.
UIObjectId CUIManager::NextObjectId() {
  if (mNextObjectId >= UI_ID_COUNTER_LIMIT) {
    KernelFatalErrorF("Too many UI objects: ids must stay below %d", UI_ID_COUNTER_LIMIT);
  }
  return UIObjectId{mNextObjectId++};
}

const char* CUIManager::GetCampaignFolder() const { return mCampaign ? mCampaign->GetCampaignFolder() : nullptr; }

void CUIManager::SetTypeFactory(int32_t typeId, UITypeFactory factory) {
  KASSERT((typeId == UI_TYPE_GAMEVIEW || typeId == UI_TYPE_LOBBY || typeId == UI_TYPE_FORCESELECTION ||
           typeId == UI_TYPE_BONUSCONTROL) &&
          "only the game's and the lobby's types are provided from outside");
  // A null factory brings the UI's default back, because GetTypeFactory falls back on it for an
  // empty entry.
  mTypeFactories[typeId] = factory;
}

UITypeFactory CUIManager::GetTypeFactory(int32_t typeId) const {
  if (typeId < 0 || typeId >= UI_TYPE_COUNT) return nullptr;
  return mTypeFactories[typeId] ? mTypeFactories[typeId] : UIDefaultTypeFactory(typeId);
}

UIEventHandler CUIManager::LookupHandler(const char* name) const {
  // An installed lookup replaces the built-in answer altogether, so it has to know "COMMONUI"
  // itself.
  if (mHandlerLookup) return mHandlerLookup(name);
  return KernelStricmp(name, "COMMONUI") == 0 ? &CommonUIHandler : nullptr;
}

CUIRenderer& CUIManager::Renderer() {
  // A context may lack a seam as long as nobody asks for it: each of these accessors checks only
  // its own pointer, at the time of use.
  KASSERT(mContext.renderer && "the UI has no renderer");
  return *mContext.renderer;
}
CUITextMeasurer& CUIManager::TextMeasurer() {
  KASSERT(mContext.text && "the UI has no text measurer");
  return *mContext.text;
}
CUITextures& CUIManager::Textures() {
  KASSERT(mContext.textures && "the UI has no textures");
  return *mContext.textures;
}
CUISound& CUIManager::Sound() {
  KASSERT(mContext.sound && "the UI has no sound");
  return *mContext.sound;
}
CUIWindow& CUIManager::Window() {
  KASSERT(mContext.window && "the UI has no window");
  return *mContext.window;
}
CUIInputState& CUIManager::Input() {
  KASSERT(mContext.input && "the UI has no input state");
  return *mContext.input;
}
CUIClock& CUIManager::Clock() {
  KASSERT(mContext.clock && "the UI has no clock");
  return *mContext.clock;
}

// Lookups.

CUIObject* CUIManager::FindInTrees(const char* upperName, uint32_t hash) {
  // The first record in the list with a match wins, so of two screens with an object of the same
  // name the one nearer the front answers.
  for (const auto& record : mRecords) {
    if (CUIObject* found = record->root->FindByName(upperName, hash)) return found;
  }
  return nullptr;
}

CUIObject* CUIManager::FindInTreesById(UIObjectId id) {
  for (const auto& record : mRecords) {
    if (CUIObject* found = record->root->FindById(id)) return found;
  }
  return nullptr;
}

CUIObject* CUIManager::FindObject(const char* name) {
  // A name that is too long is refused, not cut, since a cut name could match a different object.
  if (!name || std::strlen(name) > static_cast<size_t>(UI_NAME_MAX)) return nullptr;
  char upper[UI_NAME_MAX + 1] = {};
  // With a name of exactly UI_NAME_MAX characters strncpy writes no terminator; the zeroed extra
  // element of the array supplies it.
  std::strncpy(upper, name, UI_NAME_MAX);
  KernelStrUpr(upper);
  uint32_t hash = KernelStringHash(upper);
  if (CUIObject* hit = mCache.FindName(upper, hash)) return hit;
  if (mCache.IsKnownMissingName(upper, hash)) return nullptr;
  if (CUIObject* found = FindInTrees(upper, hash)) {
    mCache.Fill(found);
    return found;
  }
  // From now on the name is answered with null without a walk, which is why a new or renamed
  // object must go through ClearMissCache.
  mCache.NoteMissingName(upper, hash);
  return nullptr;
}

CUIObject* CUIManager::FindObjectById(UIObjectId id) {
  if (CUIObject* hit = mCache.FindId(id)) return hit;
  if (mCache.IsKnownMissingId(id)) return nullptr;
  if (CUIObject* found = FindInTreesById(id)) {
    mCache.Fill(found);
    return found;
  }
  mCache.NoteMissingId(id);
  return nullptr;
}

void CUIManager::ForgetObject(CUIObject* object) {
  mCache.Forget(object);
  NoteTreeChange();
  // Nothing may keep pointing at an object that is gone; a drag of it ends.
  if (mFocus == object || mDragged == object) {
    // Done before the pointers are cleared below, since the test compares them with the dying
    // object.
    mDragState = 0;
    mDragResize = false;
  }
  // Cleared directly and not through ReleaseFocus, so that the dying object gets no OnFocusLost
  // call.
  if (mFocus == object) mFocus = nullptr;
  if (mHover == object) mHover = nullptr;
  if (mGamepadSelected == object) mGamepadSelected = nullptr;
  if (mDragged == object) mDragged = nullptr;
  mEditor.ForgetObject(object);
}

void CUIManager::SetFocus(CUIObject* object) {
  KASSERT(object && "focus");
  // An object that can't take the focus leaves the present one in place. To have no focus, call
  // ReleaseFocus; null is not accepted here.
  if (object == mFocus || !object->IsFocusable()) return;
  if (mFocus) mFocus->OnFocusLost();
  object->OnFocusGained();
  // Set last, so during both notifications mFocus still names the old object.
  mFocus = object;
}

void CUIManager::ReleaseFocus() {
  if (mFocus) mFocus->OnFocusLost();
  mFocus = nullptr;
  Window().ReleaseMouseCapture();
}

void CUIManager::SetObjectText(const char* name, const char16_t* text) {
  if (CUIObject* object = FindObject(name)) object->SetText(text);
}

void CUIManager::SetObjectLiteralText(const char* name, const char16_t* text) {
  CUIObject* object = FindObject(name);
  // The cast of a null object gives null, so a missing name falls through both branches.
  if (auto* label = dynamic_cast<CUIText*>(object)) {
    label->SetLiteralText(text);
  } else if (object) {
    object->SetText(text);
  }
}

void CUIManager::ShowObject(const char* name, bool visible, bool recurse) {
  if (CUIObject* object = FindObject(name)) object->SetVisible(visible, recurse);
}

void CUIManager::ShowObjectWithBack(const char* name, bool visible, bool recurse) {
  ShowObject(name, visible, recurse);
  // The suffix counts towards the name limit: with 31 characters allowed, a name of 28 makes 32
  // and its back is not found.
  ShowObject((std::string(name ? name : "") + "Back").c_str(), visible, recurse);
}

void CUIManager::EnableObject(const char* name, bool enabled, bool recurse) {
  if (CUIObject* object = FindObject(name)) object->SetEnabled(enabled, recurse);
}

void CUIManager::SetObjectTooltip(const char* name, const char16_t* text) {
  if (CUIObject* object = FindObject(name)) object->SetTooltipText(text, 0);
}

// 2D drawing.

void CUIManager::DrawQuad(const KernelRect& rect, const TUITexture& texture, float u0, float v0, float u1, float v1,
                          uint32_t colour, float angle, bool additive) {
  TUIQuad quad;
  // Shifts the edges by half a pixel: 10 to 20 becomes 9.5 to 19.5.
  float left = static_cast<float>(rect.left) - 0.5f, top = static_cast<float>(rect.top) - 0.5f;
  float right = static_cast<float>(rect.right) - 0.5f, bottom = static_cast<float>(rect.bottom) - 0.5f;
  // Corners run top left, top right, bottom right, bottom left; us and vs below must keep the same
  // order.
  const float xs[4] = {left, right, right, left};
  const float ys[4] = {top, top, bottom, bottom};
  float c = 1.0f, s = 0.0f;
  if (angle != 0.0f) {
    c = FastCos(angle);
    s = FastSin(angle);
  }
  float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
  for (int i = 0; i < 4; ++i) {
    float dx = xs[i] - cx, dy = ys[i] - cy;
    // With y growing downwards, a positive angle turns the quad clockwise on the screen.
    quad.x[i] = cx + dx * c - dy * s;
    quad.y[i] = cy + dx * s + dy * c;
  }
  if (texture.handle && texture.width > 0 && texture.height > 0) {
    // For a texture 64 texels wide hu is 1/128, so 0 to 1 becomes about 0.008 to 0.992 and
    // filtering does not reach past the edge texels.
    float hu = 0.5f / static_cast<float>(texture.width), hv = 0.5f / static_cast<float>(texture.height);
    u0 += hu, u1 -= hu, v0 += hv, v1 -= hv;
  }
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) quad.u[i] = us[i], quad.v[i] = vs[i];
  quad.texture = texture.handle;
  quad.colour = colour;
  quad.additive = additive;
  Renderer().DrawQuad(quad);
}

void CUIManager::DrawFrame(const KernelRect& rect, const TUITexture* texture, uint32_t colour, int32_t border) {
  if (!texture || !texture->handle) {
    if (!mWindowTextureLoaded) {
      mWindowTexture = Textures().FindTexture("DATA/UI/TEXTURES", "WINDOW.TGA");
      // Set whatever the search gave, so a missing texture is not searched for again on every
      // frame drawn.
      mWindowTextureLoaded = true;
    }
    texture = &mWindowTexture;
  }
  float bu = texture->width > 0 ? static_cast<float>(border) / static_cast<float>(texture->width) : 0.0f;
  float bv = texture->height > 0 ? static_cast<float>(border) / static_cast<float>(texture->height) : 0.0f;
  // A rectangle from 0 to 100 with a border of 8 is cut at 0, 8, 92 and 100: corners keep their
  // size and the middle stretches. It must be at least two borders wide and high, or the inner
  // cuts cross.
  const int32_t xs[4] = {rect.left, rect.left + border, rect.right - border, rect.right};
  const int32_t ys[4] = {rect.top, rect.top + border, rect.bottom - border, rect.bottom};
  const float us[4] = {0.0f, bu, 1.0f - bu, 1.0f};
  const float vs[4] = {0.0f, bv, 1.0f - bv, 1.0f};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      DrawQuad(KernelRect{xs[column], ys[row], xs[column + 1], ys[row + 1]}, *texture, us[column], vs[row],
               us[column + 1], vs[row + 1], colour);
    }
  }
}

TUITexture CUIManager::GetTooltipTexture() {
  if (!mTooltipTextureLoaded) {
    mTooltipTexture = Textures().FindTexture("DATA/UI/TEXTURES", "TOOLTIP.TGA");
    mTooltipTextureLoaded = true;
  }
  return mTooltipTexture;
}

void CUIManager::EditorSelectObject(CUIObject* object, bool extend) {
  if (!extend) mEditor.mSelection.clear();
  // With null and extend, the current object is dropped but the selection stays.
  mEditor.mCurrent = object;
  if (!object) return;
  if (!mEditor.IsSelected(object)) mEditor.mSelection.push_back(object);
  std::vector<CUIObject*> pending{object};
  while (!pending.empty()) {
    CUIObject* next = pending.back();
    pending.pop_back();
    const bool recorded = std::any_of(mEditor.mRects.begin(), mEditor.mRects.end(),
                                      [next](const CUIEditor::TRectRecord& r) { return r.object == next; });
    // An object that already has a record keeps the rectangles stored then, even if it has moved
    // since.
    if (!recorded) mEditor.mRects.push_back({next, next->GetRect(), next->GetRect()});
    for (CUIObject* child = next->GetFirstChild(); child; child = child->GetNextSibling()) pending.push_back(child);
  }
}
