#pragma once
// The developer asset pass: a command word run in place of the game walks the working folder
// and loads, converts or checks every model or texture file of one kind.
#include <cstdint>
#include <string>

enum EDevMode : int32_t {
  DEV_MODE_NONE = 0,
  DEV_MODE_BUILD = 1,     // load every S4F with the build flags
  DEV_MODE_BUILDPC = 2,   // load every S3F, which writes its S4F beside it
  DEV_MODE_CHECKDDS = 3,  // give every DDS its mips and a compressed format
  DEV_MODE_CHECK3D = 4,   // load every S4F
};

// The whole command line compared without regard to case with the four words; anything else
// is no pass.
EDevMode DevModeFromCommandWord(const std::string& word);

// Walks `folder` (null: the working folder) recursively, in listing order and past folders whose
// name begins with ".", and handles each file of the mode's kind. Needs the device (models fetch
// their textures) and logs what it did. Textures are converted here, by our own DDS writer, and
// a converted file replaces the old one only once it is written whole.
void RunAssetPass(EDevMode mode, const char* folder);
