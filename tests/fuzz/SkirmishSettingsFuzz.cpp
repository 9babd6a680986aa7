// A skirmish challenge's settings as another player's game sends them: the text up to its first
// line feed is read into the set-up. A text that is no set-up leaves the defaults with map type
// -1; one that is leaves every value within its range and the campaign the core data or one
// plain folder name.
#include "FuzzSupport.h"

#include "data/Tweak.h"
#include "game/skirmish/SkirmishInfo.h"

#include <cstring>
#include <string>

namespace {

bool Within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The skirmish settings as the game installs them.
  static const bool tweaked = [] {
    gTweak.Set(TWEAK_SKIRMISH_MIN_YEAR, 41);
    gTweak.Set(TWEAK_SKIRMISH_MAX_YEAR, 45);
    gTweak.Set(TWEAK_SKIRMISH_DEFAULT_YEAR, 44);
    gTweak.Set(TWEAK_SKIRMISH_DEFAULT_TURNS, 16);
    ProgramSkirmishInfo().LoadArmyList(nullptr, false);
    return true;
  }();
  (void)tweaked;
  CSkirmishInfo& info = ProgramSkirmishInfo();
  if (!info.ReadSettingsText(reinterpret_cast<const char*>(data), size)) {
    if (info.mMapType != -1 || info.mFortification != 50) fuzzsupport::Fault("a refused text changed the set-up");
    return 0;
  }
  if (!Within(info.mMapType, 0, 255) || !Within(info.mScenarioType, 0, 255)) fuzzsupport::Fault("a type out of range");
  if (!Within(info.mWidth, SKIRMISH_MIN_MAP_SIZE, SKIRMISH_MAX_MAP_SIZE) ||
      !Within(info.mHeight, SKIRMISH_MIN_MAP_SIZE, SKIRMISH_MAX_MAP_SIZE))
    fuzzsupport::Fault("a map size out of range");
  if (!CSkirmishInfo::IsSizePreset(info.mMapSizePreset) || !CSkirmishInfo::IsSizePreset(info.mForceSizePreset)) fuzzsupport::Fault("a preset out of range");
  if (!Within(info.mFortification, 0, 100) || !Within(info.mOpenness, 0, 100) || !Within(info.mDamage, 0, 100))
    fuzzsupport::Fault("a terrain value out of range");
  if (info.mForceSelection > 2 || info.mReinforcements > 1 || info.mSwapSides > 1) fuzzsupport::Fault("a flag out of range");
  if (!Within(info.mTurnLimit, 4, 32766)) fuzzsupport::Fault("a turn limit out of range");
  const std::int32_t year = info.mDate >= 0 ? info.mDate / 12 : -1;
  if (!Within(year, info.mFirstYear, info.mLastYear)) fuzzsupport::Fault("a year out of range");
  for (int s = 0; s < 2; ++s) {
    if (!Within(info.mPoints[s], -1, 1000000)) fuzzsupport::Fault("points out of range");
    if (info.mArmy[s] < -1) fuzzsupport::Fault("an army index below -1");
  }
  if (std::strlen(info.mStyleName) >= sizeof info.mStyleName) fuzzsupport::Fault("a style name too long");
  const std::string campaign = info.mCampaignEntry;
  if (campaign != SKIRMISH_CORE_CAMPAIGN) {
    if (campaign.empty() || campaign == "." || campaign == ".." ||
        campaign.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_. -") != std::string::npos)
      fuzzsupport::Fault("a campaign that is no plain folder name");
  }
  return 0;
}
