#pragma once
// CEffectFileReader: the walk over the chunks of a particle effect file (FXF) that every reader
// of those files shares, the engine's particle system and the battle's own record of its
// effects alike. The file's top chunk (its texture pages) is the caller's. Then, in file order,
// each chunk is a particle definition (a plain name), an emitter ("$" and its name: the
// particles it emits, by name) or an effect ("%" and its name: its emitters by name, whether it
// loops and how long it lasts). The walk resolves the names and checks the counts, so that
// every reader accepts and refuses the same files:
// - a particle is found among the particles of the same file, and its name is defined once;
// - an emitter is found by the reader (the newest of a name, in what the reader keeps);
// - a name is at most 31 characters, an emitter emits at most 4 particles, an effect holds at
//   most 8 emitters, and a file holds at least one chunk.
// Effect files are shipped data (the core's or a campaign's): a broken one is a fatal report.
#include <cstdint>
#include <string>
#include <vector>

class CParserChunk;
class CParserFile;

inline constexpr std::uint32_t EFFECT_FILE_NAME_SIZE = 32;  // names of at most 31 characters
inline constexpr std::uint32_t EFFECT_FILE_PARTICLES_PER_EMITTER = 4;
inline constexpr std::uint32_t EFFECT_FILE_EMITTERS_PER_EFFECT = 8;

// An effect chunk as the walk reads it.
struct TEffectFileEffect {
  std::vector<std::uint32_t> emitters;  // as the reader's FindEmitter gave them
  float maxTime = 0.0f;
  bool loops = true;
};

class CEffectFileReader {
 public:
  virtual ~CEffectFileReader() = default;

  // Every chunk of `file` in order (`path` names it in reports).
  void Walk(CParserFile& file, const char* path);

 protected:
  virtual void OnParticle(CParserChunk& chunk, const char* name) = 0;
  // `particles`: the emitted particles, numbered in the file's order from 0.
  virtual void OnEmitter(CParserChunk& chunk, const char* name, const std::vector<std::uint32_t>& particles) = 0;
  // The emitter an effect names: -1 when the reader has none of that name.
  virtual std::int32_t FindEmitter(const char* name) const = 0;
  virtual void OnEffect(CParserChunk& chunk, const char* name, const TEffectFileEffect& effect) = 0;

 private:
  std::vector<std::string> mParticles;  // of the file being walked
};
