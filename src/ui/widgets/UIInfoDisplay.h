#pragma once
// CUIInfoDisplay (TYPE INFODISPLAY): numbered pages of texts and pictures shown in the display's
// own child objects (its slots, named "<display>_<item>"), one page at rest; a change of page
// slides the old page out and the new one in.
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t UI_INFO_ITEM_NAME_MAX = 31;
inline constexpr int32_t UI_INFO_ITEM_DATA_MAX = 260;
// A page is this many units wide for the slide, whatever the screen's width.
inline constexpr float UI_INFO_PAGE_UNITS = 1024.0f;

class CUIInfoDisplay : public CUIObject {
 public:
  enum EItemKind : int32_t { ITEM_TEXT = 1, ITEM_IMAGE = 2 };

  struct TSlot {
    CUIObject* object = nullptr;  // owned by the display once collected
    KernelRect rect;              // its outer rectangle when collected
  };
  struct TItem {
    int32_t page = 0;
    int32_t slot = -1;
    char data[UI_INFO_ITEM_DATA_MAX + 1] = {};
    int32_t kind = ITEM_TEXT;
    CKString text;       // a text item's words
    TUITexture image;    // an image item's picture; the texture cache owns it
  };

  // The rectangle is given in 1024 x 768 units.
  CUIInfoDisplay(UIObjectId id, CUIObject* parent, const KernelRect& rect);
  ~CUIInfoDisplay() override;

  // Takes every object of the display's subtree named "<display name>_..." (any case) out of
  // the tree and keeps it as a slot, in tree order.
  void CollectSlots();
  // Puts the data in the slot "<display name>_<item name>" on that page: a text slot shows the
  // data itself (literal) or the string of that tag, an image slot the picture of that file.
  void AddItem(int32_t page, const char* itemName, const char* data, bool literal);
  void Clear();

  void SetPage(int32_t page);
  int32_t GetPage() const { return mPage; }
  int32_t GetPageCount() const { return mPageCount; }
  void NextPage();
  void PrevPage();
  // Hides every slot, then shows the page's slots with their texts and pictures.
  void ShowPage(int32_t page);

  void Update(bool active, bool animate) override;
  void Render(float value) override;

  const std::vector<TSlot>& Slots() const { return mSlots; }
  const std::vector<TItem>& Items() const { return mItems; }
  float GetScrollPosition() const { return mScrollPosition; }
  float GetScrollVelocity() const { return mScrollVelocity; }
  int32_t GetPageShown() const { return mPageShown; }

  float mDamping = 0.95f;
  float mForceLimit = 0.85f;
  float mSpeedLimit = 14.4f;
  bool mTuning = false;  // developer keys to tune the slide (control + D)

 private:
  int32_t FindSlot(const char* name) const;
  void CollectFrom(CUIObject* object, const char* prefix, size_t prefixLength);
  void DrawSlots();

  std::vector<TSlot> mSlots;
  std::vector<TItem> mItems;
  int32_t mPage = 0;
  int32_t mPageCount = 0;
  int32_t mPageShown = -2;
  float mScrollPosition = 0.0f;
  float mScrollVelocity = 0.0f;
};
