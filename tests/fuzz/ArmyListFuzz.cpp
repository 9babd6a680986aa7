// An ARMYLIST.TXT of a campaign in the player's folder (downloaded or made by hand) after the
// core list: a broken file or a name that is too long is refused or skipped with a warning,
// never a fatal report. The armies listed have names that fit and differ, and the choice of
// side 1's army never leaves the list.
#include "FuzzSupport.h"

#include "game/skirmish/SkirmishInfo.h"
#include "kernel/text/KernelText.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string folder = fuzzsupport::FreshDir("MYARMIES");
  fuzzsupport::WriteBytes(folder + "/ARMYLIST.TXT", data, size);
  CSkirmishInfo& info = ProgramSkirmishInfo();
  const std::int32_t count = info.LoadArmyList(folder.c_str(), true);
  if (count != info.GetArmyCount() || info.mCoreArmyCount != 0) fuzzsupport::Fault("the count is not the list's");
  for (std::int32_t i = 0; i < count; ++i) {
    const TArmyEntry& army = info.GetArmy(i);
    if (std::strlen(army.name) >= SKIRMISH_ARMY_NAME_SIZE || std::strlen(army.textTag) >= SKIRMISH_ARMY_TAG_SIZE)
      fuzzsupport::Fault("a name too long");
    if (army.side > 1) fuzzsupport::Fault("a side that is not 0 or 1");
    for (std::int32_t j = 0; j < i; ++j)
      if (KernelStricmp(info.GetArmy(j).name, army.name) == 0) fuzzsupport::Fault("an army listed twice");
  }
  for (std::int32_t i = 0; i < count; ++i) {
    info.mArmy[0] = i;
    for (std::int32_t direction : {-1, 1}) {
      const std::int32_t chosen = info.ValidateArmyOne((i + 1) % count, direction);
      if (chosen < 0 || chosen >= count) fuzzsupport::Fault("side 1's army left the list");
    }
  }
  info.mArmy[0] = -1;
  return 0;
}
