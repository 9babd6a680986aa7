// A player's achievement record as the user folder gives it: every key read stays within its
// limit, on one line, the record loaded holds what was read, and a save of the keys reads back
// as the same keys.
#include "FuzzSupport.h"

#include "data/UserFile.h"
#include "game/achievements/Achievements.h"

#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string> keys = CAchievements::ReadKeys(reinterpret_cast<const char*>(data), size);
  for (const std::string& key : keys) {
    if (key.empty() || key.size() >= ACHIEVEMENT_KEY_SIZE) fuzzsupport::Fault("a key out of its limit");
    if (key.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
      fuzzsupport::Fault("a key holds a line break or a NUL");
  }
  // The same bytes as the game loads them from the user folder.
  static const std::string file = [] {
    char path[KERNEL_MAX_PATH] = {};
    UserFilePath(CAchievements::FileName("FUZZ").c_str(), path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return std::string(path);
  }();
  fuzzsupport::WriteBytes(file, data, size);
  CAchievements record;
  if (!record.Load("FUZZ") || record.Keys() != keys) fuzzsupport::Fault("the record loaded is not the keys read");
  const std::string text = CAchievements::WriteKeys(keys);
  if (CAchievements::ReadKeys(text.data(), text.size()) != keys)
    fuzzsupport::Fault("a record written and read again lost or changed a key");
  return 0;
}
