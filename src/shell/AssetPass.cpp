#include "shell/AssetPass.h"

#include <strings.h>

EDevMode DevModeFromCommandWord(const std::string& word) {
  static const struct {
    const char* word;
    EDevMode mode;
  } kWords[] = {{"BUILD", DEV_MODE_BUILD}, {"BUILDPC", DEV_MODE_BUILDPC}, {"CHECKDDS", DEV_MODE_CHECKDDS},
                {"CHECK3D", DEV_MODE_CHECK3D}};
  for (const auto& entry : kWords)
    if (strcasecmp(word.c_str(), entry.word) == 0) return entry.mode;
  return DEV_MODE_NONE;
}

void RunAssetPass(EDevMode, const char*) {}
