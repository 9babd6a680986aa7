#pragma once
// CSndDevice: the sound card, through SDL's audio output, fed by a mixer on SDL's audio
// thread. Opened at 44.1 kHz 16-bit stereo; SDL converts when the card wants otherwise.
// With SDL_AUDIODRIVER=dummy (tests, CI) it opens and pulls at the real rate, playing
// nothing.
#include <cstdint>
#include <string>

class CSndMixer;

class CSndDevice {
 public:
  CSndDevice() = default;
  ~CSndDevice();
  CSndDevice(const CSndDevice&) = delete;
  CSndDevice& operator=(const CSndDevice&) = delete;

  // Starts pulling from the mixer, which must outlive the device or its Close. False with
  // SDL's reason when no output can be opened.
  bool Open(CSndMixer& mixer, std::string& error);
  // Stops the audio thread; the mixer is not called after this returns.
  void Close();
  bool IsOpen() const { return mDevice != 0; }

 private:
  static void Pull(void* mixer, uint8_t* stream, int length);

  uint32_t mDevice = 0;
  bool mSubsystem = false;
};
