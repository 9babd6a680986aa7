#pragma once
// CFxParticles: the battle's particle effects (explosions, smoke, dust...). Effects are
// defined in FXF files (text data files), loaded into up to 64 file slots, started by index
// within a slot and stopped by instance. The manager only emits: the particles live in two
// effect-decal batches, one per texture page, which move, fade and draw them.
//
// FXF file: top-level TEX0 and TEX1 (the pages, at most 63 characters), TILES0 and TILES1
// (cells per side of each page, default 4). Then chunks, in file order:
//   [$NAME]  an emitter: PARTICLE lines (up to 4 names of particles of this file), START, END
//   [%NAME]  an effect: EMITTER lines (up to 8), LOOPS, MAXTIME, and for each emitter its
//            timings in seconds "<emitter>0>" start and "<emitter>0<" end, then 1, 2 ...
//   [NAME]   a particle: see TParticleDef for its tags
// Definition errors are fatal with a message naming the file; an unknown tag is logged.
//
// The manager's random numbers come from a generator of its own (the game's step on its own
// seed): particles are for looks only and never touch the battle's synchronised generator.

#include "data/EffectFileReader.h"
#include "engine/maths/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFXDecal;
class CMDevice;
class CMIterator;
class CMMatrix;
class CMTransform;
class CParserChunk;

inline constexpr std::uint32_t MAX_PARTICLE_DEFS = 256;
inline constexpr std::uint32_t MAX_EMITTER_DEFS = 128;
inline constexpr std::uint32_t MAX_EFFECTS_COUNT = 128;
inline constexpr std::uint32_t MAX_EMITTERS_IN_EFFECT = 8;
inline constexpr std::uint32_t MAX_PARTICLES_PER_EMITTER = 4;
inline constexpr std::uint32_t MAX_EMITTER_TIMINGS = 32;
inline constexpr std::uint32_t MAX_FX_FILES = 64;
inline constexpr std::uint32_t FX_NAME_SIZE = 32;          // names of at most 31 characters
inline constexpr std::uint32_t FX_TEXTURE_NAME_SIZE = 64;  // page names of at most 63
inline constexpr std::uint32_t FX_PARTICLE_CAPACITY = 8192;  // sprites a page holds

// One particle chunk. Each random part is drawn fresh for every particle: a float r in 0..1,
// an integer n in 0..32767.
struct TParticleDef {
  char name[FX_NAME_SIZE] = {};
  float velBase[3] = {1.0f, 1.0f, 1.0f};  // velocity (r - 0.5) x VelRand + VelBase per axis
  float velRand[3] = {0.0f, 0.0f, 0.0f};
  float sizeBase = 1.0f;                  // size r x SizeRand + SizeBase
  float sizeRand = 0.0f;
  std::int32_t colourBase[4] = {255, 255, 255, 0};  // RBase GBase BBase ABase; channel base + n mod (rand + 1)
  std::int32_t colourRand[4] = {0, 0, 0, 0};        // RRand GRand BRand ARand
  std::int32_t texBase = 0;  // tile TexBase + n mod (TexRand + 1)
  std::int32_t texRand = 0;
  std::int32_t texWalk = 0;  // kept; emission does not use it
  std::int32_t fadeBase[4] = {0, 0, 0, 0};  // RFadeBase ... AFadeBase: change per update
  std::int32_t fadeRand[4] = {0, 0, 0, 0};
  std::int32_t lifeBase = 30;  // updates: LifeBase + n mod (LifeRand + 1), at most 255
  std::int32_t lifeRand = 0;
  float sizeDelta = 1.0f;  // size factor per update
  float gravity = 0.0f;    // added to velocity y per update
  float emission = 1.0f;   // particles per update step
  float emissionArea[3] = {0.0f, 0.0f, 0.0f};  // a box centred on the emission point
  std::int32_t type = 0;   // PARTICLE_TYPE_* bits
};

inline constexpr std::int32_t PARTICLE_TYPE_PAGE1 = 1;         // drawn on TEX1 instead of TEX0
inline constexpr std::int32_t PARTICLE_TYPE_NO_TRANSFORM = 2;  // ignores the source's transform

struct TEmitterDef {
  char name[FX_NAME_SIZE] = {};
  std::int32_t start = 0;  // emission points of the source attached to an instance
  std::int32_t end = 0;
  std::uint32_t particleCount = 0;
  std::uint32_t particles[MAX_PARTICLES_PER_EMITTER] = {};
};

struct TFxEffectDef {
  char name[FX_NAME_SIZE] = {};
  std::uint32_t emitterCount = 0;
  std::uint32_t emitters[MAX_EMITTERS_IN_EFFECT] = {};
  std::uint32_t timingCount[MAX_EMITTERS_IN_EFFECT] = {};
  float timings[MAX_EMITTERS_IN_EFFECT][MAX_EMITTER_TIMINGS][2] = {};  // start, end in seconds
  float maxTime = 0.0f;
  bool loops = true;
};

struct TFxEffectInstance {
  std::int32_t effect = -1;  // -1: free
  float time = 0.0f;
  std::uint32_t emitterCount = 0;
  std::uint32_t particleCount[MAX_EMITTERS_IN_EFFECT] = {};
  std::uint32_t particles[MAX_EMITTERS_IN_EFFECT][MAX_PARTICLES_PER_EMITTER] = {};
  float accumulators[MAX_EMITTERS_IN_EFFECT][MAX_PARTICLES_PER_EMITTER] = {};
  CMIterator* source = nullptr;  // emission points, owned elsewhere
  std::int32_t callerValue = 0;
  bool muted = false;  // emits nothing while set; its time runs on
};

// Called with the caller value of an instance whose non-looping effect has ended.
using CParticleFinishCallback = void (*)(std::int32_t callerValue);

class CFxParticles : private CEffectFileReader {
 public:
  // Loads "folder/file" (the file alone without a folder) into slot 0 and makes
  // `instanceCount` free instances.
  CFxParticles(const char* folder, const char* file, CMDevice* device, std::uint32_t instanceCount);
  ~CFxParticles();
  CFxParticles(const CFxParticles&) = delete;
  CFxParticles& operator=(const CFxParticles&) = delete;

  // Adds a file's definitions as slot `slot`; a slot of 64 or more warns "Ran out of slots
  // for FX files..." and loads nothing. A missing file adds nothing.
  void LoadFXFile(const char* path, std::uint32_t slot);
  // The instance running effect `index` of the slot, or -1 (no such effect, no free instance).
  std::int32_t StartEffect(std::int32_t index, std::uint32_t slot, std::int32_t callerValue);
  // Frees the instance; the particles it emitted live on.
  void StopEffect(std::int32_t instance);
  // Frees every instance and empties both batches.
  void ClearEmitters();
  bool IsEffectLooping(std::int32_t instance) const;
  // Gives a running instance its emission points (null for none).
  void SetSource(std::int32_t instance, CMIterator* source);
  // Holds a running instance's emission back (what it follows is out of the viewer's sight)
  // or lets it go on; its time runs either way, so its timings stay where they would be.
  void SetMuted(std::int32_t instance, bool muted);
  void Update(float seconds);
  void Render(CMDevice* device, const CMMatrix& view);

  void SetFinishCallback(CParticleFinishCallback callback) { mFinish = callback; }

  // ----- What tests and the battle display read -----
  std::uint32_t GetParticleDefCount() const { return mParticleCount; }
  std::uint32_t GetEmitterDefCount() const { return mEmitterCount; }
  std::uint32_t GetEffectCount() const { return mEffectCount; }
  const TParticleDef& GetParticleDef(std::uint32_t index) const { return mParticleDefs[index]; }
  const TEmitterDef& GetEmitterDef(std::uint32_t index) const { return mEmitterDefs[index]; }
  const TFxEffectDef& GetEffectDef(std::uint32_t index) const { return mEffects[index]; }
  std::uint32_t GetSlotFirstEffect(std::uint32_t slot) const { return mSlotFirstEffect[slot]; }
  std::uint32_t GetInstanceCount() const { return mInstanceCount; }
  const TFxEffectInstance& GetInstance(std::uint32_t index) const { return mInstances[index]; }
  const char* GetPageName(std::uint32_t page) const { return mPageNames[page]; }
  // The batch of page 0 (TEX0) or 1 (TEX1); null before the first file.
  CFXDecal* GetPage(std::uint32_t page) const { return mPages[page].get(); }

 private:
  void ParseFile(const char* path);
  void OnParticle(CParserChunk& chunk, const char* name) override;
  void OnEmitter(CParserChunk& chunk, const char* name, const std::vector<std::uint32_t>& particles) override;
  // Among every file's emitters: the newest of a name, so a later file's shadow an earlier one's.
  std::int32_t FindEmitter(const char* name) const override;
  void OnEffect(CParserChunk& chunk, const char* name, const TEffectFileEffect& effect) override;
  void EmitParticle(const TParticleDef& def, const CMVector3& start, const CMVector3& end,
                    const CMTransform* transform);
  float RandomFloat();
  std::int32_t RandomInt();

  char mPageNames[2][FX_TEXTURE_NAME_SIZE] = {"FXTEXTUREPAGE.DDS", "ALPHATEXTUREPAGE.DDS"};
  std::uint32_t mPageCells[2] = {4, 4};
  std::unique_ptr<TParticleDef[]> mParticleDefs;
  std::unique_ptr<TEmitterDef[]> mEmitterDefs;
  std::unique_ptr<TFxEffectDef[]> mEffects;
  std::uint32_t mParticleCount = 0;
  std::uint32_t mEmitterCount = 0;
  std::uint32_t mEffectCount = 0;
  std::uint32_t mSlotFirstEffect[MAX_FX_FILES] = {};
  std::uint32_t mFileFirstParticle = 0;  // the file being read numbers its particles from here
  const char* mParsePath = nullptr;      // the file being read, for reports
  std::unique_ptr<TFxEffectInstance[]> mInstances;
  std::uint32_t mInstanceCount = 0;
  std::unique_ptr<CFXDecal> mPages[2];
  CParticleFinishCallback mFinish = nullptr;
  std::uint32_t mSeed;
  CMDevice* mDevice;
};
