/*
 * Decodes an MP3 held in memory to 16-bit stereo frames through libmpg123. Open keeps the file's
 * bytes and connects the library to SndMp3Reader, which serves them from the stream's own
 * position. Read pulls decoded bytes until the request is filled or the stream has ended. Once
 * mEnded is set, Read gives 0 frames until Rewind succeeds.
 */
#include "platform/snd/SndMp3Stream.h"

#include "platform/snd/SndTypes.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>

// The decoder reads the file out of the stream's own copy through these.
struct SndMp3Reader {
  static mpg123_ssize_t Read(void* handle, void* buffer, size_t size) {
    auto* s = static_cast<CSndMp3Stream*>(handle);
    // Seek refuses targets past the end and Read advances by no more than what is left, so this
    // cannot underflow. At the end n is 0, which the library takes as the end of the file.
    std::size_t left = s->mBytes.size() - s->mPosition;
    std::size_t n = size < left ? size : left;
    if (n > 0) std::memcpy(buffer, s->mBytes.data() + s->mPosition, n);
    s->mPosition += n;
    return static_cast<mpg123_ssize_t>(n);
  }
  static off_t Seek(void* handle, off_t offset, int whence) {
    auto* s = static_cast<CSndMp3Stream*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(s->mPosition)
                                                             : static_cast<off_t>(s->mBytes.size());
    off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(s->mBytes.size())) return -1;
    s->mPosition = static_cast<std::size_t>(target);
    return target;
  }
};

namespace {

bool InitDecoderLibrary() {
  static std::once_flag once;
  static bool ready = false;
  // Concurrent first callers wait for the one mpg123_init. Its result is kept, so a failure is not
  // tried again.
  std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
  return ready;
}

}  // namespace

CSndMp3Stream::~CSndMp3Stream() {
  if (mHandle) {
    mpg123_close(mHandle);
    mpg123_delete(mHandle);
  }
}

bool CSndMp3Stream::Open(std::vector<uint8_t> bytes, std::string& error) {
  if (mHandle) {
    error = "stream already open";
    return false;
  }
  if (!InitDecoderLibrary()) {
    error = "the MP3 decoder cannot start";
    return false;
  }
  int result = MPG123_OK;
  mHandle = mpg123_new(nullptr, &result);
  if (!mHandle) {
    error = mpg123_plain_strerror(result);
    return false;
  }
  // A failure from here on leaves mHandle set: this object then refuses another Open, and the
  // destructor frees the handle.
  mBytes = std::move(bytes);
  mPosition = 0;
  // One output format only: the decoder doubles mono and resamples other rates to it.
  mpg123_param(mHandle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(mHandle);
  // The library keeps this object's address as its reader handle, so the object must stay in place
  // while the handle lives.
  if (mpg123_format(mHandle, SND_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_replace_reader_handle(mHandle, &SndMp3Reader::Read, &SndMp3Reader::Seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(mHandle, this) != MPG123_OK) {
    error = mpg123_strerror(mHandle);
    return false;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mHandle, &rate, &channels, &encoding) != MPG123_OK) {
    error = mpg123_strerror(mHandle);
    return false;
  }
  if (rate != static_cast<long>(SND_RATE) || channels != static_cast<int>(SND_CHANNELS) ||
      encoding != MPG123_ENC_SIGNED_16) {
    error = "the decoder cannot give 44100 Hz 16-bit stereo for this file";
    return false;
  }
  mEnded = false;
  return true;
}

uint32_t CSndMp3Stream::Read(int16_t* out, uint32_t frames) {
  if (!mHandle) return 0;
  const std::size_t frameBytes = sizeof(int16_t) * SND_CHANNELS;
  std::size_t want = static_cast<std::size_t>(frames) * frameBytes;
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  // Counts reads in a row that succeed without giving bytes. The eighth ends the stream, so a
  // stuck decoder cannot hold the caller in the loop for ever.
  int idle = 0;
  while (got < want && !mEnded) {
    std::size_t done = 0;
    int result = mpg123_read(mHandle, bytes + got, want - got, &done);
    got += done;
    if (result == MPG123_NEW_FORMAT) continue;
    if (result == MPG123_OK && (done > 0 || ++idle < 8)) {
      if (done > 0) idle = 0;
      continue;
    }
    // The end of the file, an error the decoder gives up on, or reads that make no
    // progress: the stream has played out.
    mEnded = true;
  }
  // A short read ends on a whole frame; a stray half frame is silence.
  std::size_t whole = got - got % frameBytes;
  // With 10 bytes read, 8 make two whole frames; the other 2 are cleared and not counted.
  std::memset(bytes + whole, 0, got - whole);
  return static_cast<uint32_t>(whole / frameBytes);
}

bool CSndMp3Stream::Rewind() {
  if (!mHandle) return false;
  // mEnded is cleared only after the seek succeeds, so a failed rewind leaves an ended stream
  // ended.
  if (mpg123_seek(mHandle, 0, SEEK_SET) < 0) return false;
  mEnded = false;
  return true;
}
