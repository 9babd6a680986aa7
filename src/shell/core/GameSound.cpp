/*
 * Defines the shared sound pointer, null until a sound is set.
 */
#include "shell/core/GameSound.h"

IGameSound* gSoundSystem = nullptr;
