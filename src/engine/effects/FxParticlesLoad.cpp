// CFxParticles: reading FXF files. The chunk walk (names resolved, counts checked) is the one
// the battle reads the same files with; files may come with a campaign, so every count is
// bounded before it is stored, and definition errors stop the game with a message naming the
// file, as for every other effect data.
#include "engine/effects/FxParticles.h"

#include "data/ParserFile.h"
#include "engine/effects/FXDecal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The walk checks names against its own limit; with both sizes equal, a name it lets through fits
// the definitions' arrays, and CopyName cuts nothing.
static_assert(FX_NAME_SIZE == EFFECT_FILE_NAME_SIZE, "the walk bounds every name");

void CopyName(char (&out)[FX_NAME_SIZE], const char* name) {
  std::snprintf(out, sizeof out, "%s", name);
}

// The particle fields read from tags, in the order of the definition.
void ReadParticleTags(CParserChunk& chunk, TParticleDef& d) {
  // The order matters to a reader comparing this with the definition; each field has a tag of its
  // own, so nothing here depends on an earlier read.
  chunk.GetVector("VelBase", d.velBase);
  chunk.GetVector("VelRand", d.velRand);
  chunk.GetFloat("SizeBase", d.sizeBase);
  chunk.GetFloat("SizeRand", d.sizeRand);
  // One row per channel, one column per kind of value; the loops below go down a column, so
  // colourBase is filled from RBase, GBase, BBase and ABase.
  static const char* const kColour[4][4] = {{"RBase", "RRand", "RFadeBase", "RFadeRand"},
                                            {"GBase", "GRand", "GFadeBase", "GFadeRand"},
                                            {"BBase", "BRand", "BFadeBase", "BFadeRand"},
                                            {"ABase", "ARand", "AFadeBase", "AFadeRand"}};
  for (int c = 0; c < 4; ++c) chunk.GetValue(kColour[c][0], d.colourBase[c]);
  for (int c = 0; c < 4; ++c) chunk.GetValue(kColour[c][1], d.colourRand[c]);
  chunk.GetValue("TexBase", d.texBase);
  chunk.GetValue("TexRand", d.texRand);
  chunk.GetValue("TexWalk", d.texWalk);
  for (int c = 0; c < 4; ++c) chunk.GetValue(kColour[c][2], d.fadeBase[c]);
  for (int c = 0; c < 4; ++c) chunk.GetValue(kColour[c][3], d.fadeRand[c]);
  chunk.GetValue("LifeBase", d.lifeBase);
  chunk.GetValue("LifeRand", d.lifeRand);
  chunk.GetFloat("SizeDelta", d.sizeDelta);
  chunk.GetFloat("Gravity", d.gravity);
  chunk.GetFloat("Emission", d.emission);
  chunk.GetVector("EmissionArea", d.emissionArea);
  chunk.GetValue("Type", d.type);
  // Emission is the number of particles an update step adds: a page holds no more than its
  // capacity, so more would only overwrite; none (or not a number) emits nothing.
  if (!(d.emission > 0.0f)) d.emission = 0.0f;
  // The negated test above has already turned a NaN into 0, so this comparison sees an ordered
  // value; infinity comes down to the capacity as well.
  if (d.emission > static_cast<float>(FX_PARTICLE_CAPACITY)) d.emission = static_cast<float>(FX_PARTICLE_CAPACITY);
}

// Without the tag the name keeps what it held, so a page name from an earlier file stays in force.
// The upper-casing works on the copy, not on the parser's string.
void ReadPageName(CParserChunk& chunk, const char* tag, char (&name)[FX_TEXTURE_NAME_SIZE], const char* path) {
  const char* value = nullptr;
  if (!chunk.GetString(tag, value)) return;
  if (std::strlen(value) > FX_TEXTURE_NAME_SIZE - 1) {
    KernelFatalErrorF("Texture name for %s is too long (%s) in %s", tag, value, path);
  }
  std::snprintf(name, sizeof name, "%s", value);
  KernelStrUpr(name);
}

// The block holds the tags end to end, each with its terminator: from "AB" the next tag starts 3
// bytes on. Call it after the last read of a chunk, since a tag not yet asked for would be
// reported as unknown.
void ReportUnreadTags(const CParserChunk& chunk, const char* path) {
  std::unique_ptr<char[]> block;
  std::uint32_t count = 0;
  chunk.GetUnreadTags(block, count);
  const char* tag = block.get();
  for (std::uint32_t i = 0; i < count && tag; ++i) {
    KernelDebugPrint("Unknown Tag in %s:  %s", path, tag);
    tag += std::strlen(tag) + 1;
  }
}

}  // namespace

// Both counts are noted before parsing: the slot's effects start at the old effect count, and the
// file's particle numbers are counted from the old particle count.
void CFxParticles::LoadFXFile(const char* path, std::uint32_t slot) {
  if (slot >= MAX_FX_FILES) {
    KernelWarning("Ran out of slots for FX files...");
    return;
  }
  mSlotFirstEffect[slot] = mEffectCount;
  mFileFirstParticle = mParticleCount;
  ParseFile(path);
  // A page is made at the first load with the name known then; later loads keep it and only set
  // its cells per side again.
  for (std::uint32_t page = 0; page < 2; ++page) {
    if (!mPages[page]) {
      mPages[page] = std::make_unique<CFXDecal>(FX_PARTICLE_CAPACITY, mPageNames[page]);
      mPages[page]->mAlphaBlend = page == 1 ? 1 : 0;
    }
    mPages[page]->SetCellsPerSide(mPageCells[page]);
  }
}

void CFxParticles::ParseFile(const char* path) {
  CParserFile file(path, false);
  // A missing file is no error here: nothing is added to the tables, and LoadFXFile still goes on
  // to prepare the pages.
  if (!file.WasFound()) return;
  CParserChunk* top = file.GetDefaultChunk();
  ReadPageName(*top, "TEX0", mPageNames[0], path);
  ReadPageName(*top, "TEX1", mPageNames[1], path);
  // The 4 is only a starting value for the read; without the tag, mPageCells stays as it was. Zero
  // or less becomes 1, because a cast of -1 to unsigned would give 4294967295 cells.
  std::int32_t cells = 4;
  if (top->GetValue("TILES0", cells)) mPageCells[0] = cells > 0 ? static_cast<std::uint32_t>(cells) : 1;
  cells = 4;
  if (top->GetValue("TILES1", cells)) mPageCells[1] = cells > 0 ? static_cast<std::uint32_t>(cells) : 1;
  // The On... handlers get no path argument and take it from here for their messages. It is
  // cleared afterwards because the string belongs to the caller.
  mParsePath = path;
  Walk(file, path);
  mParsePath = nullptr;
}

// Searches from the newest definition back, so of two emitters with the same name, ignoring case,
// the later one is found. The loop tests before it decrements, so index 0 is still visited and an
// empty table gives -1.
std::int32_t CFxParticles::FindEmitter(const char* name) const {
  for (std::uint32_t i = mEmitterCount; i-- > 0;) {
    if (KernelStricmp(mEmitterDefs[i].name, name) == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void CFxParticles::OnEmitter(CParserChunk& chunk, const char* name, const std::vector<std::uint32_t>& particles) {
  if (mEmitterCount >= MAX_EMITTER_DEFS) {
    KernelFatalErrorF("Too many emitter definitions.  Max is %d in %s", static_cast<int>(MAX_EMITTER_DEFS),
                      mParsePath);
  }
  TEmitterDef& e = mEmitterDefs[mEmitterCount];
  e = TEmitterDef();
  CopyName(e.name, name);
  static_assert(MAX_PARTICLES_PER_EMITTER == EFFECT_FILE_PARTICLES_PER_EMITTER);
  // The walk numbers particles from the start of the file, while the table runs across files: with
  // 40 particles loaded before, particle 2 is stored as 42. The loop has no bound of its own and
  // relies on the assertion above.
  for (std::uint32_t particle : particles) e.particles[e.particleCount++] = mFileFirstParticle + particle;
  chunk.GetValue("START", e.start);
  // Set before END is read, so that START serves as its default.
  e.end = e.start;
  chunk.GetValue("END", e.end);
  ++mEmitterCount;
  ReportUnreadTags(chunk, mParsePath);
}

void CFxParticles::OnEffect(CParserChunk& chunk, const char* name, const TEffectFileEffect& effect) {
  if (mEffectCount >= MAX_EFFECTS_COUNT) {
    KernelFatalErrorF("Too many effects.  Max is %d in %s", static_cast<int>(MAX_EFFECTS_COUNT), mParsePath);
  }
  TFxEffectDef& e = mEffects[mEffectCount];
  e = TFxEffectDef();
  CopyName(e.name, name);
  e.loops = effect.loops;
  e.maxTime = effect.maxTime;
  static_assert(MAX_EMITTERS_IN_EFFECT == EFFECT_FILE_EMITTERS_PER_EFFECT);
  // Unlike the particle numbers of an emitter, these are used as they come, as indices into the
  // whole mEmitterDefs table.
  for (std::uint32_t emitter : effect.emitters) e.emitters[e.emitterCount++] = emitter;
  const char* path = mParsePath;
  for (std::uint32_t k = 0; k < e.emitterCount; ++k) {
    const char* emitterName = mEmitterDefs[e.emitters[k]].name;
    // Timings are numbered tags: for an emitter SMOKE, "SMOKE0>" is the first start and "SMOKE0<"
    // its end, then "SMOKE1>" and so on. The first missing start ends the list, while a start
    // without its end is fatal.
    for (std::uint32_t t = 0;; ++t) {
      char startTag[64];
      char endTag[64];
      std::snprintf(startTag, sizeof startTag, "%s%u>", emitterName, t);
      std::snprintf(endTag, sizeof endTag, "%s%u<", emitterName, t);
      // A tag longer than a data file's tags can be cannot be in the file.
      if (std::strlen(endTag) >= PARSER_FILE_MAX_NAME) break;
      float start = 0.0f;
      if (!chunk.GetFloat(startTag, start)) break;
      // Checked only once a start tag was found, so exactly MAX_EMITTER_TIMINGS timings are
      // accepted and one more stops the load before the array is written.
      if (t >= MAX_EMITTER_TIMINGS) {
        KernelFatalErrorF("Too many timings in %s (max is %d)", path, static_cast<int>(MAX_EMITTER_TIMINGS));
      }
      float end = 0.0f;
      if (!chunk.GetFloat(endTag, end)) KernelFatalErrorF("Missing end timing for %s in %s", emitterName, path);
      e.timings[k][t][0] = start;
      e.timings[k][t][1] = end;
      e.timingCount[k] = t + 1;
    }
  }
  ++mEffectCount;
  // Timings after a gap show up here: with SMOKE0 and SMOKE2 but no SMOKE1, the loop stops at 1
  // and the tags of SMOKE2 are never read.
  ReportUnreadTags(chunk, path);
}

void CFxParticles::OnParticle(CParserChunk& chunk, const char* name) {
  if (mParticleCount >= MAX_PARTICLE_DEFS) {
    KernelFatalErrorF("Too many particle definitions.  Max is %d", static_cast<int>(MAX_PARTICLE_DEFS));
  }
  TParticleDef& d = mParticleDefs[mParticleCount];
  d = TParticleDef();
  CopyName(d.name, name);
  ReadParticleTags(chunk, d);
  // Raised once per definition, so a particle's place in the table follows the order of these
  // calls, which the numbers stored by OnEmitter count on.
  ++mParticleCount;
  ReportUnreadTags(chunk, mParsePath);
}
