// The sample banks and the music list.
#include "shell/SoundSystem.h"

#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/snd/SndWav.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kMaxListBytes = 1u << 20;     // a bank file or a music list
constexpr uint32_t kMaxSampleBytes = 64u << 20;  // one WAV file

bool MaxDebug() { return gTweak[TWEAK_MAX_DEBUG] != 0; }

// snprintf into a path buffer; false (and the path refused with a log line) when it does not fit.
bool BuildPath(char (&out)[KERNEL_MAX_PATH], const char* format, ...) __attribute__((format(printf, 2, 3)));
bool BuildPath(char (&out)[KERNEL_MAX_PATH], const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text needs, so a result equal to the buffer size
  // already means a cut: the terminating zero needs a byte too.
  int n = std::vsnprintf(out, sizeof out, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof out) return true;
  KernelDebugPrint("Path too long, refused: %.200s...", out);
  out[0] = 0;
  return false;
}

// The whole file, unless it is missing, unreadable or larger than `limit`.
bool ReadFileBytes(const char* path, uint32_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  CKernelFile file(path);
  // The size is checked before the buffer grows, so the limit also bounds the memory taken. A
  // short read returns false with the bytes still resized, so callers use them only on true.
  if (!file.IsOpen() || file.GetSize() > limit) return false;
  bytes.resize(file.GetSize());
  return file.Read(bytes.data(), file.GetSize()) == bytes.size();
}

// The index after a sample's name: blanks, an optional sign and decimal digits.
bool ReadIndex(const char* text, long& value) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  if (end == text) return false;
  // An overflow becomes -1 and still counts as read, so LoadBank drops the entry by its range
  // check instead of calling it malformed.
  if (errno == ERANGE) value = -1;
  return true;
}

}  // namespace

void CSoundSystem::LoadSfxFiles(const char* bankFolder, const char* soundFolder) {
  FreeSamples();
  // Counts restart at zero here because LoadBank returns early for a missing or refused file, and
  // that bank must then report no samples.
  for (int32_t& count : mSampleCounts) count = 0;
  for (int32_t bank = 0; bank < MAX_SAMPLE_BANKS; ++bank) LoadBank(bank, bankFolder, soundFolder);
}

// The campaign's file replaces the whole bank and is not merged with the built-in one. If it
// exists but cannot be read or parsed, the bank stays empty rather than falling back to DATA.
void CSoundSystem::LoadBank(int32_t bank, const char* bankFolder, const char* soundFolder) {
  char path[KERNEL_MAX_PATH];
  std::unique_ptr<CParserFile> file;
  // A campaign's bank came with a download: read in the mode that refuses instead of stopping.
  const bool campaign = bankFolder && BuildPath(path, "%s/SFX%d.TXT", bankFolder, bank) && FileExists(path);
  if (campaign) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxListBytes, bytes)) {
      KernelWarning("Could not read SFX file %s", path);
      return;
    }
    file = std::make_unique<CParserFile>(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (file->HasError()) {
      KernelWarning("SFX file %s refused: %s", path, file->GetError());
      return;
    }
  } else {
    std::snprintf(path, sizeof path, "DATA/SFX%d.TXT", bank);
    file = std::make_unique<CParserFile>(path, false, false);
    if (!file->WasFound()) {
      if (MaxDebug()) KernelDebugPrint("Could not find SFX file %s", path);
      return;
    }
  }
  // -1 stands for the default chunk, read before the numbered ones. The cast keeps the comparison
  // signed; taken as an unsigned number, -1 would end the loop at once.
  for (int32_t c = -1; c < static_cast<int32_t>(file->GetChunkCount()); ++c) {
    CParserChunk* chunk = c < 0 ? file->GetDefaultChunk() : file->GetChunk(c);
    if (!chunk) continue;
    for (uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
      const TParserLine* line = chunk->FindLineByKey(i);
      long index = 0;
      if (!ReadIndex(line->mData, index)) {
        std::string text = line->mTag;
        if (line->mData && *line->mData) text += std::string(" ") + line->mData;
        // A bad line in the built-in bank is fatal; in a campaign's bank it costs only that entry.
        if (!campaign) KernelFatalErrorF("Malformed entry in the sfx file\n%s\n%s", text.c_str(), path);
        KernelWarning("Malformed entry in the sfx file\n%s\n%s", text.c_str(), path);
        continue;
      }
      // LoadSample indexes its arrays without a test of its own, so the range must hold before the
      // call.
      if (index < 0 || index >= MAX_BANK_SAMPLES) {
        KernelDebugPrint("TOO MANY SAMPLES:  Failed to load sample %s (index %ld outside 0..%d in %s)", line->mTag,
                         index, MAX_BANK_SAMPLES - 1, path);
        continue;
      }
      if (!KernelIsPlainFileName(line->mTag)) {
        KernelWarning("Sample name %s in %s is not a plain file name", line->mTag, path);
        continue;
      }
      LoadSample(bank, static_cast<int32_t>(index), line->mTag, soundFolder);
    }
  }
}

// Three places are tried and the last one holding the file wins: DATA/SOUNDS, the GLOBAL user
// folder, then soundFolder. A name such as "Horn" is looked up in capitals, as HORN.WAV.
void CSoundSystem::LoadSample(int32_t bank, int32_t index, const char* name, const char* soundFolder) {
  char path[KERNEL_MAX_PATH];
  char upper[KERNEL_MAX_PATH];
  std::snprintf(upper, sizeof upper, "%s", name);
  KernelStrUpr(upper);
  BuildPath(path, "DATA/SOUNDS/%s.WAV", upper);
  char global[KERNEL_MAX_PATH];
  char candidate[KERNEL_MAX_PATH];
  if (UserFilePath("GLOBAL", global) && BuildPath(candidate, "%s/SOUNDS/%s.WAV", global, upper) &&
      FileExists(candidate)) {
    std::memcpy(path, candidate, sizeof path);
  }
  if (soundFolder && BuildPath(candidate, "%s/%s.WAV", soundFolder, upper) && FileExists(candidate)) {
    std::memcpy(path, candidate, sizeof path);
  }

  std::vector<uint8_t> bytes;
  SndWavFrames frames;
  std::string error;
  if (ReadFileBytes(path, kMaxSampleBytes, bytes) && SndReadWav(bytes.data(), bytes.size(), frames, error)) {
    // Converted when first played: read again, it replaces the one before, converted or not.
    mBanks[bank][index].reset();
    mUnconverted[{bank, index}] = std::move(frames);
  } else if (MaxDebug()) {
    KernelDebugPrint("FAILED to load sample %s (%d)", path, index);
  }
  // The count is the highest index plus one, raised even when the file failed: entries 0 and 7
  // alone give 8, with gaps between them.
  if (index + 1 > mSampleCounts[bank]) mSampleCounts[bank] = index + 1;
}

SndSampleRef CSoundSystem::Converted(int32_t bank, int32_t sample) {
  const auto waiting = mUnconverted.find({bank, sample});
  if (waiting != mUnconverted.end()) {
    auto made = std::make_shared<SndSample>();
    std::string error;
    if (SndConvertWav(waiting->second, *made, error)) {
      mBanks[bank][sample] = std::move(made);
    } else {
      if (MaxDebug()) KernelDebugPrint("FAILED to convert sample %d of bank %d: %s", sample, bank, error.c_str());
    }
    // Dropped whether or not the conversion worked, so a bad sample is tried once and its slot,
    // emptied by LoadSample, stays empty until the file is loaded again.
    mUnconverted.erase(waiting);
  }
  return mBanks[bank][sample];
}

void CSoundSystem::LoadMusicDefs(const char* path, const char* campaignFolder) {
  std::vector<uint8_t> bytes;
  if (!path || !ReadFileBytes(path, kMaxListBytes, bytes)) {
    if (MaxDebug()) KernelDebugPrint("Missing Music Def file %s", path ? path : "(none)");
    return;
  }
  // The added newline lets the loop close a last line that has none of its own.
  bytes.push_back('\n');
  int32_t track = 0;
  std::size_t start = 0;
  for (std::size_t end = 0; end < bytes.size(); ++end) {
    if (bytes[end] != '\n') continue;
    // The first word of the line; a line without one names no track.
    std::size_t a = start;
    auto blank = [&](std::size_t k) {
      return bytes[k] == ' ' || bytes[k] == '\t' || bytes[k] == '\r' || bytes[k] == '\v' || bytes[k] == '\f';
    };
    while (a < end && blank(a)) ++a;
    std::size_t b = a;
    while (b < end && !blank(b)) ++b;
    // Moved on before the first continue, or a skipped line would be joined to the next one.
    start = end + 1;
    if (a == b) continue;
    std::string name(reinterpret_cast<const char*>(bytes.data()) + a, b - a);
    // The slot is used up even when the name is refused below, so later tracks keep their numbers:
    // with a bad second name, the third still gets slot 2.
    const int32_t slot = track++;
    if (slot >= SFX_MAX_MUSIC) {
      KernelDebugPrint("Too many music tracks %s (MAX is %d)", name.c_str(), SFX_MAX_MUSIC);
      continue;
    }
    if (name.size() > SFX_MUSIC_NAME_MAX) {
      KernelDebugPrint("Music Filename %s is too long (max 31 chars)...", name.c_str());
      continue;
    }
    if (name.find('\0') != std::string::npos || !KernelIsPlainFileName(name.c_str())) {
      KernelWarning("Music Filename %s in %s is not a plain file name", name.c_str(), path);
      continue;
    }
    char upper[SFX_MUSIC_NAME_MAX + 1];
    std::snprintf(upper, sizeof upper, "%s", name.c_str());
    KernelStrUpr(upper);
    char file[KERNEL_MAX_PATH] = {};
    if (!campaignFolder || !BuildPath(file, "%s/DATA/MUSIC/%s.MP3", campaignFolder, upper) || !FileExists(file)) {
      BuildPath(file, "DATA/MUSIC/%s.MP3", upper);
      if (!FileExists(file) && MaxDebug()) KernelDebugPrint("COULD NOT FIND MUSIC FILE %s", file);
    }
    // Stored even when the file is missing, and before the loop below overwrites the digit in the
    // local copy.
    std::memcpy(mTrackNames[slot], file, sizeof file);
    // "NAME0" with "NAME1", "NAME2"... beside it: one variant for each file found in turn.
    uint8_t variants = 0;
    // The digit sits five characters from the end, before ".MP3". With NAME1 and NAME2 present and
    // NAME3 absent the count is 3, NAME0 included; NAME0 alone gives 0 and plays as a plain track.
    const std::size_t digit = std::strlen(file) - 5;
    if (file[digit] == '0') {
      for (char d = '1'; d <= '9'; ++d) {
        file[digit] = d;
        if (!FileExists(file)) break;
        variants = static_cast<uint8_t>(d - '0' + 1);
      }
    }
    mVariantCounts[slot] = variants;
  }
}
