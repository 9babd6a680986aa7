/*
 * Shows pages of texts and pictures by refilling one set of slot objects for each page, and slides
 * between pages with a damped spring. CollectSlots has to run before AddItem, which looks its slot
 * up by name and drops the item when there is none. The page calls only change mPage; Update then
 * pulls mScrollPosition towards that page, and Render draws either the page at rest or the two
 * pages the scroll position lies between. mPageShown names the page the slots are set up for, and
 * -2 forces a new setup.
 */
#include "ui/widgets/UIInfoDisplay.h"

#include "data/StringStore.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "kernel/text/KernelWideText.h"
#include "ui/seams/UIInputState.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Virtual-key codes of the developer's tuning keys.
constexpr int32_t KEY_CONTROL = 0x11;
constexpr int32_t SLIDE_STEPS_PER_FRAME = 8;

// The end of the text counts as a mismatch, so nothing past it is read; the prefix must have at
// least `length` characters. The unsigned casts keep characters above 127 valid for toupper.
bool StartsWithNoCase(const char* text, const char* prefix, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char a = static_cast<unsigned char>(text[i]);
    const unsigned char b = static_cast<unsigned char>(prefix[i]);
    if (a == 0 || std::toupper(a) != std::toupper(b)) return false;
  }
  return true;
}

// The folder and the file name of a path, for the texture lookup.
TUITexture LoadItemImage(const char* path) {
  std::string fixed = path;
  KernelFixSlashes(fixed.data());
  if (!FileExists(fixed.c_str())) return {};
  const size_t cut = fixed.find_last_of('/');
  const std::string folder = cut == std::string::npos ? std::string() : fixed.substr(0, cut);
  const std::string name = cut == std::string::npos ? fixed : fixed.substr(cut + 1);
  return UIFindTexture(folder.c_str(), name.c_str());
}

}  // namespace

CUIInfoDisplay::CUIInfoDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_INFODISPLAY;
  SetVirtualRect(rect, false);
  mSlots.reserve(32);
  mItems.reserve(32);
}

CUIInfoDisplay::~CUIInfoDisplay() {
  Clear();
  // CollectFrom took the slots out of the tree, so the display has to delete them itself.
  for (TSlot& slot : mSlots) delete slot.object;
}

void CUIInfoDisplay::CollectSlots() {
  std::string prefix = GetName();
  prefix += '_';
  CollectFrom(this, prefix.c_str(), prefix.size());
}

void CUIInfoDisplay::CollectFrom(CUIObject* object, const char* prefix, size_t prefixLength) {
  // The next sibling is read first: a slot taken out of the tree no longer has one.
  CUIObject* child = object->GetFirstChild();
  // The display itself is never a slot. The walk goes on into a slot's own children, so a slot
  // nested in another is taken out of it as well and gets its own entry.
  if (object != this && StartsWithNoCase(object->GetName(), prefix, prefixLength)) {
    if (CUIObject* parent = object->GetParent()) parent->RemoveChild(object);
    mSlots.push_back(TSlot{object, object->GetRect()});
  }
  while (child) {
    CUIObject* next = child->GetNextSibling();
    CollectFrom(child, prefix, prefixLength);
    child = next;
  }
}

int32_t CUIInfoDisplay::FindSlot(const char* name) const {
  int32_t found = -1;
  for (size_t i = 0; i < mSlots.size(); ++i) {
    // The search runs to the end, so among slots of the same name the last one wins.
    if (KernelStricmp(mSlots[i].object->GetName(), name) == 0) found = static_cast<int32_t>(i);
  }
  return found;
}

void CUIInfoDisplay::AddItem(int32_t page, const char* itemName, const char* data, bool literal) {
  if (static_cast<int32_t>(std::strlen(itemName)) > UI_INFO_ITEM_NAME_MAX) {
    KernelWarning("Adding a UIInfoDisplay item with name %s too long (max is %d)", itemName, UI_INFO_ITEM_NAME_MAX);
  }
  const std::string slotName = std::string(GetName()) + "_" + itemName;
  const int32_t slot = FindSlot(slotName.c_str());
  if (slot < 0) {
    KernelWarning("Failed to find the object named (%s) in CUIInfoDisplay::AddItem", slotName.c_str());
    return;
  }
  TItem item;
  item.page = page;
  item.slot = slot;
  if (static_cast<int32_t>(std::strlen(data)) > UI_INFO_ITEM_DATA_MAX) {
    KernelWarning("Adding a UIInfoDisplay item with data %s too long (max is %d)", data, UI_INFO_ITEM_DATA_MAX);
  }
  // strncpy writes no terminator when the data fills the 260 characters, so the next line sets
  // one; longer data is cut after the warning.
  std::strncpy(item.data, data, UI_INFO_ITEM_DATA_MAX);
  item.data[UI_INFO_ITEM_DATA_MAX] = 0;

  const int32_t type = mSlots[slot].object->GetTypeId();
  if (type == UI_TYPE_TEXT) {
    item.kind = ITEM_TEXT;
    if (literal) {
      char16_t wide[UI_INFO_ITEM_DATA_MAX + 1];
      item.text = KernelAnsiToWide(wide, item.data);
    } else {
      const char16_t* text = gStringStore ? gStringStore->GetString(item.data) : nullptr;
      item.text = text ? text : u"";
    }
  } else if (type == UI_TYPE_IMAGE) {
    item.kind = ITEM_IMAGE;
    item.image = LoadItemImage(item.data);
    if (item.image.handle == 0) return;
  } else {
    return;
  }
  mItems.push_back(std::move(item));
  // Items dropped above do not count as pages. Page numbers may have gaps: a single item on page 3
  // gives four pages, of which 0 to 2 are empty.
  mPageCount = std::max(mPageCount, page + 1);
  mPageShown = -2;  // the shown page may have gained the item
}

void CUIInfoDisplay::Clear() {
  mPageShown = -2;
  mItems.clear();
  mPageCount = 0;
  mPage = 0;
  mScrollPosition = 0.0f;
}

void CUIInfoDisplay::SetPage(int32_t page) {
  if (page < 0 || page >= mPageCount) return;
  mPage = page;
}

// The outer max matters without pages: min(1, -1) is -1, which becomes 0.
void CUIInfoDisplay::NextPage() { mPage = std::max(0, std::min(mPage + 1, mPageCount - 1)); }

void CUIInfoDisplay::PrevPage() { mPage = std::max(mPage - 1, 0); }

void CUIInfoDisplay::ShowPage(int32_t page) {
  for (TSlot& slot : mSlots) slot.object->SetVisible(false, true);
  for (const TItem& item : mItems) {
    if (item.page != page || item.slot < 0 || item.slot >= static_cast<int32_t>(mSlots.size())) continue;
    CUIObject* object = mSlots[item.slot].object;
    object->SetVisible(true, true);
    if (item.kind == ITEM_IMAGE) {
      // The cast holds because AddItem sets ITEM_IMAGE only for a slot whose type is
      // UI_TYPE_IMAGE.
      static_cast<CUIImage*>(object)->SetTexture(item.image);
    } else {
      object->SetText(item.text.GetText());
    }
  }
}

void CUIInfoDisplay::DrawSlots() {
  CUIManager* manager = GetUIManager();
  if (!manager) return;
  for (TSlot& slot : mSlots) {
    if (slot.object->IsVisible()) manager->DrawObjectTree(slot.object);
  }
}

void CUIInfoDisplay::Render(float value) {
  CUIObject::Render(value);
  if (!IsVisible()) return;
  if (mPageCount == 0) {
    mScrollPosition = 0.0f;
    mPage = 0;
  }
  const int32_t width = UIScreenWidth();
  const float pageOffset = (static_cast<float>(mPage) * UI_INFO_PAGE_UNITS - mScrollPosition) *
                           static_cast<float>(width) / UI_INFO_PAGE_UNITS;
  // The exact comparison works because Update, on settling, sets the scroll position to the same
  // product of mPage and page width that is used here. Merely coming close would leave the slide
  // branch running.
  if (pageOffset == 0.0f) {
    // The page is set up once when it comes to rest (a slide may have left its slots a
    // fraction of a page aside); the slots are out of the tree, so the display draws them.
    if (mPageShown != mPage) {
      ShowPage(mPage);
      mPageShown = mPage;
      for (TSlot& slot : mSlots) slot.object->Move(slot.rect.left - slot.object->GetRect().left, 0);
    }
    DrawSlots();
    return;
  }
  mPageShown = -2;
  // A scroll position of 1536 gives page 1, so pages 1 and 2 are drawn, on a screen 1024 wide at
  // offsets -512 and 512. Overshooting below 0 gives page -1, which is skipped.
  const int32_t first = static_cast<int32_t>(std::floor(mScrollPosition / UI_INFO_PAGE_UNITS));
  for (int32_t page = first; page <= first + 1; ++page) {
    if (page < 0 || page >= mPageCount) continue;
    const float offset = (static_cast<float>(page) * UI_INFO_PAGE_UNITS - mScrollPosition) *
                         static_cast<float>(width) / UI_INFO_PAGE_UNITS;
    // Both pages use the same slot objects, so each page must be filled, moved and drawn before
    // ShowPage refills the slots for the next.
    ShowPage(page);
    for (TSlot& slot : mSlots) {
      const int32_t left = slot.rect.left + static_cast<int32_t>(offset);
      // Move takes a distance, so the present left edge is subtracted; starting from the collected
      // rectangle keeps rounding from adding up over frames.
      slot.object->Move(left - slot.object->GetRect().left, 0);
    }
    DrawSlots();
  }
}

void CUIInfoDisplay::Update(bool active, bool animate) {
  CUIObject::Update(active, animate);
  if (!IsEnabled() || !IsVisible()) return;
  if (CUIManager* manager = GetUIManager()) {
    CUIInputState& input = manager->Input();
    if (input.IsKeyDown(KEY_CONTROL) && input.WasKeyPressed('D')) mTuning = !mTuning;
    if (mTuning) {
      if (input.WasKeyPressed('1')) mDamping -= 0.001f;
      if (input.WasKeyPressed('2')) mDamping += 0.001f;
      if (input.WasKeyPressed('3')) mForceLimit -= 0.01f;
      if (input.WasKeyPressed('4')) mForceLimit += 0.01f;
      if (input.WasKeyPressed('5')) mSpeedLimit -= 0.1f;
      if (input.WasKeyPressed('6')) mSpeedLimit += 0.1f;
    }
  }
  const float target = static_cast<float>(mPage) * UI_INFO_PAGE_UNITS;
  for (int32_t step = 0; step < SLIDE_STEPS_PER_FRAME; ++step) {
    // The pull is the distance in pages, held to 1.7 either way by default. From rest one page
    // away, the first step has force 1 and velocity 1; the second has velocity 0.95 + 1023/1024,
    // about 1.95 units. The velocity is held to 28.8.
    const float force = std::clamp((target - mScrollPosition) / UI_INFO_PAGE_UNITS, -2.0f * mForceLimit,
                                   2.0f * mForceLimit);
    mScrollVelocity = std::clamp(mScrollVelocity * mDamping + force, -2.0f * mSpeedLimit, 2.0f * mSpeedLimit);
    // Both tests are needed: position alone would stop a slide that is passing over the target at
    // speed. The snap gives Render its exact match.
    if (std::fabs(target - mScrollPosition) / UI_INFO_PAGE_UNITS < 0.001f && std::fabs(mScrollVelocity) < 0.0001f) {
      mScrollPosition = target;
      mScrollVelocity = 0.0f;
    } else {
      mScrollPosition += mScrollVelocity;
    }
  }
}
