/*
 * Opens SDL's audio output and lets its callback fill each buffer from the mixer. Open starts from
 * a closed state, and Close undoes whatever part of it succeeded, so it also serves the failure
 * path and the destructor.
 */
#include "platform/snd/SndDevice.h"

#include "platform/snd/SndMixer.h"

#include <SDL.h>

CSndDevice::~CSndDevice() { Close(); }

void CSndDevice::Pull(void* mixer, uint8_t* stream, int length) {
  // SDL gives the length in bytes; a stereo 16-bit frame takes 4, so 4096 bytes are 1024 frames.
  auto frames = static_cast<uint32_t>(length) / static_cast<uint32_t>(sizeof(int16_t) * SND_CHANNELS);
  static_cast<CSndMixer*>(mixer)->Render(reinterpret_cast<int16_t*>(stream), frames);
}

bool CSndDevice::Open(CSndMixer& mixer, std::string& error) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  mSubsystem = true;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(SND_RATE);
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(SND_CHANNELS);
  want.samples = 1024;  // about 23 ms a pull
  want.callback = &CSndDevice::Pull;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (mDevice == 0) {
    error = SDL_GetError();
    Close();
    return false;
  }
  // SDL opens devices paused; without this call nothing is pulled.
  SDL_PauseAudioDevice(mDevice, 0);
  return true;
}

void CSndDevice::Close() {
  if (mDevice != 0) {
    SDL_CloseAudioDevice(mDevice);  // waits for the audio thread
    mDevice = 0;
  }
  if (mSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mSubsystem = false;
  }
}
