// Particle effects: FXF files and their errors, starting and stopping effects, emission and
// the timing of effects, and what a particle carries to its page.
#include "engine/EngineDrawFixture.h"

#include "engine/models/FrameIterator.h"
#include "engine/effects/FXDecal.h"
#include "engine/effects/FxParticles.h"
#include "support/Fatal.h"
#include "support/WorkingFolder.h"
#include "support/NumberedName.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Three particles, two emitters and three effects of every kind.
const char* const kEffects = R"(// test effects
TEX0 fire.dds
TEX1 smoke.dds
TILES0 8
TILES1 2

[SPARK]
VelBase 0, 2, 0
LifeBase 4
Emission 2.5
Colour 7

[SMOKE]
Type 1
LifeBase 300
SizeBase 1000
SizeDelta 300
Gravity -1
VelBase 100, -100, 0.5
RBase 400
ABase 64
AFadeBase -2
TexBase 3

[FLASH]
Emission 1

[$STREAM]
PARTICLE SPARK
PARTICLE SMOKE
START 1
END 2

[$POP]
PARTICLE FLASH

[%ONCE]
LOOPS false
MAXTIME 0
EMITTER POP

[%LOOP]
MAXTIME 1.0
EMITTER STREAM
EMITTER POP
POP0> 0
POP0< 0.25
POP1> 0.75
POP1< 0.8

[%ALL]
MAXTIME 5
EMITTER STREAM
EMITTER POP
)";

// Each test writes its own effects text and loads it through the real file reader. The finish
// callback is a plain function, so what it receives goes into a static list that outlives a test;
// a test that reads the list has to clear it first.
class Particles : public EngineDrawFixture {
 protected:
  // Every call writes over the same FX.FXF, so Path("FX.FXF") names the text loaded last. The
  // instances argument is how many effects can run at once.
  std::unique_ptr<CFxParticles> Load(const std::string& text, std::uint32_t instances = 4) {
    Write("FX.FXF", text);
    return std::make_unique<CFxParticles>(folder.c_str(), "FX.FXF", device.get(), instances);
  }
  static std::uint32_t Count(const CFxParticles& m, std::uint32_t page) { return m.GetPage(page)->GetCount(); }
  static void Finished(std::int32_t value) { sFinished.push_back(value); }
  static inline std::vector<std::int32_t> sFinished;
};

TEST_F(Particles, AFileDefinesPagesParticlesEmittersAndEffects) {
  auto fx = Load(kEffects);
  EXPECT_STREQ(fx->GetPageName(0), "FIRE.DDS");
  EXPECT_STREQ(fx->GetPageName(1), "SMOKE.DDS");
  EXPECT_EQ(fx->GetPage(0)->GetCellsPerSide(), 8u);
  EXPECT_EQ(fx->GetPage(1)->GetCellsPerSide(), 2u);
  EXPECT_EQ(fx->GetPage(1)->mAlphaBlend, 1);
  EXPECT_EQ(fx->GetPage(0)->mAlphaBlend, 0);
  ASSERT_EQ(fx->GetParticleDefCount(), 3u);
  const TParticleDef& spark = fx->GetParticleDef(0);
  EXPECT_STREQ(spark.name, "SPARK");
  EXPECT_EQ(spark.velBase[1], 2.0f);
  EXPECT_EQ(spark.emission, 2.5f);
  EXPECT_EQ(spark.colourBase[0], 255);  // defaults where the chunk says nothing
  EXPECT_EQ(spark.lifeRand, 0);
  EXPECT_EQ(spark.sizeDelta, 1.0f);
  ASSERT_EQ(fx->GetEmitterDefCount(), 2u);
  const TEmitterDef& stream = fx->GetEmitterDef(0);
  EXPECT_STREQ(stream.name, "STREAM");
  EXPECT_EQ(stream.particleCount, 2u);
  // An emitter keeps its particles as indices into the definitions, so the second PARTICLE line,
  // SMOKE, becomes 1.
  EXPECT_EQ(stream.particles[1], 1u);
  EXPECT_EQ(stream.start, 1);
  EXPECT_EQ(stream.end, 2);
  EXPECT_EQ(fx->GetEmitterDef(1).end, 0);  // END defaults to START
  ASSERT_EQ(fx->GetEffectCount(), 3u);
  EXPECT_FALSE(fx->GetEffectDef(0).loops);
  const TFxEffectDef& loop = fx->GetEffectDef(1);
  EXPECT_TRUE(loop.loops);
  EXPECT_EQ(loop.maxTime, 1.0f);
  EXPECT_EQ(loop.emitterCount, 2u);
  // Timing lines find their emitter by name: POP0> and POP0< open and close the first window of
  // POP, POP1> and POP1< the second. STREAM has no such lines and so no windows.
  EXPECT_EQ(loop.timingCount[0], 0u);
  ASSERT_EQ(loop.timingCount[1], 2u);
  // The indices are the emitter within the effect, the window, and then 0 for its start or 1 for
  // its end.
  EXPECT_EQ(loop.timings[1][1][0], 0.75f);
  EXPECT_EQ(loop.timings[1][1][1], 0.8f);
  // A tag no definition reads is logged with its file.
  EXPECT_THAT(lines, testing::Contains("Unknown Tag in " + Path("FX.FXF") + ":  COLOUR"));
}

// The whole message is compared, so a change of wording has to be made here too. The limits are
// tried one past the maximum: a name of 32 characters where 31 fit, five particles where four fit,
// nine emitters where eight fit. The same particle or emitter may be listed repeatedly, so those
// two cases fail on the count and not on a duplicate.
TEST_F(Particles, DefinitionErrorsStopTheGameNamingTheFile) {
  const std::string file = Path("FX.FXF");
  const std::string longName(32, 'N');
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"TEX0 " + std::string(64, 'T') + "\n[A]\n",
       "Texture name for TEX0 is too long (" + std::string(64, 'T') + ") in " + file},
      {"TEX1 " + std::string(64, 'T') + "\n[A]\n",
       "Texture name for TEX1 is too long (" + std::string(64, 'T') + ") in " + file},
      {"TILES0 4\n", "Failed to find any effects chunk in " + file},
      {"[" + longName + "]\n", "Name " + longName + " too long in file " + file + " (max is 31)"},
      {"[$E]\nPARTICLE NONE\n", "Failed to find the particle NONE defined in emitter E"},
      {"[P]\n[$E]\nPARTICLE P\nPARTICLE P\nPARTICLE P\nPARTICLE P\nPARTICLE P\n",
       "Too many particles in emitter E in " + file + " (max is 4)"},
      {"[%X]\nEMITTER GHOST\n", "Failed to find emitter GHOST in the effect X"},
      {"[P]\n[$E]\nPARTICLE P\n[%X]\nEMITTER E\nE0> 1\n", "Missing end timing for E in " + file},
      {"[P]\n[P]\n", "Particle def (P) already defined"},
      {"[P]\n[$E]\nPARTICLE P\n[%X]\n" + std::string("EMITTER E\n") + "EMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\n"
       "EMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\n",
       "Too many emitters in effect X in " + file + " (max is 8)"},
  };
  for (const Case& c : cases) {
    // The cases share one line of checks, so a failure prints the effects text that caused it.
    SCOPED_TRACE(c.text);
    EXPECT_FATAL(Load(c.text), c.message);
  }
  std::string timings = "[P]\n[$E]\nPARTICLE P\n[%X]\nEMITTER E\n";
  // 33 windows are one too many. Each has both its start and its end, otherwise the missing end
  // timing could be reported instead.
  for (int t = 0; t < 33; ++t) timings += NumberedName("E", t) + "> 0\n" + NumberedName("E", t) + "< 1\n";
  EXPECT_FATAL(Load(timings), "Too many timings in " + file + " (max is 32)");
  std::string particles;
  // The names have to differ, because a repeated particle name is an error of its own and would
  // stop the load at the second chunk.
  for (int p = 0; p < 257; ++p) particles += "[P" + std::to_string(p) + "]\n";
  EXPECT_FATAL(Load(particles), "Too many particle definitions.  Max is 256");
  std::string effects = "[P]\n[$E]\nPARTICLE P\n";
  for (int e = 0; e < 129; ++e) effects += "[%X" + std::to_string(e) + "]\n";
  EXPECT_FATAL(Load(effects), "Too many effects.  Max is 128 in " + file);
  std::string emitters = "[P]\n";
  for (int e = 0; e < 129; ++e) emitters += "[$E" + std::to_string(e) + "]\n";
  EXPECT_FATAL(Load(emitters), "Too many emitter definitions.  Max is 128 in " + file);
}

TEST_F(Particles, Emission2Point5Gives5ParticlesEveryTwoUpdates) {
  auto fx = Load("[SPARK]\nEmission 2.5\nLifeBase 100\n[$E]\nPARTICLE SPARK\n[%X]\nEMITTER E\n");
  ASSERT_EQ(fx->StartEffect(0, 0, 0), 0);
  fx->Update(0.1f);
  EXPECT_EQ(Count(*fx, 0), 2u);
  fx->Update(0.1f);
  EXPECT_EQ(Count(*fx, 0), 5u);
  fx->Update(0.1f);
  fx->Update(0.1f);
  EXPECT_EQ(Count(*fx, 0), 10u);
  EXPECT_EQ(Count(*fx, 1), 0u);
}

// The end of an effect and the end of its particles are separate: the instance is given back in
// the same update that emits, while the FLASH stays on its page. The callback gets the caller's
// value 77, not the instance number, and gets it once.
TEST_F(Particles, ANonLoopingEffectWithMaxTime0EndsInItsFirstUpdateAfterEmittingOnce) {
  auto fx = Load(kEffects);
  fx->SetFinishCallback(&Finished);
  sFinished.clear();
  const std::int32_t instance = fx->StartEffect(0, 0, 77);
  ASSERT_EQ(instance, 0);
  EXPECT_FALSE(fx->IsEffectLooping(instance));
  fx->Update(0.016f);
  EXPECT_EQ(Count(*fx, 0), 1u);
  EXPECT_THAT(sFinished, testing::ElementsAre(77));
  // An effect of -1 marks an instance as free.
  EXPECT_EQ(fx->GetInstance(0).effect, -1);
  fx->Update(0.016f);
  EXPECT_EQ(Count(*fx, 0), 1u);  // its particle lives on
  EXPECT_THAT(sFinished, testing::ElementsAre(77));
}

// Time comes down only when it has gone past MAXTIME, and then by MAXTIME rather than to zero. So
// 1.0 is still used as it is, 1.25 becomes 0.25, and from then on the times repeat as 0.25, 0.5,
// 0.75, 1.0 without meeting 0 again. The end of a window belongs to it, since POP still emits at
// 0.25. Quarters are exact in a float, which lets the last check compare for equality.
TEST_F(Particles, ALoopingEffectTakesMaxTimeOffSoItsTimingsComeRoundAgain) {
  auto fx = Load(kEffects);
  const std::int32_t instance = fx->StartEffect(1, 0, 0);  // LOOP: POP from 0 to 0.25 and 0.75 to 0.8
  ASSERT_GE(instance, 0);
  EXPECT_TRUE(fx->IsEffectLooping(instance));
  const CFXDecal& page0 = *fx->GetPage(0);
  std::vector<int> flashes;  // FLASH particles (from POP, life 30) emitted by each update
  // Emission is decided at the times 0, 0.25, 0.5, 0.75, 1, then 1.25 - 1 = 0.25, 0.5 ...
  for (int step = 0; step < 10; ++step) {
    fx->Update(0.25f);
    int added = 0;
    // A new FLASH has lost one of its 30 updates by the time it is counted, so 29 picks out those
    // of this update alone. The SPARK particles on the same page start at 4 and cannot be mistaken
    // for them.
    for (std::uint32_t i = 0; i < page0.GetCount(); ++i) added += page0.GetEntries()[i].life == 29 ? 1 : 0;
    flashes.push_back(added);
  }
  EXPECT_THAT(flashes, testing::ElementsAre(1, 1, 0, 1, 0, 1, 0, 1, 0, 1));
  EXPECT_EQ(fx->GetInstance(instance).time, 0.5f);
}

TEST_F(Particles, AnEffectWithoutTimingsEmitsFromEveryEmitterAsLongAsItRuns) {
  auto fx = Load(kEffects);
  ASSERT_GE(fx->StartEffect(2, 0, 0), 0);  // ALL: STREAM (SPARK 2.5, SMOKE 1) and POP (FLASH 1)
  // Four steps of one second stay inside the MAXTIME of 5, so the effect neither wraps nor ends.
  // SPARK then gives 4 x 2.5 = 10, FLASH and SMOKE 4 each.
  for (int i = 0; i < 4; ++i) fx->Update(1.0f);
  EXPECT_EQ(Count(*fx, 0), 10u + 4u);  // SPARK lives 4 updates: all still there; FLASH 4
  EXPECT_EQ(Count(*fx, 1), 4u);        // SMOKE goes to the second page
}

// Definitions from all files share one list, but names are looked up, and checked for duplicates,
// within the file being loaded. The second SPARK therefore becomes definition 3 beside the first
// one at 0, and MINE has to point at 3.
TEST_F(Particles, ParticleNamesInASecondFileResolveOnlyToThatFile) {
  auto fx = Load(kEffects);
  Write("MORE.FXF", "[SPARK]\nLifeBase 9\n[$MINE]\nPARTICLE SPARK\n[%SECOND]\nEMITTER MINE\n");
  fx->LoadFXFile(Path("MORE.FXF").c_str(), 2);
  ASSERT_EQ(fx->GetParticleDefCount(), 4u);  // SPARK again, no error
  EXPECT_EQ(fx->GetEmitterDef(2).particles[0], 3u);
  EXPECT_EQ(fx->GetSlotFirstEffect(2), 3u);
  // The effect number counts from the first effect of its slot: 0 in slot 2 is effect 3 of the
  // whole list.
  ASSERT_EQ(fx->StartEffect(0, 2, 0), 0);
  fx->Update(0.1f);
  EXPECT_EQ(fx->GetPage(0)->GetEntries()[0].life, 8);  // its own SPARK (LifeBase 9), one step on
  // SMOKE exists in the file loaded first, which must not help this one.
  Write("BAD.FXF", "[$THEIRS]\nPARTICLE SMOKE\n");
  EXPECT_FATAL(fx->LoadFXFile(Path("BAD.FXF").c_str(), 3), "Failed to find the particle SMOKE defined in emitter THEIRS");
}

// Particles hold scaled integers, and a value too large for its field has to stop at the limit, as
// wrapping would turn a fast particle round or make a big one tiny. Gravity shows it too: -512 is
// held at -128. The values are read after one update, so life and alpha have already moved one
// step from what was emitted.
TEST_F(Particles, AParticleCarriesItsFieldsClampedIntoTheirRanges) {
  auto fx = Load(kEffects);
  fx->StartEffect(2, 0, 0);
  fx->Update(0.1f);
  ASSERT_EQ(Count(*fx, 1), 1u);
  // As emitted, then one step of its page.
  const CFXDecalEntry& smoke = fx->GetPage(1)->GetEntries()[0];
  EXPECT_EQ(smoke.life, 254);            // LifeBase 300 held at 255
  EXPECT_EQ(smoke.velocity[0], 32767);   // 100 x 512
  EXPECT_EQ(smoke.velocity[1], -32768);  // -100 x 512, and gravity cannot take it further
  EXPECT_EQ(smoke.velocity[2], 256);
  EXPECT_EQ(smoke.size, 65535);          // 1000 x 128
  EXPECT_EQ(smoke.sizeFactor, 65535);    // 300 x 256
  EXPECT_EQ(smoke.gravity, -128);        // -1 x 512
  EXPECT_EQ(smoke.colour, 0x3EFFFFFFu);  // red 400 held at 255; alpha 64 faded by 2
  EXPECT_EQ(smoke.colourChange[3], -2);
  EXPECT_EQ(smoke.frame, 3 * 8);
  EXPECT_EQ(smoke.frameStep, 0);
}

TEST_F(Particles, EmittersFollowTheirSourcesPoints) {
  auto fx = Load(kEffects);
  CFXIterator source;
  // Both points of STREAM's range lie in the same place, so the expected position is 100 whichever
  // of them a particle starts from.
  source.BonePositions()[1] = CMVector3(100.0f, 0.0f, 0.0f);
  source.BonePositions()[2] = CMVector3(100.0f, 0.0f, 0.0f);
  const std::int32_t instance = fx->StartEffect(1, 0, 0);  // STREAM emits from points 1 to 2
  // The source has to be set before the update, because that is when particles are emitted and
  // take their positions.
  fx->SetSource(instance, &source);
  fx->Update(0.3f);
  ASSERT_GT(Count(*fx, 0), 0u);
  const CFXDecalEntry& spark = fx->GetPage(0)->GetEntries()[0];
  EXPECT_EQ(spark.position[0], 100.0f);
  // VelBase gives 2 upwards, and 2 x 512 = 1024.
  EXPECT_EQ(spark.velocity[1], 1024);  // the source's transforms are identity
}

TEST_F(Particles, StartingWhatCannotRunGivesMinusOneAndChangesNothing) {
  // With a single instance, the second start that is otherwise valid finds none free.
  auto fx = Load(kEffects, 1);
  EXPECT_EQ(fx->StartEffect(3, 0, 0), -1);   // slot 0 has three effects
  EXPECT_EQ(fx->StartEffect(-1, 0, 0), -1);
  EXPECT_EQ(fx->StartEffect(0, 64, 0), -1);
  EXPECT_EQ(fx->StartEffect(1, 0, 5), 0);
  EXPECT_EQ(fx->StartEffect(1, 0, 6), -1);  // no free instance
  // The refused start must leave the running effect's own value, 5, in place.
  EXPECT_EQ(fx->GetInstance(0).callerValue, 5);
  EXPECT_FALSE(fx->IsEffectLooping(7));
  // An instance number out of range is ignored when stopping, just as it counts as not looping
  // above.
  fx->StopEffect(9);
  fx->StopEffect(0);
  EXPECT_FALSE(fx->IsEffectLooping(0));
  EXPECT_EQ(fx->StartEffect(1, 0, 6), 0);
  fx->Update(0.1f);
  ASSERT_GT(Count(*fx, 0), 0u);
  // Clearing frees the running instance and empties the page as well.
  fx->ClearEmitters();
  EXPECT_EQ(fx->GetInstance(0).effect, -1);
  EXPECT_EQ(Count(*fx, 0), 0u);
  // The file itself is good and slots run from 0 to 63, so the slot alone is refused, with a
  // warning and not a fatal error.
  fx->LoadFXFile(Path("FX.FXF").c_str(), 64);
  EXPECT_TRUE(Warned("Ran out of slots for FX files..."));
  EXPECT_EQ(fx->GetEffectCount(), 3u);
}

TEST_F(Particles, TheGamesOwnEffectsLoad) {
  // The effects file is named relative to the working folder, so the change of folder has to come
  // before the load.
  testsupport::ScopedWorkingFolder data(testsupport::SourceDir() + "/data");
  // At most 128 effects can be defined, so 256 instances leave room to run every one of them at
  // once.
  CFxParticles fx(nullptr, "CORE/EXPLOSIONS.FXF", device.get(), 256);
  ASSERT_GT(fx.GetEffectCount(), 0u);
  for (std::uint32_t e = 0; e < fx.GetEffectCount(); ++e) {
    ASSERT_GE(fx.StartEffect(static_cast<std::int32_t>(e), 0, 0), 0) << fx.GetEffectDef(e).name;
  }
  for (int i = 0; i < 60; ++i) fx.Update(1.0f / 30.0f);
  EXPECT_GT(fx.GetPage(0)->GetCount() + fx.GetPage(1)->GetCount(), 0u);
}

}  // namespace
