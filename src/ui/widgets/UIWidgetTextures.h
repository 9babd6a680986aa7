#pragma once
// Where widgets find the textures that UI files name.
#include "ui/seams/UITextures.h"

inline constexpr const char* UI_TEXTURE_FOLDER = "DATA/UI/TEXTURES";
inline constexpr const char* UI_3D_FOLDER = "DATA/UI/3D";

// The texture of that name in the folder through the installed manager; no texture for a
// null or empty name.
TUITexture UIFindTexture(const char* folder, const char* name);

// Whether a texture name or folder that a script gave stays inside the folders it is looked up
// in: not empty, relative (no leading "/" or "\", no drive), no "\" and no "." or ".." part.
bool UIIsRelativeTexturePath(const char* path);
// Whether a folder a script gave is the UI texture folder or one below it (any case).
bool UIIsUITextureFolder(const char* folder);
