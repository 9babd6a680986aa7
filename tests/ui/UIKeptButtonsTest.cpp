#include "ui/manager/UIKeptButtons.h"

#include "support/UIDriver.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kFirst = 0x7700;

TEST(UIKeptButtonsTest, KeptButtonsFollowTheTreesAndNeverOutliveTheirObjects) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIKeptButtons<3> kept;
  int made = 0;
  const auto make = [&](std::size_t, UIObjectId id) -> CUIButton* {
    ++made;
    return new CUIButton(id, root, KernelRect{0, 0, 10, 10}, nullptr);
  };
  const auto none = [](std::size_t, UIObjectId) -> CUIButton* { return nullptr; };

  CUIButton* const* first = kept.Get(ui.Manager(), kFirst, make);
  ASSERT_EQ(made, 3);
  CUIButton* b0 = first[0];
  CUIButton* b1 = first[1];
  // Made ones are looked up once more, then kept while nothing changes.
  EXPECT_EQ(kept.Get(ui.Manager(), kFirst, none)[1], b1);
  const std::uint64_t stamp = ui.Manager().GetTreeStamp();
  EXPECT_EQ(kept.Get(ui.Manager(), kFirst, none)[0], b0);
  EXPECT_EQ(ui.Manager().GetTreeStamp(), stamp);

  // A destroyed button is never handed out again; the maker makes it anew.
  delete b1;
  EXPECT_EQ(kept.Get(ui.Manager(), kFirst, none)[1], nullptr);
  CUIButton* again = kept.Get(ui.Manager(), kFirst, make)[1];
  EXPECT_EQ(made, 4);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(ui.Manager().FindObjectById(UIObjectId{kFirst + 1}), again);

  // So is one deleted while another object was made in between.
  delete first[2];
  ui.Add("Other", root);
  EXPECT_EQ(kept.Get(ui.Manager(), kFirst, none)[2], nullptr);

  // A button taken out of its tree is no longer found.
  root->RemoveChild(b0);
  EXPECT_EQ(kept.Get(ui.Manager(), kFirst, none)[0], ui.Manager().FindObjectById(UIObjectId{kFirst}));
  delete b0;
}

TEST(UIKeptButtonsTest, EveryManagerHasStampsOfItsOwn) {
  std::uint64_t before = 0;
  {
    CUIDriver ui;
    before = ui.Manager().GetTreeStamp();
  }
  CUIDriver other;
  EXPECT_NE(other.Manager().GetTreeStamp(), before);
}

}  // namespace
