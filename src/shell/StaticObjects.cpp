/*
 * Brings the program's global objects to their starting state by walking one table of names and
 * build functions, so the table's row order is the build order.
 */
#include "shell/StaticObjects.h"

#include "data/Tweak.h"
#include "engine/device/DeviceParams.h"
#include "engine/scene/SceneGlobals.h"
#include "kernel/GamepadState.h"
#include "kernel/maths/KernelHeadingTable.h"
#include "shell/core/ProductConfig.h"

namespace {

struct TStaticObject {
  const char* name;
  void (*build)();
};

// In the fixed order; each entry leaves its object in its state after construction.
const TStaticObject kStaticObjects[] = {
    {"product configuration", [] { ProductConfig(); }},
    {"gamepad state", [] { gGamepadState = CGamepadState(); }},
    {"settings store", [] { gTweak = CTweak(); }},
    {"heading table", [] { (void)gHeadingTable[0]; }},
    {"device creation parameters", [] { gDeviceParams.Reset(); }},
    {"engine matrix", [] { gEngineWorldMatrix = CMMatrix(); }},
};

}  // namespace

const std::vector<const char*>& BuildStaticObjects() {
  // A static initialised by the lambda: the first call runs the builds, and later calls return the
  // same list without resetting gTweak or the other objects.
  static const std::vector<const char*> built = [] {
    std::vector<const char*> names;
    for (const TStaticObject& object : kStaticObjects) {
      object.build();
      names.push_back(object.name);
    }
    return names;
  }();
  return built;
}
