/*
 * Looks up the editor's strings and reads, writes or enables panel objects by name; a missing
 * object is passed over, and a missing string store gives empty text or the plain name.
 */
#include "editor/panels/EditorPanelText.h"

#include "data/StringStore.h"
#include "ui/manager/UIManager.h"
#include "ui/objects/UIObject.h"

#include <cstdio>

const char16_t* EditorString(const char* tag) { return gStringStore ? gStringStore->GetString(tag) : u""; }

CKString EditorStringOrName(const char* tagFormat, const char* name) {
  // The format must take exactly one string; snprintf cuts a tag longer than 127 characters, and
  // the cut tag is then looked up.
  char tag[128];
  std::snprintf(tag, sizeof tag, tagFormat, name);
  if (gStringStore && gStringStore->HasString(tag)) return CKString(gStringStore->GetString(tag));
  return CKString(name);
}

CKString EditorLabel(const char* tag, std::int32_t value) {
  CKString text;
  text.Format("%s: %d", EditorString(tag), value);
  return text;
}

CKString PanelObjectText(CUIManager& ui, const char* name) {
  CKString text;
  if (CUIObject* object = ui.FindObject(name)) object->GetText(text);
  return text;
}

void SetPanelText(CUIManager& ui, const char* name, const CKString& text, bool onlyWhenDifferent) {
  CUIObject* object = ui.FindObject(name);
  if (!object) return;
  if (onlyWhenDifferent) {
    CKString now;
    object->GetText(now);
    if (now.Compare(text) == 0) return;
  }
  // A null text pointer is written as an empty string.
  object->SetText(text.GetText() ? text.GetText() : u"");
}

void EnablePanelObject(CUIManager& ui, const char* name, bool enabled) {
  if (CUIObject* object = ui.FindObject(name)) object->SetEnabled(enabled, false);
}
