// A UI object's command list: checked once after the UI files load, run when the object is
// clicked or confirmed.
#include "ui/objects/UIObject.h"

#include "data/ParserTokens.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/files/UICommands.h"
#include "ui/files/UILoadErrors.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UIWindow.h"

#include <cstdlib>
#include <string>

void CUIObject::ValidateCommands() {
  CUILoadErrors fatal(true);
  CheckCommands(fatal);
}

bool CUIObject::CheckCommands(CUILoadErrors& errors) {
  CUIManager* manager = GetUIManager();
  for (const TCommand& c : mCommands) {
    uint32_t words = c.tokens ? c.tokens->mTokenCount : 0;
    switch (c.command) {
      case UI_COMMAND_ENABLE:
      case UI_COMMAND_DISABLE:
      case UI_COMMAND_PRESS:
        if (words < 2) return errors.Fail("UIError in %s", mName);
        if (!manager || !manager->FindObject(c.tokens->GetToken(1))) {
          return errors.Fail("Cannot find UI object %s in %s", c.tokens->GetToken(1), mName);
        }
        break;
      case UI_COMMAND_SHOWBOX:
        if (words < 2) return errors.Fail("UIError in %s", mName);
        break;
      case UI_COMMAND_OPENLINK:
        if (words < 2) return errors.Fail("CLOSEGAMEANDOPENLINK UIError in %s", mName);
        break;
      case UI_COMMAND_CUSTOM:
        if (words < 2) return errors.Fail("CUSTOM UIError in %s", mName);
        break;
      case UI_COMMAND_KEY:
        if (words < 2) return errors.Fail("KEY UIError in %s", mName);
        if (ParseKeyName(c.tokens->GetToken(1)) < 0) {
          return errors.Fail("KEY UIError in %s, unknown key %s", mName, c.tokens->GetToken(1));
        }
        break;
      default:
        return errors.Fail("Unknown command %d in control %s", c.command, mName);
    }
  }
  return true;
}

void CUIObject::ExecuteCommands() {
  // By index: a command may reach code that adds commands to this object.
  for (size_t i = 0; i < mCommands.size(); ++i) RunCommand(mCommands[i]);
}

void CUIObject::RunCommand(const TCommand& c) {
  KASSERT(c.tokens && c.tokens->mTokenCount > 1 && "c->tokens->GetTokenCount()>1");
  CUIManager* manager = GetUIManager();
  KASSERT(manager && "UI commands need the UI manager");
  const char* word = c.tokens->GetToken(1);
  switch (c.command) {
    case UI_COMMAND_ENABLE:
      if (c.tokens->mTokenCount > 2 && KernelStricmp(c.tokens->GetToken(2), "CLEAR") == 0) {
        manager->CloseScreensFrom(UILevel{0});
      }
      manager->ShowScreen(word);
      break;
    case UI_COMMAND_DISABLE:
      manager->HideScreen(word);
      break;
    case UI_COMMAND_PRESS:
      // A missing object cannot be pressed; the rest of the list still runs.
      if (CUIObject* target = manager->FindObject(word)) {
        target->Click(0, 0);
      } else {
        KernelWarning("PRESS of a missing UI object %s in %s", word, mName);
      }
      break;
    case UI_COMMAND_SHOWBOX:
      manager->ShowScreen("HelpPopup");
      manager->SetObjectText("HelpPopupText", gStringStore ? gStringStore->GetString(word) : u"");
      break;
    case UI_COMMAND_OPENLINK: {
      // The path comes from a UI file, which a campaign or content package may bring: it must
      // stay a path on the game's own site.
      if (!IsSafeLinkPath(word)) {
        KernelWarning("CLOSEGAMEANDOPENLINK refuses the path %s in %s", word, mName);
        break;
      }
      std::string link = std::string("#") + manager->GetLinkAddress() + word;
      manager->Window().SetRunAfterExit(link.c_str());
      manager->Window().RequestQuit();
      break;
    }
    case UI_COMMAND_CUSTOM: {
      int32_t number = std::atoi(word);
      if (UICustomCommandHandler handler = manager->GetCustomCommandHandler()) {
        handler(this, number);
      } else {
        KernelWarning("No custom command handler for %s (%d)", mName, number);
      }
      break;
    }
    case UI_COMMAND_KEY: {
      int32_t key = ParseKeyName(word);
      if (key < 0) {
        KernelWarning("unknown key in command %s (%s)", mName, word);
        break;
      }
      // A key that presses a button whose KEY command sends a key would go round forever.
      if (manager->mDeliveringKey) {
        KernelWarning("KEY command of %s (%s) dropped: an earlier key is still being delivered", mName, word);
        break;
      }
      struct TDelivery {
        bool& flag;
        ~TDelivery() { flag = false; }
      } delivery{manager->mDeliveringKey};
      delivery.flag = true;
      manager->Window().SendKeyDown(key);
      break;
    }
    default:
      break;
  }
}
