// The sound mixer's cost: CPU time per second of audio, in the pulls of 1024 frames the
// sound card makes. A battle at its loudest plays 16 sample voices and cross-fades two
// music streams; the goal is under 2 % of one core. Voices alone and streams alone show
// where the time goes. The music is the sample content of data/ (22050 Hz mono MP3, so the
// decoder also doubles and resamples it).
#include "BenchMain.h"

#include "platform/snd/SndMixer.h"
#include "platform/snd/SndWav.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPull = 1024;

std::vector<uint8_t> ReadData(const std::string& relative) {
  std::ifstream in(std::string(SALIENT_BENCH_SOURCE_DIR) + "/data/" + relative, std::ios::binary);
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
  if (!BenchCheck(state, mixer != nullptr, "the sample sounds and music of data/ load")) return;
  std::vector<int16_t> out(kPull * SND_CHANNELS);
  // The answer, checked once: the mix is not silence, and everything asked for still plays
  // after a second.
  bool playing = true;
  const double energy = MixSecond(*mixer, out);
  for (uint32_t v = 0; v < voices; ++v) playing = playing && mixer->VoiceStatus(v) == SND_STATUS_PLAYING;
  for (uint32_t s = 0; s < streams; ++s) playing = playing && mixer->StreamStatus(s) == SND_STATUS_PLAYING;
  if (!BenchCheck(state, energy > 0.0 && playing, "a second of sound from every voice and stream")) return;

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
