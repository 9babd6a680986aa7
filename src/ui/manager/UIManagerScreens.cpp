// The screen stack: screen records, showing and closing, the level-0 transition.
#include "ui/seams/UIHooks.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIScriptValues.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetTextures.h"

#include "data/StringStore.h"

#include "kernel/diagnostics/KernelReport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

// Keeps the loaded screens and decides which one occupies each level. mRecords owns the records
// and, through them, their object trees, while mStack holds plain pointers to records that are up,
// one per level. AddScreen only registers a tree; ActivateScreen puts it on its level and
// CloseScreen takes it off, with TakeOffStack telling hooks, objects and scripts. During a
// transition, shows and closes wait in mPending until StepTransition carries them out at the black
// point. A record must go through DetachRecord before it is destroyed, so that neither the stack
// nor the queue still refers to it.
TUIScreenRecord* CUIManager::AddScreen(CUIObject* root, UILevel level, UIScreenFlags flags) {
  KASSERT(root && "a screen needs its root object");
  if (level.value < 0 || level.value >= UI_LEVEL_COUNT) {
    KernelFatalErrorF("Screen level %d of %s is outside 0..%d", level.value, root->GetName(), UI_LEVEL_COUNT - 1);
  }
  auto record = std::make_unique<TUIScreenRecord>();
  record->root.reset(root);
  record->level = level;
  record->flags = flags;
  TUIScreenRecord* added = record.get();
  mRecords.insert(mRecords.begin(), std::move(record));
  // The new tree may hold names a lookup already missed.
  ClearMissCache();
  return added;
}

TUIScreenRecord* CUIManager::FindScreenRecord(UIObjectId id) {
  for (const auto& record : mRecords) {
    if (record->GetId() == id) return record.get();
  }
  return nullptr;
}

// New records go to the front of the list, so of two screens from the same file the one added last
// is found.
TUIScreenRecord* CUIManager::FindScreenByFile(const char* fileName) {
  for (const auto& record : mRecords) {
    if (record->fileName == fileName) return record.get();
  }
  return nullptr;
}

// Index 0 is the newest screen. Adding or removing a screen shifts indices, so an index should not
// be kept across such a call. Out of range gives null.
TUIScreenRecord* CUIManager::GetScreenRecord(int32_t index) const {
  if (index < 0 || index >= GetScreenCount()) return nullptr;
  return mRecords[static_cast<size_t>(index)].get();
}

// Starts the fade-out and throws away requests queued earlier, so a caller must queue its own
// request after this call.
void CUIManager::StartTransition() {
  mTransitionCounter = -5;
  for (TPending& pending : mPending) pending = TPending{};
}

// Works from parent to children: each object gets its own OnActivate first, then its script's
// activate function with the object's id, and only then are its children activated.
void CUIManager::ActivateTree(CUIObject* object) {
  object->OnActivate(0);
  if (object->HasScriptFunction(UI_SCRIPT_ACTIVATE)) {
    CUIScriptValues values;
    values.Add("ID", object->GetId().value);
    object->RunScriptFunction(UI_SCRIPT_ACTIVATE, values.Get());
  }
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) ActivateTree(child);
}

void CUIManager::DeactivateTree(CUIObject* object) {
  // Focus is dropped before the object hears of it, so OnDeactivate and the script already see no
  // focus on this object.
  if (object == mFocus) mFocus = nullptr;
  object->OnDeactivate();
  if (object->HasScriptFunction(UI_SCRIPT_DEACTIVATE)) {
    CUIScriptValues values;
    values.Add("ID", object->GetId().value);
    object->RunScriptFunction(UI_SCRIPT_DEACTIVATE, values.Get());
  }
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) DeactivateTree(child);
}

void CUIManager::StopRecordAnims(const TUIScreenRecord* record) {
  for (const TUIAnimDef& anim : record->anims) mAnimPlayer.Stop(&anim);
}

// The level must be occupied, since the record is used unchecked. The slot is emptied last, so
// while the hook, the objects and the scripts run, IsScreenActive still answers true for this
// screen.
void CUIManager::TakeOffStack(int32_t level) {
  TUIScreenRecord* record = mStack[level];
  StopRecordAnims(record);
  if (record->hooks) record->hooks->OnScreenHidden(0);
  DeactivateTree(record->root.get());
  mStack[level] = nullptr;
}

// Shows a screen on its own level. `force` skips both the queue and the level-0 fade;
// StepTransition needs that, or a queued level-0 show would start another transition instead of
// appearing.
void CUIManager::ActivateScreen(UIObjectId id, bool force) {
  TUIScreenRecord* record = FindScreenRecord(id);
  if (IsTransitionRunning() && !force) {
    // There is one slot per level, so a later show for the same level replaces the earlier one. An
    // id without a record is dropped.
    if (record) mPending[record->level.value].activate = id.value;
    return;
  }
  if (!record) {
    TutorialCheck(id, 0);
    return;
  }
  int32_t level = record->level.value;
  if (level == 0 && !force && mTransitionEnabled) {
    StartTransition();
    // This has to follow StartTransition, which clears the queue.
    mPending[0].activate = id.value;
    return;
  }
  // The occupant leaves now even when a forced show meets a running transition, which would
  // only queue its close and leave it never told it was hidden.
  if (mStack[level] && mStack[level] != record) TakeOffStack(level);
  // A screen already on its level is not taken off first, so showing it again repeats the shown
  // hook and the activation without a hide in between.
  mStack[level] = record;
  if (record->hooks) record->hooks->OnScreenShown(0);
  ActivateTree(record->root.get());
  ActivateGamepadDefault();
  // START plays only when none of the screen's animations is running, so showing a screen again
  // does not restart one, and an animation begun by the hook or a script above is left alone.
  bool playing = false;
  for (const TUIAnimDef& anim : record->anims) playing = playing || mAnimPlayer.IsPlaying(&anim);
  if (!playing) StartScreenAnim(record, "START");
  TutorialCheck(id, 0);
}

void CUIManager::ShowScreen(const char* name) {
  CUIObject* object = FindObject(name);
  ActivateScreen(object ? object->GetId() : UI_ID_NONE, false);
}

// Closes the screen with this id, or every screen for UI_ID_ALL_SCREENS. A single close waits for
// the switch while a transition runs; closing all acts at once. An id that is not on the stack
// does nothing.
void CUIManager::CloseScreen(UIObjectId id) {
  bool all = id == UI_ID_ALL_SCREENS;
  // The top level is noted before anything closes, because the stack changes in the loop below.
  // The gamepad default is chosen again only if the top screen was among those closed.
  int32_t top = -1;
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0 && top < 0; --level) {
    if (mStack[level]) top = level;
  }
  bool topClosed = false;
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    TUIScreenRecord* record = mStack[level];
    if (!record || (!all && record->GetId() != id)) continue;
    if (level == top) topClosed = true;
    if (!IsTransitionRunning() || all) {
      TakeOffStack(level);
    } else {
      mPending[level].close = id.value;
    }
  }
  if (topClosed) ActivateGamepadDefault();
}

void CUIManager::HideScreen(const char* name) {
  CUIObject* object = FindObject(name);
  CloseScreen(object ? object->GetId() : UI_ID_NONE);
}

void CUIManager::CloseAllScreens() {
  CloseScreen(UI_ID_ALL_SCREENS);
  // Without this, a transition still running would bring a queued screen back at its switch.
  for (TPending& pending : mPending) pending.activate = UI_PENDING_NONE;
}

void CUIManager::CloseScreensFrom(UILevel level) {
  // Starting the transition first makes the closes below wait for the black point, so the screens
  // stay visible while the picture fades out. From a higher level they close at once unless a
  // transition is already running.
  if (level.value == 0) StartTransition();
  for (int32_t l = level.value < 0 ? 0 : level.value; l < UI_LEVEL_COUNT; ++l) {
    if (mStack[l]) CloseScreen(mStack[l]->GetId());
  }
}

// True only when the name is that of a stacked screen's root object; a child's name gives false. A
// suspended screen still counts.
bool CUIManager::IsScreenActive(const char* name) {
  CUIObject* object = FindObject(name);
  if (!object) return false;
  for (TUIScreenRecord* record : mStack) {
    if (record && record->root.get() == object) return true;
  }
  return false;
}

bool CUIManager::IsTopScreen(const char* name) {
  CUIObject* object = FindObject(name);
  // The highest occupied level alone decides, even if its screen is suspended.
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    if (mStack[level]) return object && mStack[level]->root.get() == object;
  }
  return false;
}

int32_t CUIManager::GetScreenLevel(CUIObject* object) {
  if (!object) return -1;
  CUIObject* root = object->GetRoot();
  for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) {
    if (mStack[level] && mStack[level]->root.get() == root) return level;
  }
  // -1 stands both for a null object and for one whose screen is not on the stack.
  return -1;
}

UILevel CUIManager::GetTopScreenLevel() const {
  for (int32_t level = UI_LEVEL_COUNT - 1; level >= 0; --level) {
    if (mStack[level]) return UILevel{level};
  }
  // An empty stack also answers 0, so a caller that must tell the two apart has to check
  // GetLevelRecord.
  return UILevel{0};
}

TUIScreenRecord* CUIManager::GetLevelRecord(UILevel level) const {
  if (level.value < 0 || level.value >= UI_LEVEL_COUNT) return nullptr;
  return mStack[level.value];
}

CUIObject* CUIManager::GetLevelRoot(UILevel level) const {
  TUIScreenRecord* record = GetLevelRecord(level);
  return record ? record->root.get() : nullptr;
}

// Searches all loaded screens, shown or not, unlike GetScreenLevel, which looks at the stack only.
TUIScreenRecord* CUIManager::FindScreenOfObject(CUIObject* object) {
  if (!object) return nullptr;
  CUIObject* root = object->GetRoot();
  for (const auto& record : mRecords) {
    if (record->root.get() == root) return record.get();
  }
  return nullptr;
}

// Hooks set on a screen that is already up get no OnScreenShown for it; the next show or hide is
// the first they hear of. Null removes them. The record stores the pointer, so the hooks must stay
// alive while it is set.
void CUIManager::SetScreenHooks(const char* name, CUIHooks* hooks) {
  CUIObject* object = FindObject(name);
  if (!object) return;
  if (TUIScreenRecord* record = FindScreenRecord(object->GetId())) record->hooks = hooks;
}

void CUIManager::SetScreenStateFlag(const char* name, uint8_t value) {
  CUIObject* object = FindObject(name);
  if (!object) return;
  for (TUIScreenRecord* record : mStack) {
    // Only a screen on the stack is changed. Closing and showing do not reset the flag, so a
    // screen closed while suspended is still suspended when it returns.
    if (record && record->GetId() == object->GetId()) record->suspended = value;
  }
}

void CUIManager::StartScreenAnim(TUIScreenRecord* record, const char* animName) {
  if (!record) return;
  if (const TUIAnimDef* anim = record->FindAnim(animName)) mAnimPlayer.Play(anim, anim->entries, anim->count);
}

// The name must be that of a screen's root object. The screen need not be on the stack, which is
// why DetachRecord stops animations separately.
void CUIManager::PlayScreenAnim(const char* objectName, const char* animName) {
  CUIObject* object = FindObject(objectName);
  if (!object) return;
  for (const auto& record : mRecords) {
    if (record->root.get() == object) return StartScreenAnim(record.get(), animName);
  }
}

namespace {

// The tree, the object before its children, each taking the text of "<prefix>_<name>" when
// the string store has one.
void SetTextsFromTag(CUIObject* object, const std::string& prefix) {
  // With prefix "MENU" an object named "Title" looks up "MENU_Title". Objects without an entry
  // keep their text, and the prefix passes unchanged to the children instead of growing with
  // depth.
  const std::string tag = prefix + "_" + object->GetName();
  if (gStringStore && gStringStore->HasString(tag.c_str())) object->SetText(gStringStore->GetString(tag.c_str()));
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) SetTextsFromTag(child, prefix);
}

// UI object names are at most 31 characters; texture names shorter than 260.
constexpr std::size_t kObjectNameLimit = 32;
constexpr std::size_t kTextureNameLimit = 260;

}  // namespace

// Sets the texts of a screen's tree from the string store, then the pictures from a list of
// object:texture pairs separated by '$'. From "Logo:title$Back:stone", Logo gets title.TGA and
// Back gets stone.TGA. A null list sets the texts only.
void CUIManager::InitScreenFromTag(const char* name, const char* prefix, const char* images) {
  CUIObject* screen = FindObject(name);
  if (!screen) return;
  SetTextsFromTag(screen, prefix ? prefix : "");
  if (!images) return;
  for (const char* entry = images; *entry;) {
    const char* colon = std::strchr(entry, ':');
    const char* end = std::strchr(entry, '$');
    if (!end) end = entry + std::strlen(entry);
    // An entry without a colon finds the next entry's colon, which lies past its own end. That
    // stops the whole list, as does an object name that is too long; a bad texture name below
    // skips just its entry.
    if (!colon || colon > end) break;
    const std::string object(entry, colon);
    if (object.size() >= kObjectNameLimit) break;
    const std::string texture(colon + 1, end);
    // The step to the next entry comes before the `continue` statements below; otherwise a skipped
    // entry would be read again forever.
    entry = *end ? end + 1 : end;
    if (texture.size() >= kTextureNameLimit) continue;
    CUIObject* found = screen->FindChildByName(object.c_str());
    if (!found) {
      KernelWarning("Failed to find object for InitScreenFromTag: %s", object.c_str());
      continue;
    }
    auto* image = dynamic_cast<CUIImage*>(found);
    if (!image) continue;
    // Scripts name the picture; it is looked for in the UI texture folder and nowhere else.
    if (!UIIsRelativeTexturePath(texture.c_str())) {
      KernelWarning("Texture name outside the UI textures for InitScreenFromTag: %s", texture.c_str());
      continue;
    }
    image->SetTexture(UIFindTexture(UI_TEXTURE_FOLDER, (texture + ".TGA").c_str()));
  }
}

void CUIManager::DeleteRecord(size_t index) { DetachRecord(index).reset(); }

// Takes a record out of the manager and hands ownership to the caller. The index must be valid.
// The record is still in the list while TakeOffStack runs hooks and scripts, so they can still
// look the screen up.
std::unique_ptr<TUIScreenRecord> CUIManager::DetachRecord(size_t index) {
  TUIScreenRecord* record = mRecords[index].get();
  int32_t id = record->GetId().value;
  // Off the stack at once, even mid-transition, and no queued show or close may name it.
  for (int32_t level = 0; level < UI_LEVEL_COUNT; ++level) {
    if (mStack[level] == record) TakeOffStack(level);
    if (mPending[level].activate == id) mPending[level].activate = UI_PENDING_NONE;
    if (mPending[level].close == id) mPending[level].close = UI_PENDING_NONE;
  }
  // TakeOffStack stops animations only for a stacked screen; one played on a hidden screen is
  // stopped here, before its definitions can go away with the record.
  StopRecordAnims(record);
  mEditor.ForgetScreen(record);
  std::unique_ptr<TUIScreenRecord> detached = std::move(mRecords[index]);
  mRecords.erase(mRecords.begin() + static_cast<std::ptrdiff_t>(index));
  NoteTreeChange();
  return detached;
}

// Hands the object tree to the caller and destroys the record around it. Returns null when no
// screen has this id.
std::unique_ptr<CUIObject> CUIManager::TakeScreenRoot(UIObjectId id) {
  for (size_t i = 0; i < mRecords.size(); ++i) {
    if (mRecords[i]->GetId() == id) return std::move(DetachRecord(i)->root);
  }
  return nullptr;
}

void CUIManager::RemoveScreenRecord(UIObjectId id) {
  for (size_t i = 0; i < mRecords.size(); ++i) {
    if (mRecords[i]->GetId() == id) return DeleteRecord(i);
  }
}

void CUIManager::RemoveScreen(const char* name) {
  if (CUIObject* object = FindObject(name)) RemoveScreenRecord(object->GetId());
}

void CUIManager::RemoveTemporaryScreens() {
  mEditor.mCycledScreen = nullptr;
  for (size_t i = 0; i < mRecords.size();) {
    if (mRecords[i]->keep == 0) {
      // The index stays put after a deletion, because the next record moves into its place;
      // advancing would skip it.
      DeleteRecord(i);
    } else {
      ++i;
    }
  }
}

// Unloads every screen except the battle and system screens, then restarts object ids at 1.
void CUIManager::Reload() {
  mEditor.mCycledScreen = nullptr;
  for (size_t i = 0; i < mRecords.size();) {
    UIObjectId id = mRecords[i]->GetId();
    if (id == UI_ID_BATTLE_SCREEN || id == UI_ID_SYSTEM_SCREEN) {
      ++i;
    } else {
      DeleteRecord(i);
    }
  }
  mCache.ClearObjects();
  NoteTreeChange();
  mNextObjectId = 1;
}

// Moves the transition one step. From -5 the fifth call reaches 0 and makes the switch, and the
// tenth reaches 5 and ends it.
void CUIManager::StepTransition() {
  if (mTransitionCounter == UI_TRANSITION_IDLE) return;
  ++mTransitionCounter;
  if (mTransitionCounter == 0) {
    // The switch: with the counter idle the queued closes and shows act at once.
    // A copy: what the hooks do meanwhile may start the next transition.
    mTransitionCounter = UI_TRANSITION_IDLE;
    TPending queued[UI_LEVEL_COUNT];
    std::copy(std::begin(mPending), std::end(mPending), queued);
    // Closes go before shows, so a screen queued for both ends up shown.
    for (const TPending& pending : queued) {
      if (pending.close != UI_PENDING_NONE) CloseScreen(UIObjectId{pending.close});
    }
    for (const TPending& pending : queued) {
      if (pending.activate != UI_PENDING_NONE) ActivateScreen(UIObjectId{pending.activate}, true);
    }
    // The fade-in continues from 0 only if no hook or script started a new transition meanwhile;
    // that one keeps its own count.
    if (mTransitionCounter == UI_TRANSITION_IDLE) mTransitionCounter = 0;
  } else if (mTransitionCounter >= 5) {
    mTransitionCounter = UI_TRANSITION_IDLE;
  }
}
