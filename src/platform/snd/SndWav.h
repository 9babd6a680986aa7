#pragma once
// WAV images (as read whole from a file) decoded by SDL and converted to the mixer's format.
#include "platform/snd/SndTypes.h"

#include <cstddef>
#include <string>

// Decodes and converts the image into `out`. False with the reason in `error` when SDL
// cannot read it; `out` is then left empty.
bool SndDecodeWav(const void* bytes, std::size_t size, SndSample& out, std::string& error);
