#pragma once
// A campaign of the player's folder (a scratch folder here) made from a CAMPAIGN.TXT, for the
// targets that read campaign files and the [CAMPAIGN] chunk of saves.
#include "FuzzSupport.h"

#include "data/ParserFile.h"
#include "game/campaign/Campaign.h"

#include <memory>
#include <string>

namespace fuzzcampaign {

// The campaign made from the text, or null when it was refused.
inline std::unique_ptr<CCampaign> Make(const std::string& folder, const uint8_t* data, std::size_t size) {
  fuzzsupport::WriteBytes(folder + "/CAMPAIGN.TXT", data, size);
  return CCampaign::Create(folder.c_str(), TCampaignHost{});
}

inline std::string Saved(const CCampaign& campaign) {
  return fuzzsupport::Written([&](std::FILE* stream) { campaign.WriteSave(stream); });
}

// What a campaign writes into a save reads back into it and is written again the same.
inline void CheckSaveReadsBack(CCampaign& campaign) {
  const std::string saved = Saved(campaign);
  CParserFile file(saved.data(), saved.size(), false, nullptr, PARSER_ERRORS_RETURN);
  if (file.HasError()) fuzzsupport::Fault("a campaign's own chunk does not parse");
  campaign.ReadSave(file);
  if (file.HasError() || Saved(campaign) != saved) fuzzsupport::Fault("a campaign's chunk does not read back");
}

}  // namespace fuzzcampaign
