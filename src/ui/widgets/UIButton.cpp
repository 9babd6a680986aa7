#include "ui/widgets/UIButton.h"

#include "ui/UIManager.h"
#include "ui/UISound.h"
#include "ui/widgets/UIWidgetTextures.h"

CUIButton::CUIButton(UIObjectId id, CUIObject* parent, const KernelRect& rect, const char* file)
    : CUIObject(id, parent) {
  mTypeId = UI_TYPE_BUTTON;
  SetVirtualRect(rect, true);
  mHighlightTexture = UIFindTexture(UI_TEXTURE_FOLDER, "BUTTON_HI.TGA");
  mImage = UIFindTexture(UI_TEXTURE_FOLDER, file);
}

void CUIButton::OnActivate(int32_t value) {
  (void)value;
  mHovered = false;
}

void CUIButton::SetText(const char16_t* text) { mCaption = text ? text : u""; }
void CUIButton::GetText(CKString& out) { out = mCaption; }
void CUIButton::OnHotkey() { Click(0, 1); }
bool CUIButton::IsFocusable() { return true; }

void CUIButton::Click(int32_t eventCode, int32_t flags) {
  CUIManager* manager = GetUIManager();
  UIObjectId id = GetId();
  // A command may reach game code that removes this button's screen; the click then ends
  // with the commands.
  bool findable = manager && manager->FindObjectById(id) == this;
  // The tutorial may close its popup or show one; the click goes on either way.
  if (manager) manager->TutorialCheck(id, 1);
  ExecuteCommands();
  if (findable && manager->FindObjectById(id) != this) return;
  if (manager && mClickSound >= 0 && (flags & 1) == 0) manager->Sound().PlaySound(mClickSound, 0);
  FireEvent(id, eventCode, 0);
}

void CUIButton::SetImageByName(const char* name) { mImage = UIFindTexture(UI_TEXTURE_FOLDER, name); }
