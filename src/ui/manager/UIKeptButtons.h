#pragma once
// CUIKeptButtons: the buttons a screen makes itself under a run of fixed ids, looked up in the
// UI's trees only when the trees changed since the last look (CUIManager::GetTreeStamp), so
// that a screen laying them out every frame walks no tree. While the stamp stays, what it
// keeps is what the lookups would give, and so none of it can have been destroyed.
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIButton.h"

#include <cstddef>
#include <cstdint>

template <std::size_t N>
class CUIKeptButtons {
 public:
  // The buttons with ids first .. first + N - 1 as the lookups give them (an object of another
  // kind counts as none); one that is none is asked of make(index, id), which may make it.
  template <class Make>
  CUIButton* const* Get(CUIManager& manager, std::int32_t first, Make&& make) {
    if (mStamp == 0 || mStamp != manager.GetTreeStamp()) {
      const std::uint64_t stamp = manager.GetTreeStamp();
      for (std::size_t i = 0; i < N; ++i) {
        mButtons[i] = dynamic_cast<CUIButton*>(manager.FindObjectById(Id(first, i)));
      }
      mStamp = stamp;
    }
    bool made = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (mButtons[i]) continue;
      mButtons[i] = make(i, Id(first, i));
      made = made || mButtons[i];
    }
    // A button made now changed the trees: the next call looks again before it keeps anything.
    if (made) mStamp = 0;
    return mButtons;
  }

 private:
  static UIObjectId Id(std::int32_t first, std::size_t index) {
    return UIObjectId{first + static_cast<std::int32_t>(index)};
  }

  CUIButton* mButtons[N] = {};
  std::uint64_t mStamp = 0;
};
