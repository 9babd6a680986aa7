// Writes the sample sounds of data/ and their lists:
//
//   DATA/SOUNDS/<NAME>.WAV   short effects, 22050 Hz mono (battle sounds 16-bit, interface 8-bit)
//   DATA/SFX0.TXT            bank 0: the battle's sounds, numbered as the SFX columns of
//                            DATA/SQUADS.CSV use them (0 rifle, 1 MG, 2 cannon...), the
//                            interface sounds, then the weapons' variations, the hits and the
//                            heavy engine
//   DATA/SFX1.TXT            bank 1: the interface sounds alone; what it lacks plays from bank 0
//   DATA/MUSIC.TXT           the music list (track 0 front end, 1 campaign screens, 2 battle
//                            set-up, 3 battle, 4 won, 5 lost); the MP3 files are encoded by
//                            tools/sounds/gen_music.sh
//
// Everything is computed with integer noise and the four basic floating-point operations
// (no maths library), so every run writes the same bytes on every machine.
//
//   gen_sounds <repository root>                       writes the files
//   gen_sounds <repository root> --check               exits 1 when a file differs from them
//   gen_sounds <repository root> --music-sources DIR   writes the music as WAV files into DIR
#include "tools/support/WavFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;

// ---- building blocks -------------------------------------------------------------------------

struct Noise {
  uint32_t state;
  // -1 .. 1
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<int32_t>(state) >> 8) / 8388608.0f;
  }
};

// A sine of a phase given in 1/2^32 of a turn, by Bhaskara's approximation on each half turn.
float Sine(uint32_t phase) {
  float p = static_cast<float>(phase & 0x7FFFFFFFu) / 2147483648.0f;
  float q = p * (1.0f - p);
  float v = 16.0f * q / (5.0f - 4.0f * q);
  return (phase & 0x80000000u) ? -v : v;
}

uint32_t PhaseStep(double hz) { return static_cast<uint32_t>(hz * 4294967296.0 / kRate); }

struct Oscillator {
  uint32_t phase = 0;
  float Next(double hz) {
    float v = Sine(phase);
    phase += PhaseStep(hz);
    return v;
  }
};

struct LowPass {
  float a;
  float y = 0.0f;
  float Next(float x) {
    y += (x - y) * a;
    return y;
  }
};

// A decay that falls to a tenth of its level every `tenthSeconds`, as a per-sample factor:
// the tenth root found by bisection, so no maths library is needed.
float DecayFactor(float tenthSeconds) {
  const uint32_t n = static_cast<uint32_t>(tenthSeconds * kRate) + 1;
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < 40; ++i) {
    float mid = (lo + hi) * 0.5f;
    float v = 1.0f;
    for (uint32_t k = 0; k < n; ++k) v *= mid;
    (v > 0.1f ? hi : lo) = mid;
  }
  return (lo + hi) * 0.5f;
}

using Voice = std::function<float(uint32_t)>;  // one sample, -1..1, of sample index i

std::vector<int16_t> Render(float seconds, float gain, const Voice& voice) {
  const uint32_t n = static_cast<uint32_t>(seconds * kRate);
  std::vector<int16_t> out(n);
  for (uint32_t i = 0; i < n; ++i) {
    float v = voice(i) * gain;
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
    // A short fade at both ends keeps a cut or a loop from clicking.
    uint32_t edge = std::min<uint32_t>(std::min(i, n - 1 - i), 64);
    out[i] = static_cast<int16_t>(v * 30000.0f * static_cast<float>(edge) / 64.0f);
  }
  return out;
}

// A shot: a burst of noise on a low thump, both dying away.
Voice Shot(uint32_t seed, float tenth, float brightness, double thumpHz) {
  auto noise = std::make_shared<Noise>(Noise{seed});
  auto filter = std::make_shared<LowPass>(LowPass{brightness});
  auto thump = std::make_shared<Oscillator>();
  auto env = std::make_shared<float>(1.0f);
  const float k = DecayFactor(tenth);
  return [=](uint32_t) {
    // A darker filter passes less: make up for it.
    float v = filter->Next(noise->Next()) * std::min(3.0f, 0.7f + 0.3f / brightness);
    v = v * 0.8f + thump->Next(thumpHz) * 0.5f;
    v *= *env;
    *env *= k;
    return v;
  };
}

// A metal plate struck: inharmonic partials ringing down after a click of noise.
Voice Clang(uint32_t seed, double baseHz, float tenth) {
  static const double kPartials[4] = {1.0, 2.69, 4.45, 6.31};
  static const float kLevels[4] = {0.45f, 0.3f, 0.2f, 0.12f};
  auto oscs = std::make_shared<std::vector<Oscillator>>(4);
  auto noise = std::make_shared<Noise>(Noise{seed});
  auto env = std::make_shared<float>(1.0f);
  const float k = DecayFactor(tenth);
  return [=](uint32_t i) {
    float v = 0.0f;
    for (int p = 0; p < 4; ++p) v += (*oscs)[p].Next(baseHz * kPartials[p]) * kLevels[p];
    if (i < 300) v += noise->Next() * 0.8f * static_cast<float>(300 - i) / 300.0f;
    v *= *env;
    *env *= k;
    return v;
  };
}

// An engine's hum: a low firing note with two harmonics over filtered rumble.
Voice Engine(uint32_t seed, double hz, float rumble) {
  auto a = std::make_shared<Oscillator>(), b = std::make_shared<Oscillator>(), c = std::make_shared<Oscillator>();
  auto noise = std::make_shared<Noise>(Noise{seed});
  auto filter = std::make_shared<LowPass>(LowPass{0.05f});
  return [=](uint32_t) {
    return a->Next(hz) * 0.5f + b->Next(hz * 2.0) * 0.3f + c->Next(hz * 3.0) * 0.15f +
           filter->Next(noise->Next()) * rumble;
  };
}

// Repeats a sound every `period` seconds, `count` times.
Voice Repeat(float period, uint32_t count, const std::function<Voice()>& make) {
  auto current = std::make_shared<Voice>();
  const uint32_t every = static_cast<uint32_t>(period * kRate);
  return [=](uint32_t i) {
    if (i % every == 0 && i / every < count) *current = make();
    return *current ? (*current)(i) : 0.0f;
  };
}

// ---- the effects ----------------------------------------------------------------------------

struct Effect {
  const char* name;
  uint16_t bits;
  float seconds;
  float gain;
  std::function<Voice()> make;
};

std::vector<Effect> Effects() {
  return {
      {"RIFLE", 16, 0.3f, 1.0f, [] { return Shot(11, 0.06f, 0.45f, 95.0); }},
      {"MGBURST", 16, 0.55f, 1.0f,
       [] {
         auto seed = std::make_shared<uint32_t>(20);
         return Repeat(0.09f, 5, [seed] { return Shot(++*seed, 0.035f, 0.5f, 110.0); });
       }},
      {"CANNON", 16, 0.7f, 1.3f, [] { return Shot(31, 0.25f, 0.06f, 52.0); }},
      {"MORTAR", 16, 0.6f, 1.2f, [] { return Shot(41, 0.18f, 0.09f, 68.0); }},
      {"EXPLOSION", 16, 0.9f, 1.4f,
       [] {
         auto noise = std::make_shared<Noise>(Noise{51});
         auto crackle = std::make_shared<Noise>(Noise{52});
         auto filter = std::make_shared<LowPass>(LowPass{0.07f});
         auto env = std::make_shared<float>(1.0f);
         const float k = DecayFactor(0.4f);
         return Voice([=](uint32_t) {
           float c = crackle->Next();
           float v = filter->Next(noise->Next()) * 2.5f + (c > 0.97f ? 0.5f : 0.0f);
           v *= *env;
           *env *= k;
           return v;
         });
       }},
      {"RICOCHET", 16, 0.35f, 0.8f,
       [] {
         auto osc = std::make_shared<Oscillator>();
         auto env = std::make_shared<float>(1.0f);
         const float k = DecayFactor(0.3f);
         return Voice([=](uint32_t i) {
           double hz = 2600.0 - 1700.0 * i / (0.35 * kRate);
           float v = osc->Next(hz) * *env;
           *env *= k;
           return v;
         });
       }},
      {"ENGINE", 16, 1.0f, 0.7f, [] { return Engine(61, 48.0, 0.8f); }},
      {"TRACKS", 16, 1.0f, 1.0f,
       [] {
         auto seed = std::make_shared<uint32_t>(70);
         return Repeat(1.0f / 12.0f, 12, [seed] { return Shot(++*seed, 0.015f, 0.3f, 180.0); });
       }},
      {"FOOTSTEPS", 16, 1.0f, 1.0f,
       [] {
         auto seed = std::make_shared<uint32_t>(80);
         return Repeat(0.5f, 2, [seed] { return Shot(++*seed, 0.04f, 0.12f, 75.0); });
       }},
      {"RADIOCLICK", 8, 0.08f, 0.8f,
       [] {
         auto noise = std::make_shared<Noise>(Noise{91});
         return Voice([=](uint32_t i) { return (i < 60 ? 1.0f : 0.0f) * (i & 8 ? 0.9f : -0.9f) + noise->Next() * 0.1f; });
       }},
      {"ALARM", 8, 0.6f, 0.6f,
       [] {
         auto osc = std::make_shared<Oscillator>();
         return Voice([=](uint32_t i) { return osc->Next((i / (kRate * 15 / 100)) % 2 ? 880.0 : 660.0); });
       }},
      // Variations of the weapons, so that a squad's shots do not all sound alike.
      {"RIFLE2", 16, 0.3f, 1.0f, [] { return Shot(12, 0.05f, 0.5f, 104.0); }},
      {"RIFLE3", 16, 0.3f, 1.0f, [] { return Shot(13, 0.07f, 0.4f, 86.0); }},
      {"MGBURST2", 16, 0.6f, 1.0f,
       [] {
         auto seed = std::make_shared<uint32_t>(120);
         return Repeat(0.08f, 6, [seed] { return Shot(++*seed, 0.03f, 0.55f, 122.0); });
       }},
      {"CANNON2", 16, 0.8f, 1.3f, [] { return Shot(33, 0.3f, 0.05f, 46.0); }},
      // A rocket leaving its tube: a hiss that opens up and dies away.
      {"ROCKET", 16, 0.7f, 1.2f,
       [] {
         auto noise = std::make_shared<Noise>(Noise{141});
         auto filter = std::make_shared<LowPass>(LowPass{0.02f});
         auto env = std::make_shared<float>(1.0f);
         const float k = DecayFactor(0.35f);
         const uint32_t attack = kRate / 25;
         return Voice([=](uint32_t i) {
           filter->a = i < attack ? 0.02f + 0.4f * static_cast<float>(i) / static_cast<float>(attack) : 0.42f;
           float v = filter->Next(noise->Next()) * 1.6f;
           if (i < attack) return v * static_cast<float>(i) / static_cast<float>(attack);
           v *= *env;
           *env *= k;
           return v;
         });
       }},
      // What a hit sounds like at the target: a round into men and earth, a round on armour.
      {"BULLETHIT", 16, 0.18f, 0.9f, [] { return Shot(151, 0.02f, 0.2f, 140.0); }},
      {"ARMOURHIT", 16, 0.6f, 0.9f, [] { return Clang(161, 410.0, 0.2f); }},
      // A heavy tank's engine, lower and rougher than the others'.
      {"ENGINEHEAVY", 16, 1.0f, 0.8f, [] { return Engine(171, 36.0, 1.1f); }},
  };
}

const char* kBank0 =
    "// Bank 0: the battle's sounds, numbered as the SFX columns of DATA/SQUADS.CSV and the unit\n"
    "// animations use them, the interface sounds (9, 10), then more battle sounds from 11.\n"
    "// Written by tools/gen_sounds.\n"
    "RIFLE 0\nMGBURST 1\nCANNON 2\nMORTAR 3\nEXPLOSION 4\nRICOCHET 5\nENGINE 6\nTRACKS 7\nFOOTSTEPS 8\n"
    "RADIOCLICK 9\nALARM 10\n"
    "RIFLE2 11\nRIFLE3 12\nMGBURST2 13\nCANNON2 14\nROCKET 15\nBULLETHIT 16\nARMOURHIT 17\nENGINEHEAVY 18\n";
const char* kBank1 =
    "// Bank 1: the interface sounds; a number this bank does not hold plays from bank 0.\n"
    "// Written by tools/gen_sounds.\n"
    "RADIOCLICK 0\nALARM 1\n";
// One track a line, by number from 0: front end, campaign screens, the battle's set-up, the
// battle, battle won, battle lost.
const char* kMusic = "MENU\nMENU\nBATTLE0\nBATTLE1\nWIN\nLOSE\n";

// ---- the music ------------------------------------------------------------------------------

// Equal-tempered frequencies of the notes used, from A2 (110 Hz) up by semitones.
double Note(int semitonesAboveA2) {
  static const double kSemitone[12] = {1.0, 1.0594630943592953, 1.122462048309373, 1.189207115002721,
                                       1.2599210498948732, 1.3348398541700344, 1.4142135623730951,
                                       1.4983070768766815, 1.5874010519681994, 1.681792830507429,
                                       1.7817974362806785, 1.8877486253633868};
  double f = 110.0;
  while (semitonesAboveA2 >= 12) {
    f *= 2.0;
    semitonesAboveA2 -= 12;
  }
  return f * kSemitone[semitonesAboveA2];
}

struct Chord {
  int notes[3];
};

// Chords of `beat` seconds each, with a soft attack and release and a pulse of `pulseHz`
// (0 for none).
Voice Chords(std::vector<Chord> chords, float beat, float pulseHz) {
  auto oscs = std::make_shared<std::vector<Oscillator>>(6);
  const uint32_t length = static_cast<uint32_t>(beat * kRate);
  return [=](uint32_t i) {
    const Chord& c = chords[(i / length) % chords.size()];
    uint32_t t = i % length;
    float env = 1.0f;
    if (t < 800) env = static_cast<float>(t) / 800.0f;
    if (length - t < 1600) env = static_cast<float>(length - t) / 1600.0f;
    float v = 0.0f;
    for (int k = 0; k < 3; ++k) {
      v += (*oscs)[k].Next(Note(c.notes[k])) * 0.22f;
      v += (*oscs)[k + 3].Next(Note(c.notes[k]) * 2.0) * 0.06f;
    }
    if (pulseHz > 0.0f) {
      uint32_t pulse = static_cast<uint32_t>(kRate / pulseHz);
      float p = static_cast<float>(i % pulse) / static_cast<float>(pulse);
      v *= 1.0f - 0.5f * p;
    }
    return v * env;
  };
}

struct Track {
  const char* name;
  float seconds;
  std::function<Voice()> make;
};

std::vector<Track> Tracks() {
  // Semitones above A2: C3 3, D3 5, E3 7, F3 8, G3 10, A3 12, B3 14, C4 15, D4 17, E4 19.
  return {
      {"MENU", 6.0f, [] { return Chords({{{3, 7, 10}}, {{0, 3, 7}}, {{8, 12, 15}}, {{10, 14, 17}}}, 1.5f, 0.0f); }},
      {"BATTLE0", 6.0f, [] { return Chords({{{5, 8, 12}}, {{3, 7, 10}}, {{5, 8, 12}}, {{0, 4, 7}}}, 1.5f, 4.0f); }},
      {"BATTLE1", 6.0f, [] { return Chords({{{7, 10, 14}}, {{5, 8, 12}}, {{7, 10, 14}}, {{2, 5, 9}}}, 1.5f, 4.0f); }},
      {"BATTLE2", 6.0f, [] { return Chords({{{0, 3, 7}}, {{8, 12, 15}}, {{5, 8, 12}}, {{7, 11, 14}}}, 1.5f, 4.0f); }},
      {"WIN", 3.0f, [] { return Chords({{{3, 7, 10}}, {{8, 12, 15}}, {{10, 14, 17}}, {{15, 19, 22}}}, 0.75f, 0.0f); }},
      {"LOSE", 3.0f, [] { return Chords({{{12, 15, 19}}, {{8, 12, 15}}, {{5, 8, 12}}, {{0, 3, 7}}}, 0.75f, 0.0f); }},
  };
}

// ---- files ----------------------------------------------------------------------------------

struct Output {
  std::string root;
  bool check = false;
  int differing = 0;
  int written = 0;

  void Put(const std::string& relative, const std::string& bytes) {
    std::string path = root + "/" + relative;
    if (check) {
      std::string old;
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) old.append(buffer, n);
        std::fclose(f);
      }
      if (old != bytes) {
        std::fprintf(stderr, "differs: %s\n", relative.c_str());
        ++differing;
      }
      return;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++differing;
    }
    if (f) std::fclose(f);
    ++written;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool music = argc == 4 && std::strcmp(argv[2], "--music-sources") == 0;
  if (argc < 2 || argc > 4 || (argc == 3 && std::strcmp(argv[2], "--check") != 0) || (argc == 4 && !music)) {
    std::fprintf(stderr, "usage: gen_sounds <repository root> [--check | --music-sources DIR]\n");
    return 2;
  }
  Output out;
  out.root = music ? argv[3] : argv[1];
  if (music) {
    for (const Track& t : Tracks()) {
      out.Put(std::string(t.name) + ".WAV", testsupport::MakeWav(kRate, 1, 16, Render(t.seconds, 1.0f, t.make())));
    }
    std::printf("gen_sounds: %d music sources written\n", out.written);
    return out.differing ? 1 : 0;
  }
  out.check = argc == 3;
  for (const Effect& e : Effects()) {
    out.Put(std::string("data/DATA/SOUNDS/") + e.name + ".WAV",
            testsupport::MakeWav(kRate, 1, e.bits, Render(e.seconds, e.gain, e.make())));
  }
  out.Put("data/DATA/SFX0.TXT", kBank0);
  out.Put("data/DATA/SFX1.TXT", kBank1);
  out.Put("data/DATA/MUSIC.TXT", kMusic);
  if (out.check) {
    if (out.differing) return 1;
    std::printf("gen_sounds: every sound is up to date\n");
    return 0;
  }
  std::printf("gen_sounds: %d files written\n", out.written);
  return out.differing ? 1 : 0;
}
