// A region map's data file from a campaign in the user's folder: any bytes are read or refused
// with a warning, never a stop; a refused file leaves the defaults, and the map composes and
// takes a click whatever the file gave.
#include "FuzzSupport.h"

#include "platform/os/WinMessages.h"
#include "tools/support/NullUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIRegionMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CNullUISetup seams;
  CUIManager manager(seams.Context(1024, 768));
  SetUIManager(&manager);
  {
    CUIRegionMap map(manager.NextObjectId(), nullptr, KernelRect{0, 0, 256, 256});
    map.Load("MAP.TGA", false);  // every image is 64 x 64 over the null seams
    const bool read = map.ReadUserDataFile(reinterpret_cast<const char*>(data), size, "MAP.DAT");
    if (!read) {
      for (int32_t i = 0; i < UI_REGION_COUNT; ++i) {
        if (map.GetOwner(static_cast<uint8_t>(i)) != i) fuzzsupport::Fault("a refused file changed an owner");
        if (map.GetOwnerColour(static_cast<uint8_t>(i)) !=
            (i == 255 ? CUIRegionMap::DefaultOwnerColour(255) & 0xFFFFFFu : CUIRegionMap::DefaultOwnerColour(i))) {
          fuzzsupport::Fault("a refused file changed a colour");
        }
      }
    }
    map.BuildMask();
    map.UpdateTexture(size > 0 ? data[0] : -1);
    map.HandleMouse(WM_LBUTTONUP, 10, 10, 0, 0);
  }
  SetUIManager(nullptr);
  return 0;
}
