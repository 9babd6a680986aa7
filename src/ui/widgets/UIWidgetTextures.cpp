#include "ui/widgets/UIWidgetTextures.h"

#include "ui/UIManager.h"

TUITexture UIFindTexture(const char* folder, const char* name) {
  CUIManager* manager = GetUIManager();
  if (!manager || !name || !name[0]) return {};
  return manager->Textures().FindTexture(folder, name);
}
