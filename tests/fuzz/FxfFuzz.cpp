// FXF effect files as campaigns bring them, loaded into a particle manager as the battle does
// (a first file and a further slot). A broken definition stops the game with its message, so
// here a fatal report ends the input as a refusal; whatever is accepted must hold only names
// and indexes inside their tables, and its effects must run.
#include "FuzzSupport.h"

#include "engine/textures/TextureCache.h"
#include "engine/effects/FXDecal.h"
#include "engine/effects/FxParticles.h"
#include "kernel/diagnostics/KernelReport.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void RefusingFatalHook(const char* message, const char*, int) { throw Refused(message); }

void Check(const CFxParticles& fx) {
  if (fx.GetParticleDefCount() > MAX_PARTICLE_DEFS || fx.GetEmitterDefCount() > MAX_EMITTER_DEFS ||
      fx.GetEffectCount() > MAX_EFFECTS_COUNT) {
    fuzzsupport::Fault("a table holds more than its limit");
  }
  for (std::uint32_t p = 0; p < fx.GetParticleDefCount(); ++p) {
    if (std::strlen(fx.GetParticleDef(p).name) >= FX_NAME_SIZE) fuzzsupport::Fault("a particle name is too long");
  }
  for (std::uint32_t e = 0; e < fx.GetEmitterDefCount(); ++e) {
    const TEmitterDef& emitter = fx.GetEmitterDef(e);
    if (emitter.particleCount > MAX_PARTICLES_PER_EMITTER) fuzzsupport::Fault("an emitter has too many particles");
    for (std::uint32_t p = 0; p < emitter.particleCount; ++p) {
      if (emitter.particles[p] >= fx.GetParticleDefCount()) fuzzsupport::Fault("an emitter names no particle");
    }
  }
  for (std::uint32_t e = 0; e < fx.GetEffectCount(); ++e) {
    const TFxEffectDef& effect = fx.GetEffectDef(e);
    if (effect.emitterCount > MAX_EMITTERS_IN_EFFECT) fuzzsupport::Fault("an effect has too many emitters");
    for (std::uint32_t k = 0; k < effect.emitterCount; ++k) {
      if (effect.emitters[k] >= fx.GetEmitterDefCount()) fuzzsupport::Fault("an effect names no emitter");
      if (effect.timingCount[k] > MAX_EMITTER_TIMINGS) fuzzsupport::Fault("an emitter has too many timings");
    }
  }
  if (std::strlen(fx.GetPageName(0)) >= FX_TEXTURE_NAME_SIZE) fuzzsupport::Fault("a page name is too long");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    KernelSetFatalHook(&RefusingFatalHook);
    TexCacheInit();
    return fuzzsupport::FreshDir("FX") + "/EXPLOSIONS.FXF";
  }();
  fuzzsupport::WriteBytes(path, data, size);
  try {
    CFxParticles fx(nullptr, path.c_str(), nullptr, 2);
    fx.LoadFXFile(path.c_str(), 1);
    Check(fx);
    for (std::int32_t e = 0; e < 4; ++e) {
      fx.StartEffect(e, 0, e);
      fx.StartEffect(e, 1, e);
    }
    for (int step = 0; step < 3; ++step) fx.Update(0.25f);
    for (std::uint32_t page = 0; page < 2; ++page) {
      if (fx.GetPage(page)->GetCount() > FX_PARTICLE_CAPACITY) fuzzsupport::Fault("a page holds more than it can");
    }
  } catch (const Refused&) {
    // A definition error: the game stops with its message.
  }
  TexCacheFlush(-1);
  return 0;
}
