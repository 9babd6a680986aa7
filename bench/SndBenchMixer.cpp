// The sound mixer's cost: CPU time per second of audio, in the pulls of 1024 frames the
// sound card makes. A battle at its loudest plays 16 sample voices and cross-fades two
// music streams; the goal is under 2 % of one core. Voices alone and streams alone show
// where the time goes. The music is the sample content of data/ (22050 Hz mono MP3, so the
// decoder also doubles and resamples it). Run from the repository root, or set
// SALIENT_SOURCE_DIR.
#include "platform/snd/SndMixer.h"
#include "platform/snd/SndWav.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPull = 1024;

std::vector<uint8_t> ReadData(const std::string& relative) {
  const char* source = std::getenv("SALIENT_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/data/" + relative, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A mixer with `voices` looping battle sounds spread across the stereo field and `streams`
// looping music tracks, one fading in and one fading out.
std::unique_ptr<CSndMixer> LoudBattle(uint32_t voices, uint32_t streams) {
  static const char* kSounds[] = {"RIFLE", "MGBURST", "CANNON", "MORTAR", "EXPLOSION", "RICOCHET", "ENGINE", "TRACKS"};
  auto mixer = std::make_unique<CSndMixer>();
  for (uint32_t v = 0; v < voices; ++v) {
    std::vector<uint8_t> wav = ReadData(std::string("DATA/SOUNDS/") + kSounds[v % 8] + ".WAV");
    auto sample = std::make_shared<SndSample>();
    std::string error;
    if (!SndDecodeWav(wav.data(), wav.size(), *sample, error)) return nullptr;
    mixer->SetVoiceSample(v, sample);
    mixer->SetVoiceLoopCount(v, 0);
    mixer->SetVoiceVolumePan(v, 0.3f + 0.04f * static_cast<float>(v), static_cast<float>(v) / 15.0f);
    mixer->StartVoice(v);
  }
  static const char* kTracks[] = {"MENU", "BATTLE0"};
  for (uint32_t s = 0; s < streams; ++s) {
    auto decoder = std::make_unique<CSndMp3Stream>();
    std::string error;
    if (!decoder->Open(ReadData(std::string("DATA/MUSIC/") + kTracks[s] + ".MP3"), error)) return nullptr;
    mixer->SetStream(s, std::move(decoder));
    mixer->SetStreamLoopCount(s, 0);
    mixer->SetStreamVolumePan(s, s == 0 ? 0.25f : 0.5f, 0.5f);
    mixer->StartStream(s);
  }
  return mixer;
}

// Mixes one second; returns the sum of squares of both sides.
double MixSecond(CSndMixer& mixer, std::vector<int16_t>& out) {
  double energy = 0.0;
  for (uint32_t done = 0; done < SND_RATE; done += kPull) {
    const uint32_t n = SND_RATE - done < kPull ? SND_RATE - done : kPull;
    mixer.Render(out.data(), n);
    for (uint32_t i = 0; i < n * SND_CHANNELS; ++i) energy += double(out[i]) * out[i];
  }
  return energy;
}

void BM_MixOneSecond(benchmark::State& state) {
  const auto voices = static_cast<uint32_t>(state.range(0));
  const auto streams = static_cast<uint32_t>(state.range(1));
  std::unique_ptr<CSndMixer> mixer = LoudBattle(voices, streams);
  if (!mixer) {
    state.SkipWithError("the sample sounds and music of data/ cannot be read: run from the repository root");
    return;
  }
  std::vector<int16_t> out(kPull * SND_CHANNELS);
  // The answer, checked once: everything asked for is still playing after a second, and the
  // mix is not silence.
  if (MixSecond(*mixer, out) <= 0.0) state.SkipWithError("the mix is silent");
  for (uint32_t v = 0; v < voices; ++v)
    if (mixer->VoiceStatus(v) != SND_STATUS_PLAYING) state.SkipWithError("a voice stopped");
  for (uint32_t s = 0; s < streams; ++s)
    if (mixer->StreamStatus(s) != SND_STATUS_PLAYING) state.SkipWithError("a stream stopped");

  for (auto _ : state) {
    for (uint32_t done = 0; done < SND_RATE; done += kPull) {
      mixer->Render(out.data(), SND_RATE - done < kPull ? SND_RATE - done : kPull);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Seconds of audio mixed per second of CPU: 50 or more meets the goal of 2 % of a core.
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_MixOneSecond)->ArgNames({"voices", "streams"})->Args({16, 2})->Args({16, 0})->Args({0, 2})->Unit(benchmark::kMillisecond);
