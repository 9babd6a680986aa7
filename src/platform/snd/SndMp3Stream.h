#pragma once
// One MP3 file decoded a little at a time by libmpg123, out of a copy of the file held in
// memory, always as 16-bit stereo at SND_RATE (mono is doubled, other rates resampled by
// the decoder).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class CSndMp3Stream {
 public:
  CSndMp3Stream() = default;
  ~CSndMp3Stream();
  CSndMp3Stream(const CSndMp3Stream&) = delete;
  CSndMp3Stream& operator=(const CSndMp3Stream&) = delete;

  // Takes the file's bytes and reads as far as the first frame. False with the reason in
  // `error` when the bytes hold no MPEG audio the decoder can play.
  bool Open(std::vector<uint8_t> bytes, std::string& error);

  // Decodes up to `frames` interleaved stereo frames; fewer only at the end of the file.
  uint32_t Read(int16_t* out, uint32_t frames);
  // Back to the first frame.
  bool Rewind();

 private:
  friend struct SndMp3Reader;

  mpg123_handle_struct* mHandle = nullptr;
  std::vector<uint8_t> mBytes;
  std::size_t mPosition = 0;
  bool mEnded = false;
};
