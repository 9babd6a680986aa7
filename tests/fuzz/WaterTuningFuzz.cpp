// "WATER.TXT" as a campaign may bring it: up to five numbers over their defaults. Whatever it
// holds, the values kept are finite, and the ripple's phase stays in 0..1 at every tick.
#include "FuzzSupport.h"

#include "engine/ground/Water.h"

#include <string>

namespace {

bool Finite(float value) { return value == value && value - value == 0.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
  CMWaterTuning tuning;
  const std::uint32_t read = ReadWaterTuning(text.c_str(), tuning);
  if (read > 5) fuzzsupport::Fault("more than five numbers were read");
  for (float value : {tuning.tuning1, tuning.tuning2, tuning.speed, tuning.tuning4, tuning.textureScale}) {
    if (!Finite(value)) fuzzsupport::Fault("a value that is not finite was kept");
  }
  for (std::uint32_t tick : {0u, 1u, 99u, 1000u, 86400u * 30u, 0xFFFFFFFFu}) {
    const float phase = WaterPhase(static_cast<float>(tick) * tuning.speed);
    if (!(phase >= 0.0f && phase < 1.0f)) fuzzsupport::Fault("the phase left 0..1");
  }
  return 0;
}
