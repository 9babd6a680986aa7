// UI files that come with campaigns, scenarios, plug-ins and downloaded content, loaded the way
// the game loads them: a broken file is refused with a message, never a stop, and a refused
// file leaves nothing behind; an accepted one can be shown.
#include "FuzzSupport.h"
#include "tools/support/NullUISeams.h"

#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <filesystem>
#include <string>

namespace {

// The input is the only file of its folder. Its name holds a character no untrusted file may
// use in a name, so the input cannot name itself as its screen's script.
const std::string& InputPath() {
  static const std::string path = [] {
    std::string dir = fuzzsupport::FreshDir("UIDATA") + "/DATA/UI";
    std::filesystem::create_directories(dir);
    return dir + "/FUZZ!.TXT";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  fuzzsupport::WriteBytes(path, data, size);

  CNullUISetup seams;
  CUIManager manager(seams.Context());
  SetUIManager(&manager);
  CUIScript loader(manager);
  if (!loader.LoadFile(path.c_str())) {
    if (manager.GetScreenCount() != 0) fuzzsupport::Fault("a refused UI file left a screen behind");
    if (loader.GetStartScreen() != UI_ID_NONE) fuzzsupport::Fault("a refused UI file left its start screen");
  } else if (TUIScreenRecord* record = manager.GetScreenRecord(0)) {
    manager.ActivateScreen(record->GetId(), true);
    manager.CloseScreen(UI_ID_ALL_SCREENS);
  }
  SetUIManager(nullptr);
  return 0;
}
