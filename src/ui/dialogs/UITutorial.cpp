/*
 * Shows a popup the first time a listed object is met and remembers which entries were shown. Load
 * builds the entries from the table and then reads their progress, Check finds the entry for an
 * object id, fills its popup and shows it, and SaveProgress writes the flags back. Progress is
 * matched to entries by position alone, so reordering the table's chunks changes what a saved file
 * means. mQuitId and mPopupId link the popup on screen to the button that closes it.
 */
#include "ui/dialogs/UITutorial.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIWidgetTextures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kObjectNameMax = 31;
constexpr size_t kTextMax = 63;

}  // namespace

void CUITutorial::Load(const char* file) {
  // A game without the table has no tutorial.
  CParserFile data(file, false);
  // This limit also keeps the entry index inside the 64-byte buffer that SaveProgress fills.
  if (data.GetChunkCount() > static_cast<uint32_t>(UI_TUTORIAL_MAX_ENTRIES)) {
    KernelFatalErrorF("Too many tutorial entries, max is %d", UI_TUTORIAL_MAX_ENTRIES);
  }
  mEntries.clear();
  for (uint32_t i = 0; i < data.GetChunkCount(); ++i) {
    CParserChunk* chunk = data.GetChunk(static_cast<int32_t>(i));
    TUITutorialEntry entry;
    entry.object = chunk->GetName();
    if (entry.object.size() > kObjectNameMax) {
      KernelFatalErrorF("TUTORIAL:  object name too long: %s", entry.object.c_str());
    }
    const char* value = nullptr;
    if (chunk->GetString("POPUP", value)) {
      if (std::strlen(value) > kTextMax) {
        KernelFatalErrorF("TUTORIAL:  Popup name is too long (%s) max is %d", value, static_cast<int>(kTextMax));
      }
      entry.popup = value;
    }
    // Covers both a missing POPUP key and an empty one.
    if (entry.popup.empty()) entry.popup = UI_TUTORIAL_DEFAULT_POPUP;
    if (chunk->GetString("STRING", value)) {
      if (std::strlen(value) > kTextMax) {
        KernelFatalErrorF("TUTORIAL:  string ID is too long (%s) max is %d", value, static_cast<int>(kTextMax));
      }
      entry.stringTag = value;
    }
    if (chunk->GetString("TEX", value)) entry.texture = UIFindTexture(UI_TEXTURE_FOLDER, value);
    chunk->GetValue("TAG", entry.tag);
    mEntries.push_back(std::move(entry));
  }
  mQuitId = UI_ID_NONE;
  mPopupId = UI_ID_NONE;
  mLoaded = data.WasFound();
  // Must come after the entries are built, as it sets their flags by index.
  ReadProgress();
}

void CUITutorial::ReadProgress() {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(UI_TUTORIAL_PROGRESS_FILE, path)) return;
  FILE* in = OpenFile(path, "rb");
  if (!in) return;
  uint8_t bytes[UI_TUTORIAL_MAX_ENTRIES] = {};
  size_t read = std::fread(bytes, 1, sizeof bytes, in);
  std::fclose(in);
  // A short file leaves the entries it does not reach unseen.
  for (size_t i = 0; i < mEntries.size() && i < read; ++i) mEntries[i].shown = (bytes[i] & 1) != 0;
}

void CUITutorial::SaveProgress() const {
  if (!mLoaded) return;
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(UI_TUTORIAL_PROGRESS_FILE, path)) return;
  uint8_t bytes[UI_TUTORIAL_MAX_ENTRIES] = {};
  // The file has 64 bytes whatever the number of entries; the unused ones stay 0.
  for (size_t i = 0; i < mEntries.size(); ++i) bytes[i] = mEntries[i].shown ? 1 : 0;
  CUserFileWriter writer(path);
  // A failed or short write returns before Commit, so incomplete progress is not committed.
  if (!writer.File() || std::fwrite(bytes, 1, sizeof bytes, writer.File()) != sizeof bytes) return;
  writer.Commit();
}

bool CUITutorial::Check(CUIManager& manager, UIObjectId id, int32_t pressed) {
  (void)pressed;
  // The ids are cleared before the popup closes, so a check run by the closing cannot close it
  // again. The search below still runs, since the quit button may have an entry of its own.
  if (mQuitId != UI_ID_NONE && id == mQuitId) {
    UIObjectId popup = mPopupId;
    mQuitId = UI_ID_NONE;
    mPopupId = UI_ID_NONE;
    manager.CloseScreen(popup);
  }
  for (TUITutorialEntry& entry : mEntries) {
    // An entry with tag 5 is passed over, and stays unseen, until mCurrentTag is 5.
    if (entry.shown || (entry.tag != 0 && entry.tag != mCurrentTag)) continue;
    CUIObject* object = manager.FindObject(entry.object.c_str());
    if (!object || object->GetId() != id) continue;

    // Set before the popup is looked up, so a missing popup warns once and not at every meeting.
    // As each call handles one entry at most, a second entry for the same object waits for the
    // next check.
    entry.shown = true;
    CUIObject* popup = manager.FindObject(entry.popup.c_str());
    if (!popup) {
      KernelWarning("TUTORIAL:  Failed to find popup?  %s", entry.popup.c_str());
      return false;
    }
    if (!entry.stringTag.empty() && gStringStore) {
      // Child names are built from the popup's name: TUTORIAL has TUTORIALString, TUTORIALImage
      // and TUTORIALQuit. Text and image may be absent, but a missing quit button is fatal because
      // Check closes the popup through it.
      CUIObject* text = popup->FindChildByName((entry.popup + "String").c_str());
      if (text && text->GetTypeId() == UI_TYPE_TEXT) text->SetText(gStringStore->GetString(entry.stringTag.c_str()));
    }
    if (entry.texture.handle) {
      CUIObject* image = popup->FindChildByName((entry.popup + "Image").c_str());
      if (image && image->GetTypeId() == UI_TYPE_IMAGE) static_cast<CUIImage*>(image)->SetTexture(entry.texture);
    }
    CUIObject* quit = popup->FindChildByName((entry.popup + "Quit").c_str());
    if (!quit) KernelFatalErrorF("Failed to find a quit button in tutorial popup %s", entry.popup.c_str());
    mQuitId = quit->GetId();
    mPopupId = popup->GetId();
    manager.ShowScreen(entry.popup.c_str());
    return false;
  }
  return false;
}
