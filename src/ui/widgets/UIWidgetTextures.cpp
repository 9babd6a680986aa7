/*
 * Looks textures up through the installed UI manager and checks the paths that scripts give,
 * judging them by their text alone.
 */
#include "ui/widgets/UIWidgetTextures.h"

#include "ui/manager/UIManager.h"

#include "kernel/text/KernelText.h"

#include <cstring>

TUITexture UIFindTexture(const char* folder, const char* name) {
  CUIManager* manager = GetUIManager();
  if (!manager || !name || !name[0]) return {};
  return manager->Textures().FindTexture(folder, name);
}

bool UIIsRelativeTexturePath(const char* path) {
  if (!path || !path[0] || path[0] == '/') return false;
  // A part starts at the beginning or after a "/"; it may be neither "." nor "..".
  for (const char* part = path; *part;) {
    const char* end = part;
    while (*end && *end != '/') {
      if (*end == '\\' || *end == ':') return false;
      ++end;
    }
    const std::size_t length = static_cast<std::size_t>(end - part);
    // A length of 0 is an empty part, as in "A//B"; names such as ".A" or "..." pass.
    if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.')))) return false;
    part = *end ? end + 1 : end;
  }
  // The loop ends normally after a final "/", so "A/" is refused here.
  return path[std::strlen(path) - 1] != '/';
}

bool UIIsUITextureFolder(const char* folder) {
  if (!UIIsRelativeTexturePath(folder)) return false;
  const std::size_t length = std::strlen(UI_TEXTURE_FOLDER);
  // The prefix must end where a part ends, so "DATA/UI/TEXTURES2" is refused.
  return KernelHasPrefix(folder, UI_TEXTURE_FOLDER) && (folder[length] == '\0' || folder[length] == '/');
}
