#pragma once
// The generated achievement script as a file beside the scenario map. The map keeps the
// checksum of the file as last written; a file whose bytes no longer have it was edited by
// hand and is left alone, unless the author agreed to overwrite it (the answer holds until
// the next battle is set up).
#include "world/map/BattleMap.h"

#include <cstdint>
#include <string>

class CBattleUI;

class CAchievementScript {
 public:
  CAchievementScript() = default;
  ~CAchievementScript();
  CAchievementScript(const CAchievementScript&) = delete;
  CAchievementScript& operator=(const CAchievementScript&) = delete;

  // Writes the goals' script beside the map at `mapPath`, given the checksum the map stores
  // (0: none written yet). The new checksum, or 0 when nothing was written: the file was
  // edited by hand (and overwriting it was not agreed), there are no goals and never was a
  // file, or the file cannot be written.
  std::uint32_t Write(const std::string& mapPath, const TAutoAchievementGoal* goals, std::uint32_t count,
                      std::uint32_t stored);
  // The keyed checksum of a file's bytes; 0 when it cannot be read.
  static std::uint32_t FileChecksum(const std::string& path);
  // Asks whether a hand-edited script of the map may be overwritten (as the achievement
  // editor opens); the answer decides every later write until the next set-up. Nothing is
  // asked when it was agreed already or the file is as last written.
  void ConfirmOverwrite(CBattleUI& ui, const std::string& mapPath, std::uint32_t stored);
  // A battle is set up: a hand-edited script is left alone again.
  void Reset() { mForce = false; }
  bool OverwriteAgreed() const { return mForce; }

 private:
  static void OnOverwriteAnswer(std::int32_t answer);
  bool mForce = false;
};
