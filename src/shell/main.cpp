// The program. Until start-up and the main loop exist it checks what is built against the
// data folder and says what it found.
#include "kernel/KernelReport.h"
#include "platform/os/OsFolders.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string commandWord;
  for (int i = 1; i < argc; ++i) {
    if (!commandWord.empty()) commandWord += ' ';
    commandWord += argv[i];
  }
  std::string userFolder = OsDocumentsFolder() + "/My Games/" + OS_PRODUCT_FOLDER;
  std::printf("Salient\n");
  std::printf("  user folder: %s\n", userFolder.c_str());
  std::printf("  command line: %s\n", commandWord.empty() ? "(none)" : commandWord.c_str());
  std::printf("  built: kernel\n");
  std::printf("The game cannot be played yet: the battle, the screens and the window come later.\n");
  return 0;
}
