/*
 * Keeps the one installed asset loader and passes texture requests to it, answering 0 without one.
 */
#include "world/content/WorldAssets.h"

namespace {
CWorldAssets* gAssets = nullptr;
}

void SetWorldAssets(CWorldAssets* assets) { gAssets = assets; }
CWorldAssets* GetWorldAssets() { return gAssets; }

std::uint32_t WorldFindTexture(const char* path, bool keep) { return gAssets ? gAssets->FindTexture(path, keep) : 0; }
