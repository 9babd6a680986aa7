/*
 * Exercises lookup of UI objects by name and by id, and the cache of hits and misses behind it,
 * which has to stay correct while objects are renamed, deleted or attached. Each test builds its
 * own CUIDriver and fills a tree through it. Lookups themselves change the cache, so the order of
 * calls inside a test matters. The replacement test uses a separate cache, which keeps the
 * manager's own lookups out of its order of use.
 */
#include "ui/manager/UIManager.h"

#include "kernel/hash/KernelHash.h"
#include "support/UIDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UIManagerLookupTest, NamesAreFoundInAnyCaseUpToThirtyOneCharacters) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Some_Box", root);
  // 26 letters and five digits make 31 characters, the longest name a lookup accepts; the extra 5
  // further down makes 32.
  CUIObject* longest = ui.Add("abcdefghijklmnopqrstuvwxyz01234", root);
  EXPECT_EQ(ui.Find("some_box"), box);
  EXPECT_EQ(ui.Find("SOME_BOX"), box);
  EXPECT_EQ(ui.Find("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), longest);
  // A longer name finds nothing and is not remembered as a miss.
  EXPECT_EQ(ui.Find("abcdefghijklmnopqrstuvwxyz012345"), nullptr);
  EXPECT_EQ(ui.Manager().GetCache().GetMissCount(), 0);
  EXPECT_EQ(ui.Manager().FindObjectById(box->GetId()), box);
  EXPECT_EQ(ui.Manager().FindObjectById(UIObjectId{999}), nullptr);
  // Id misses share the counter with name misses: looking up 999 raises it from 0 to 1.
  EXPECT_EQ(ui.Manager().GetCache().GetMissCount(), 1);
}

TEST(UIManagerLookupTest, DestroyedOrRenamedObjectsAreNeverReturnedStale) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root);
  UIObjectId id = box->GetId();
  // Both lookups run before the rename so that the cache already knows the object; otherwise the
  // later checks could not catch a stale entry.
  ASSERT_EQ(ui.Find("Box"), box);
  ASSERT_EQ(ui.Manager().FindObjectById(id), box);

  box->SetName("Crate");
  EXPECT_EQ(ui.Find("Box"), nullptr);
  EXPECT_EQ(ui.Find("Crate"), box);
  EXPECT_EQ(ui.Manager().FindObjectById(id), box);

  delete box;
  EXPECT_EQ(ui.Find("Crate"), nullptr);
  EXPECT_EQ(ui.Manager().FindObjectById(id), nullptr);

  // A name known missing is found again once an object takes it.
  CUIObject* again = ui.Add("Crate", root);
  EXPECT_EQ(ui.Find("Crate"), again);
  // So is an object that joins a screen's tree after a lookup missed it.
  CUIObject* loose = ui.Add("Loose", nullptr);
  // The object exists but hangs under no screen, so the search does not reach it.
  EXPECT_EQ(ui.Find("Loose"), nullptr);
  root->AddChild(loose);
  EXPECT_EQ(ui.Find("Loose"), loose);
}

TEST(UIManagerLookupTest, ADeadObjectLeavesNoPointerBehind) {
  CUIDriver ui;
  CUIManager& m = ui.Manager();
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root);
  CUIObject* other = ui.Add("Other", root);
  m.mFocus = m.mHover = m.mGamepadSelected = m.mDragged = box;
  m.mDragState = 2;
  m.mDragResize = true;
  CUIEditor& editor = m.GetEditor();
  // Both lists also name an object that survives, to show that just the dead one's entries are
  // removed.
  editor.mSelection = {other, box};
  editor.mCurrent = box;
  editor.mRects = {{box, {}, {}}, {other, {}, {}}};
  editor.mListRows = {{box, {}}};
  delete box;
  EXPECT_EQ(m.mFocus, nullptr);
  EXPECT_EQ(m.mHover, nullptr);
  EXPECT_EQ(m.mGamepadSelected, nullptr);
  EXPECT_EQ(m.mDragged, nullptr);
  EXPECT_EQ(m.mDragState, 0);
  EXPECT_FALSE(m.mDragResize);
  EXPECT_EQ(editor.mSelection, std::vector<CUIObject*>{other});
  EXPECT_EQ(editor.mCurrent, nullptr);
  ASSERT_EQ(editor.mRects.size(), 1u);
  EXPECT_EQ(editor.mRects[0].object, other);
  EXPECT_TRUE(editor.mListRows.empty());
  // Another object's death leaves a drag of the focus alone.
  m.mFocus = root;
  m.mDragState = 1;
  delete other;
  EXPECT_EQ(m.mFocus, root);
  EXPECT_EQ(m.mDragState, 1);
}

TEST(UIManagerLookupTest, CacheReplacesTheLeastRecentlyUsedEntry) {
  CUIDriver ui;
  CUIObjectCache cache;
  std::vector<CUIObject*> objects;
  // One object more than the cache can hold, so the last Fill has to push an entry out.
  for (int i = 0; i < UI_CACHE_SIZE + 1; ++i) {
    objects.push_back(ui.Add(("OBJECT" + std::to_string(i)).c_str(), nullptr));
  }
  // A successful find also marks the entry as recently used, so reordering these checks changes
  // which object is replaced next.
  auto find = [&](int i) { return cache.FindName(objects[i]->GetName(), objects[i]->GetNameHash()); };
  for (int i = 0; i < UI_CACHE_SIZE; ++i) cache.Fill(objects[i]);
  EXPECT_EQ(cache.GetObjectCount(), UI_CACHE_SIZE);
  EXPECT_EQ(find(0), objects[0]);  // 0 is now the most recent; 1 the least
  cache.Fill(objects[UI_CACHE_SIZE]);
  EXPECT_EQ(find(1), nullptr);
  EXPECT_EQ(find(0), objects[0]);
  EXPECT_EQ(find(UI_CACHE_SIZE), objects[UI_CACHE_SIZE]);
  EXPECT_EQ(cache.FindId(objects[2]->GetId()), objects[2]);
  // A freed entry is taken before any used one.
  cache.Forget(objects[5]);
  cache.Fill(objects[1]);
  // Object 1 took the place freed by object 5, so object 3, among the least recently used, is
  // still cached.
  EXPECT_EQ(find(1), objects[1]);
  EXPECT_EQ(find(3), objects[3]);
  // These objects were made without a parent, so the test deletes them itself.
  for (CUIObject* o : objects) delete o;
}

TEST(UIManagerLookupTest, AThirtyThirdMissIsNotRemembered) {
  CUIDriver ui;
  ui.Screen("Root", 0);
  // With a list of 32, MISSING0 to MISSING31 fill it and MISSING32 finds it full: old misses are
  // kept and the new one is dropped.
  for (int i = 0; i < UI_MISS_LIST_SIZE + 1; ++i) {
    EXPECT_EQ(ui.Find(("MISSING" + std::to_string(i)).c_str()), nullptr);
  }
  const CUIObjectCache& cache = ui.Manager().GetCache();
  EXPECT_EQ(cache.GetMissCount(), UI_MISS_LIST_SIZE);
  EXPECT_TRUE(cache.IsKnownMissingName("MISSING31", KernelStringHash("MISSING31")));
  EXPECT_FALSE(cache.IsKnownMissingName("MISSING32", KernelStringHash("MISSING32")));
  EXPECT_FALSE(cache.IsKnownMissingId(UI_ID_NONE));  // name misses are not id misses
}

TEST(UIManagerLookupTest, ConvenienceOperationsIgnoreMissingNames) {
  CUIDriver ui;
  CUIObject* root = ui.Screen("Root", 0);
  CUIObject* box = ui.Add("Box", root);
  CUIManager& m = ui.Manager();
  m.ShowObject("Root", false, true);
  EXPECT_FALSE(box->IsVisible());
  m.EnableObject("Box", false, false);
  EXPECT_FALSE(box->IsEnabled());
  EXPECT_TRUE(root->IsEnabled());
  m.SetObjectTooltip("box", u"tip");
  EXPECT_EQ(uitest::Narrow(box->GetTooltipText(0).GetText()), "tip");
  // No expectations follow: these four calls pass by returning normally.
  m.ShowObject("Nothing", false, true);
  m.EnableObject("Nothing", false, true);
  m.SetObjectText("Nothing", u"x");
  m.SetObjectTooltip("Nothing", u"x");
}

}  // namespace
