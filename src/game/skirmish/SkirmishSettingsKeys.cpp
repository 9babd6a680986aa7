// The skirmish set-up as the JSON object of short keys that a skirmish challenge carries. What
// comes in was written by another player's game: every value is checked for its JSON type and
// clamped to its range, and a campaign that is not one plain folder name becomes the core data.
#include "game/skirmish/SkirmishInfo.h"

#include "game/campaign/CampaignEntry.h"
#include "kernel/text/KernelText.h"
#include "world/content/TileSets.h"

#include <json/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The upper limit for the points of one side as read from a challenge; the turn limits below match
// those of the screen's arrows.
constexpr std::int32_t kMaxPoints = 1000000;
constexpr std::int32_t kMinTurns = 4;
constexpr std::int32_t kMaxTurns = 32766;

// Integers must be JSON integers: 5.0 is not one.
bool IsInteger(const Json::Value& value) {
  // JsonCpp's isInt also accepts a real number with a whole value, such as 5.0, so the stored type
  // is tested as well.
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isInt();
}
// A negative number fails here and is refused, whereas ReadInt would clamp it to the low end.
bool IsUnsigned(const Json::Value& value) {
  return (value.type() == Json::intValue || value.type() == Json::uintValue) && value.isUInt();
}

// When the key is missing or has the wrong type, `out` stays untouched, so the default set
// beforehand survives. The other readers below do the same. `object` must be a JSON object, which
// ReadSettings checks before the first call.
bool ReadInt(const Json::Value& object, const char* key, std::int32_t low, std::int32_t high, std::int32_t& out) {
  const Json::Value* value = object.find(key, key + std::strlen(key));
  if (!value || !IsInteger(*value)) return false;
  out = std::clamp(value->asInt(), low, high);
  return true;
}

bool ReadUnsigned(const Json::Value& object, const char* key, std::int32_t low, std::int32_t high, std::int32_t& out) {
  const Json::Value* value = object.find(key, key + std::strlen(key));
  if (!value || !IsUnsigned(*value)) return false;
  // The clamp is done in 64 bits because an unsigned value may exceed the signed range: 4000000000
  // for the turn limit becomes 32766, where an early cast would have made it negative.
  out = static_cast<std::int32_t>(std::clamp<std::int64_t>(value->asUInt(), low, high));
  return true;
}

bool ReadFlag(const Json::Value& object, const char* key, std::uint8_t& out) {
  const Json::Value* value = object.find(key, key + std::strlen(key));
  if (!value || !value->isBool()) return false;
  out = value->asBool() ? 1 : 0;
  return true;
}

bool ReadText(const Json::Value& object, const char* key, std::string& out) {
  const Json::Value* value = object.find(key, key + std::strlen(key));
  if (!value || !value->isString()) return false;
  out = value->asString();
  return true;
}

// An unknown preset becomes 2, the same middle value the screen's arrows choose after a custom
// size.
std::int32_t Preset(std::int32_t preset) { return CSkirmishInfo::IsSizePreset(preset) ? preset : 2; }

// One folder name of [A-Za-z0-9_. -], never "." or "..": it becomes a path.
bool IsPlainFolderName(const std::string& name) {
  // The two dot names are refused here because the loop below allows dots and would let them pass.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '.' || c == ' ' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

// The short form, with `full` false, leaves out fortification, damage, the custom option, both
// sides' points and the campaign folder. ReadSettings keeps its defaults for whatever is absent.
bool CSkirmishInfo::WriteSettings(Json::Value& object, bool full) {
  object["skType"] = mMapType;
  // Either the preset or the two sizes are written, never both, so the reader takes a missing
  // skMSz as a custom size.
  if (mMapSizePreset != SKIRMISH_CUSTOM_SIZE) {
    object["skMSz"] = mMapSizePreset;
  } else {
    object["skW"] = static_cast<Json::UInt>(mWidth);
    object["skH"] = static_cast<Json::UInt>(mHeight);
  }
  object["skSt"] = mStyleName;
  object["skOpen"] = mOpenness;
  if (full) {
    object["skFort"] = mFortification;
    object["skDmg"] = mDamage;
    object["skCust"] = mCustomOption;
  }
  object["skScen"] = mScenarioType;
  object["skFSz"] = mForceSizePreset;
  if (full) {
    // Extra points are already counted in these sums, which is why the reader sets its own extra
    // points to 0.
    object["skP0"] = WholePoints(0);
    object["skP1"] = WholePoints(1);
  }
  object["skDate"] = mDate;
  object["skTLim"] = static_cast<Json::UInt>(mTurnLimit);
  object["skRein"] = mReinforcements != 0;
  object["skFSel"] = mForceSelection;
  object["skSwap"] = mSwapSides != 0;
  if (full) object["skCamp"] = mCampaignEntry;
  object["skCTyp"] = mCampaignKind;
  // Armies travel by name, since a number is only a place in this machine's list. They are written
  // as a pair or not at all, and the reader ignores an empty name together with its partner.
  if (mArmyListLoaded && mArmy[0] != -1 && mArmy[1] != -1) {
    const char* army0 = GetArmyEntryName(mArmy[0]);
    const char* army1 = GetArmyEntryName(mArmy[1]);
    object["skA0"] = army0 ? army0 : "";
    object["skA1"] = army1 ? army1 : "";
  }
  return true;
}

// Starts from the defaults and replaces what the object holds in the right type. Only skType is
// required: without it the result is false and mMapType stays -1. Any other missing or mistyped
// value leaves its default.
bool CSkirmishInfo::ReadSettings(const Json::Value& object) {
  SetDefaults();
  mMapType = -1;
  if (!object.isObject() || !ReadInt(object, "skType", 0, 255, mMapType)) return false;
  mMapSizePreset = SKIRMISH_CUSTOM_SIZE;

  if (ReadInt(object, "skMSz", INT32_MIN, INT32_MAX, mMapSizePreset)) mMapSizePreset = Preset(mMapSizePreset);
  ReadUnsigned(object, "skW", SKIRMISH_MIN_MAP_SIZE, SKIRMISH_MAX_MAP_SIZE, mWidth);
  ReadUnsigned(object, "skH", SKIRMISH_MIN_MAP_SIZE, SKIRMISH_MAX_MAP_SIZE, mHeight);
  // Called only now, when the preset and both sizes have been read.
  GetRandomMapSize();

  if (std::string style; ReadText(object, "skSt", style)) {
    std::snprintf(mStyleName, sizeof mStyleName, "%s", style.c_str());
    // The search uses the name as cut to the buffer, so index and stored name belong together.
    mStyleIndex = gTileSets ? static_cast<std::int32_t>(gTileSets->FindStyle(mStyleName, false)) : 0;
  }
  ReadInt(object, "skFort", 0, 100, mFortification);
  ReadInt(object, "skOpen", 0, 100, mOpenness);
  ReadInt(object, "skDmg", 0, 100, mDamage);
  ReadInt(object, "skCust", INT32_MIN, INT32_MAX, mCustomOption);
  ReadInt(object, "skScen", 0, 255, mScenarioType);
  if (ReadInt(object, "skFSz", INT32_MIN, INT32_MAX, mForceSizePreset)) mForceSizePreset = Preset(mForceSizePreset);
  for (int s = 0; s < 2; ++s) {
    // The points received are whole sums, so the default extra points must go. If the key is
    // absent, both defaults stay.
    if (ReadInt(object, s == 0 ? "skP0" : "skP1", -1, kMaxPoints, mPoints[s])) mExtraPoints[s] = 0;
  }
  if (std::int32_t date = 0; ReadInt(object, "skDate", INT32_MIN, INT32_MAX, date)) {
    // The year stays within the years offered; the month is kept.
    const std::int64_t year = date >= 0 ? date / 12 : -((-static_cast<std::int64_t>(date) + 11) / 12);
    // The year is rounded down, so the month is 0 to 11 for negative dates too: -1 gives year -1
    // and month 11. The 64-bit arithmetic lets even the smallest 32-bit date be negated.
    const std::int64_t month = date - year * 12;
    const std::int64_t kept = std::clamp<std::int64_t>(year, mFirstYear, std::max(mFirstYear, mLastYear));
    mDate = static_cast<std::int32_t>(kept * 12 + month);
  }
  ReadUnsigned(object, "skTLim", kMinTurns, kMaxTurns, mTurnLimit);
  ReadFlag(object, "skRein", mReinforcements);
  if (std::int32_t selection = 0; ReadInt(object, "skFSel", 0, 2, selection)) mForceSelection = static_cast<std::uint8_t>(selection);
  ReadFlag(object, "skSwap", mSwapSides);

  std::string campaign;
  if (std::string map; ReadText(object, "mapName", map)) {
    TCampaignEntry entry;
    // A mapName takes precedence over skCamp. If it is there but cannot be parsed, the campaign
    // stays empty and the test below turns it into the core data.
    if (ParseCampaignEntry(map.c_str(), entry)) campaign = entry.campaign;
  } else {
    ReadText(object, "skCamp", campaign);
  }
  // A name too long for the buffer is replaced, not cut, because a cut name could be another
  // folder. The core name is exempt from the folder test.
  if (campaign.size() >= SKIRMISH_CAMPAIGN_SIZE || (campaign != SKIRMISH_CORE_CAMPAIGN && !IsPlainFolderName(campaign)))
    campaign = SKIRMISH_CORE_CAMPAIGN;
  std::snprintf(mCampaignEntry, sizeof mCampaignEntry, "%s", campaign.c_str());
  ReadInt(object, "skCTyp", INT32_MIN, INT32_MAX, mCampaignKind);

  std::string names[2];
  // Without two usable names the armies stay as the defaults left them; the set-up still counts as
  // read.
  if (!ReadText(object, "skA0", names[0]) || !ReadText(object, "skA1", names[1]) || names[0].empty() || names[1].empty())
    return true;
  for (std::string& name : names) name.resize(std::min<std::size_t>(name.size(), SKIRMISH_ARMY_NAME_SIZE - 1));
  // The core armies of the program's list, then the campaign's armies of the lobby's record.
  const CSkirmishInfo* global = gSkirmishInfo ? gSkirmishInfo : this;
  // The search for a slot ends at its first match, so of two core armies with the same name the
  // earlier one is taken.
  for (int s = 0; s < 2; ++s) {
    for (std::int32_t i = 0; mArmy[s] == -1 && i < global->mCoreArmyCount && i < global->GetArmyCount(); ++i)
      if (KernelStricmp(global->GetArmy(i).name, names[s].c_str()) == 0) mArmy[s] = i;
  }
  // Only a name not found among the core armies leads here. The record is looked up by the
  // campaign entry built from the kind and folder read above.
  if ((mArmy[0] == -1 || mArmy[1] == -1) && gSkirmishLobby) {
    TCampaignEntry entry;
    entry.kind = static_cast<std::uint32_t>(mCampaignKind);
    entry.campaign = mCampaignEntry;
    entry.scenario = "SKIRMISH";
    const TSkirmishCampaignRecord* record = gSkirmishLobby->FindSkirmishRecord(FormatCampaignEntry(entry).c_str());
    for (int s = 0; record && s < 2; ++s) {
      const std::int32_t own = mArmy[s] == -1 ? record->FindArmy(names[s].c_str()) : -1;
      // The record counts its own armies from 0, and in the whole list they follow the core ones:
      // with 40 core armies, number 2 of the record becomes 42. A name not found leaves -1.
      if (own >= 0) mArmy[s] = global->mCoreArmyCount + own;
    }
  }
  return true;
}

// Defaults and map type -1 are set before anything can fail, so refused text leaves a defined
// state behind.
bool CSkirmishInfo::ReadSettingsText(const char* text, std::size_t length) {
  SetDefaults();
  mMapType = -1;
  if (!text) return false;
  // Only the first line is parsed; anything after the newline is ignored. The search is bounded by
  // `length`, so the text needs no terminator.
  const char* end = static_cast<const char*>(std::memchr(text, '\n', length));
  if (end) length = static_cast<std::size_t>(end - text);
  Json::CharReaderBuilder builder;
  // Anything but white space after the JSON value makes the whole text fail.
  builder["failIfExtra"] = true;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value object;
  std::string errors;
  try {
    if (!reader->parse(text, text + length, &object, &errors)) return false;
  } catch (const std::exception&) {
    // Nested past the reader's limit: refused like any other broken text.
    return false;
  }
  return ReadSettings(object);
}

// Reads into a temporary set-up, so no other set-up object is changed. The result of ReadSettings
// is not passed on: without a valid skType the summary holds the defaults and map type -1.
void CSkirmishInfo::ReadGameSummary(TSkirmishSummary& summary, const Json::Value& object) {
  CSkirmishInfo info;
  // A listed game's date is the one its challenger chose, whatever years this machine offers.
  info.mFirstYear = INT32_MIN / 12;
  // Divided by 12 so that year * 12 stays within 32 bits: 178956970 * 12 is 2147483640.
  info.mLastYear = INT32_MAX / 12;
  info.ReadSettings(object);
  info.FillSummary(summary);
}

void CSkirmishInfo::FillSummary(TSkirmishSummary& summary) const {
  summary.width = mWidth;
  summary.height = mHeight;
  summary.mapType = mMapType;
  summary.styleName = mStyleName;
  summary.scenarioType = mScenarioType;
  summary.date = mDate;
  summary.turnLimit = mTurnLimit;
  summary.forceSizePreset = mForceSizePreset;
  summary.reinforcements = mReinforcements;
  summary.openness = mOpenness;
  summary.forceSelection = mForceSelection;
  summary.swapSides = mSwapSides;
  for (int s = 0; s < 2; ++s) {
    summary.army[s] = mArmy[s];
    // The summary has no place for extra points, so the whole sum is stored.
    summary.points[s] = WholePoints(s);
  }
}
