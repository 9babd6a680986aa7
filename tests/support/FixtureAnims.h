#pragma once
// A small battle animation registry for tests and fuzz targets: models of a few frames (and
// effect files) written into <folder>/CORE/ANIM and read from there.
#include "battle/effects/BattleAnimRegistry.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include <initializer_list>
#include <string>

namespace testsupport {

struct TFixtureAnim {
  const char* file;               // "$FLASH.S3F"
  std::uint32_t frames;
  const char* effects = nullptr;  // the text of its FXF file, or none
};

// An effect file of one effect: one emitter of one particle, looping or lasting `maxTime`.
inline std::string FixtureEffectText(bool loops, float maxTime) {
  return std::string("[P]\n[$E]\nPARTICLE P\n[%ONE]\nEMITTER E\nLOOPS ") + (loops ? "true" : "false") +
         "\nMAXTIME " + std::to_string(maxTime) + "\n";
}

inline void LoadFixtureAnims(CBattleAnimRegistry& anims, const std::string& folder,
                             std::initializer_list<TFixtureAnim> models) {
  for (const TFixtureAnim& model : models) {
    const std::string path = folder + "/CORE/ANIM/" + model.file;
    WriteFileBytes(path, "VERSION 1\nFRAMES " + std::to_string(model.frames) + "\nMATS 0\n");
    if (model.effects) WriteFileBytes(path.substr(0, path.size() - 4) + ".FXF", model.effects);
  }
  ScopedWorkingFolder inside(folder);
  anims.Load(nullptr);
}

}  // namespace testsupport
