#include "ui/widgets/UIEditBox.h"

#include "platform/win/WinMessages.h"
#include "ui/UIInputState.h"
#include "ui/UIManager.h"

namespace {

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0 ||
         c == 0x3000;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

CUIEditBox::CUIEditBox(UIObjectId id, CUIObject* parent, const KernelRect& rect) : CUIObject(id, parent) {
  mTypeId = UI_TYPE_EDITBOX;
  SetVirtualRect(rect, false);
}

void CUIEditBox::OnActivate(int32_t value) {
  (void)value;
  mFirstLine = 0;
}

void CUIEditBox::SetText(const char16_t* text) {
  mText = text ? text : u"";
  mCursor = mText.GetLength() - 1;
}

void CUIEditBox::GetText(CKString& out) { out = mText; }
bool CUIEditBox::IsFocusable() { return true; }

bool CUIEditBox::HandleKeyboard(uint32_t message, UIWParam wParam, UILParam lParam) {
  (void)lParam;
  if (message != WM_CHAR || wParam == 0) return false;
  if (wParam == VK_ESCAPE) return false;
  CUIManager* manager = GetUIManager();
  if (manager && manager->GetContext().input && manager->Input().IsKeyDown(static_cast<int32_t>(VK_CONTROL))) {
    return false;
  }
  // A refused character is still taken: it reaches nobody else.
  TypeCharacter(static_cast<char16_t>(wParam));
  return true;
}

bool CUIEditBox::HasRoomFor(int32_t units) const { return mMaxChars <= 0 || mText.GetLength() + units <= mMaxChars; }

bool CUIEditBox::TypeCharacter(char16_t code) {
  // A character beyond 16 bits comes as two code units: the first goes in only when both
  // fit, the second only behind the first.
  if (code == 0 || !HasRoomFor(IsHighSurrogate(code) ? 2 : 1)) return false;
  if (IsLowSurrogate(code) && (mCursor < 0 || !IsHighSurrogate(mText.GetText()[mCursor]))) return false;
  if (mNoSpaces && IsWhiteSpace(code)) return false;
  if (code < 32) {
    if (!(mMultiLine && code == u'\r')) return false;
    code = u'\n';
  }
  int32_t at = mCursor + 1;
  const char16_t one[2] = {code, 0};
  CKString text = mText.Left(at);
  text += one;
  text += mText.RightFrom(at);
  mText = text;
  ++mCursor;
  FireEvent(GetId(), 0, 0);
  return true;
}

void CUIEditBox::Paste(const char16_t* text) {
  SetText(u"");
  for (const char16_t* p = text; p && *p; ++p) {
    if (*p >= 32) TypeCharacter(*p);
  }
}
