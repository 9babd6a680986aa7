// The Crossing in the program, offscreen, the computer on both sides, with the sound card of
// the dummy audio driver: the battle is heard. Its units' shots play the variations their
// squads list, hits play the target's hit sound, and the carrier's engine runs on the looping
// channels. The samples counted are named by no animation's sound event, so only the squads'
// lists can have played them.
#include "shell/InProcessProgram.h"

#include "battleview/sound/SFXCombat.h"
#include "game/Game.h"
#include "shell/SoundSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

class CombatSoundsWindowTest : public InProcessProgramTest {
 protected:
  void Play();
};

// Plays of bank 0's samples (DATA/SFX0.TXT).
uint32_t Starts(const CSoundSystem& sound, std::initializer_list<int32_t> samples) {
  uint32_t total = 0;
  for (int32_t sample : samples) total += sound.GetSampleStarts(0, sample);
  return total;
}

uint32_t LoopStarts(const CSoundSystem& sound) {
  uint32_t total = 0;
  for (int32_t channel = SFX_LOOP_FIRST; channel < SFX_LOOP_END; ++channel) total += sound.GetChannelStarts(channel);
  return total;
}

TEST_F(CombatSoundsWindowTest, AComputerBattleIsHeardFromItsShotsHitsAndEngines) {
  ASSERT_TRUE(InChild([this] { Play(); })) << "the program's run failed: its failures are above";
}

void CombatSoundsWindowTest::Play() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TProgramOptions options;
  options.battle.battle = "ASTERVALLEY/CROSSING";
  options.battle.aiSides = 3;
  options.battle.seeded = true;
  options.battle.seed = 7;
  options.unwatched = true;  // nobody looks: the frames run whole but are not put on the screen
  ASSERT_TRUE(StartProgram(SmallWindowDocuments("combat_sounds_docs"), &CreateGame, options));
  // Every frame a battle tick of its own: the battle gets on however slowly frames are drawn.
  GetGame()->UI().Frame().frameCapture = true;
  auto* sound = dynamic_cast<CSoundSystem*>(gSoundSystem);
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->IsEffectsAvailable()) << "the dummy audio driver gave no sound card";

  // Samples only the squads' lists name: the weapons' variations, and what a hit on men or on
  // armour sounds like (a hit on men plays one of 16 and 5 whichever is picked).
  auto shots = [&] { return Starts(*sound, {11, 12, 13, 14, 15}); };
  auto hits = [&] { return Starts(*sound, {5, 16, 17}); };
  int frames = 0;
  for (; frames < 20000 && !(shots() > 0 && hits() > 0 && LoopStarts(*sound) > 0); ++frames) ASSERT_TRUE(Frames(1));
  std::printf("heard after %d frames: %u shot variations, %u hits, %u engine plays\n", frames, shots(), hits(),
              LoopStarts(*sound));

  EXPECT_GT(shots(), 0u) << "no shot played a variation of its squad's list";
  EXPECT_GT(hits(), 0u) << "no hit was heard";
  // The Crossing's only vehicle is the carrier, whose engine is its only looping sound.
  EXPECT_GT(LoopStarts(*sound), 0u) << "no engine ran on the looping channels";
  EXPECT_EQ(Starts(*sound, {18}), 0u) << "the heavy engine is the heavy tank's, and the Crossing has none";
}

}  // namespace
