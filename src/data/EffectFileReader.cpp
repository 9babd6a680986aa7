/*
 * Walks a parsed effect file once, front to back, and hands each chunk to the derived reader, the
 * first character of its name choosing the callback. Particles are resolved here against
 * mParticles, so a particle has to stand in the file before an emitter that names it. Emitters are
 * looked up through the reader's own FindEmitter.
 */
#include "data/EffectFileReader.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMaxNameLength = EFFECT_FILE_NAME_SIZE - 1;

}  // namespace

void CEffectFileReader::Walk(CParserFile& file, const char* path) {
  // Particle numbers start again from 0 in each file, so names from an earlier walk must go.
  mParticles.clear();
  if (file.GetChunkCount() == 0) KernelFatalErrorF("Failed to find any effects chunk in %s", path);
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    CParserChunk& chunk = *file.GetChunk(static_cast<std::int32_t>(c));
    const char* name = chunk.GetName();
    // The length includes the leading '$' or '%', which leaves an emitter or effect 30 characters
    // of its own.
    if (std::strlen(name) > kMaxNameLength) {
      KernelFatalErrorF("Name %s too long in file %s (max is %d)", name, path, static_cast<int>(kMaxNameLength));
    }
    const char* value = nullptr;
    if (name[0] == '$') {
      std::vector<std::uint32_t> particles;
      while (chunk.GetString("PARTICLE", value)) {
        std::uint32_t found = 0;
        while (found < mParticles.size() && KernelStricmp(mParticles[found].c_str(), value) != 0) ++found;
        if (found == mParticles.size()) {
          KernelFatalErrorF("Failed to find the particle %s defined in emitter %s", value, name + 1);
        }
        // Tested before the push: a fourth particle is accepted, a fifth is fatal. Naming one
        // particle twice takes two places.
        if (particles.size() == EFFECT_FILE_PARTICLES_PER_EMITTER) {
          KernelFatalErrorF("Too many particles in emitter %s in %s (max is %d)", name + 1, path,
                            static_cast<int>(EFFECT_FILE_PARTICLES_PER_EMITTER));
        }
        particles.push_back(found);
      }
      OnEmitter(chunk, name + 1, particles);
    } else if (name[0] == '%') {
      TEffectFileEffect effect;
      chunk.GetBool("LOOPS", effect.loops);
      chunk.GetFloat("MAXTIME", effect.maxTime);
      while (chunk.GetString("EMITTER", value)) {
        const std::int32_t found = FindEmitter(value);
        if (found < 0) KernelFatalErrorF("Failed to find emitter %s in the effect %s", value, name + 1);
        if (effect.emitters.size() == EFFECT_FILE_EMITTERS_PER_EFFECT) {
          KernelFatalErrorF("Too many emitters in effect %s in %s (max is %d)", name + 1, path,
                            static_cast<int>(EFFECT_FILE_EMITTERS_PER_EFFECT));
        }
        effect.emitters.push_back(static_cast<std::uint32_t>(found));
      }
      OnEffect(chunk, name + 1, effect);
    } else {
      // Case is ignored here as in the emitter's lookup, so "Smoke" and "SMOKE" clash.
      for (const std::string& known : mParticles)
        if (KernelStricmp(known.c_str(), name) == 0) KernelFatalErrorF("Particle def (%s) already defined", name);
      // The position in this list is the number OnEmitter receives: after two earlier particles,
      // this one is 2.
      mParticles.emplace_back(name);
      OnParticle(chunk, name);
    }
  }
}
