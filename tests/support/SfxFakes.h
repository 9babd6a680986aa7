/*
 * Replaces sound output and the battlefield with plain public data that a test fills in beforehand
 * and reads back afterwards. Sample requests land in a table of 16 channels, while direct sounds
 * and stops go to a text log in call order. No time passes here: a channel stays busy until
 * StopChannel or the test clears its flag. Unit queries look up a map by id, and their picks are
 * fixed rather than random, so results repeat.
 */
#pragma once
// Stand-ins for what the combat sounds stand on: channels that record what they are asked
// (and play until told a sound has ended), and a small battle of flat ground and units.
#include "battleview/sound/SfxChannels.h"
#include "battleview/sound/SfxWorld.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class RecordingSfxChannels : public ISfxChannels {
 public:
  struct TChannel {
    bool playing = false;
    int32_t sample = -1;
    int32_t bank = -1;
    int32_t volume = -1;
    int32_t pan = 0;
  };

  int32_t PlaySample(int32_t sample, int32_t volume, int32_t pan, int32_t first, int32_t end, int32_t bank) override {
    // Counted before the checks, so refused requests add to plays too.
    ++plays;
    if (sample < 0 || sample >= sampleCount || first < 0 || first >= 16) return -1;
    int32_t c = first;
    // An end of 255 skips the search and takes channel first even if it is playing, replacing its
    // record. Otherwise end is exclusive: with first 2 and end 4, a busy channel 2 gives 3, and
    // both busy gives -1.
    if (end != 255) {
      while (c < end && c < 16 && channels[c].playing) ++c;
      if (c >= end || c >= 16) return -1;
    }
    channels[c] = {true, sample, bank, volume, pan};
    return c;
  }
  int32_t PlaySound(int32_t sample, int32_t bank) override {
    log.push_back("sound " + std::to_string(sample) + " " + std::to_string(bank));
    return 0;
  }
  bool IsChannelPlaying(int32_t channel) override { return channels[channel].playing; }
  void StopChannel(int32_t channel) override {
    log.push_back("stop " + std::to_string(channel));
    // Sample, bank, volume and pan stay, so a test can still read what was stopped.
    channels[channel].playing = false;
  }
  void SetChannelVolumePan(int32_t channel, int32_t volume, int32_t pan) override {
    if (channel < 0 || channel >= 16) return;
    channels[channel].volume = volume;
    channels[channel].pan = pan;
  }
  int32_t GetSampleCount(int32_t) override { return sampleCount; }

  TChannel channels[16];
  int32_t sampleCount = 100;
  int plays = 0;
  std::vector<std::string> log;
};

class FakeSfxWorld : public ISfxWorld {
 public:
  struct TUnit {
    int32_t x = 0, y = 0;
    std::vector<int32_t> loops;        // PickLoop takes the first
    std::vector<int32_t> sfx[8];       // RandomSfx takes the first of a type
  };

  int32_t MapWidth() const override { return width; }
  int32_t MapHeight() const override { return height; }
  float GroundHeight(float, float) const override { return ground; }
  uint32_t UnitCount() const override { return static_cast<uint32_t>(units.size()); }
  int32_t UnitIdAt(uint32_t index) const override {
    auto it = units.begin();
    // Index must be below UnitCount(); units 7 and 3 come out as 3, then 7.
    std::advance(it, index);
    return it->first;
  }
  bool UnitTile(int32_t unit, int32_t& x, int32_t& y) const override {
    auto it = units.find(unit);
    if (it == units.end()) return false;
    x = it->second.x;
    y = it->second.y;
    return true;
  }
  bool UnitLoopHas(int32_t unit, int32_t sample) const override {
    auto it = units.find(unit);
    if (it == units.end()) return false;
    for (int32_t s : it->second.loops)
      if (s == sample) return true;
    return false;
  }
  int32_t UnitPickLoop(int32_t unit) override {
    auto it = units.find(unit);
    return it == units.end() || it->second.loops.empty() ? -1 : it->second.loops[0];
  }
  int32_t UnitRandomSfx(int32_t unit, uint32_t type) override {
    auto it = units.find(unit);
    // An unknown unit gives -1 before type is used; for a known one, type must be below 8.
    return it == units.end() || it->second.sfx[type].empty() ? -1 : it->second.sfx[type][0];
  }

  int32_t width = 64, height = 64;
  float ground = 0.0f;
  std::map<int32_t, TUnit> units;  // by id, in id order
};

}  // namespace testsupport
