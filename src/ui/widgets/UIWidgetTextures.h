#pragma once
// Where widgets find the textures that UI files name.
#include "ui/UITextures.h"

inline constexpr const char* UI_TEXTURE_FOLDER = "DATA/UI/TEXTURES";
inline constexpr const char* UI_3D_FOLDER = "DATA/UI/3D";

// The texture of that name in the folder through the installed manager; no texture for a
// null or empty name.
TUITexture UIFindTexture(const char* folder, const char* name);
