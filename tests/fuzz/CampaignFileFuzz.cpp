// A CAMPAIGN.TXT of the player's folder (downloaded or made by hand): a broken file or a
// broken limit skips the campaign with a warning, never a fatal report. A campaign that loads
// keeps its counts within its tables, its names terminated and upper-cased where they must be,
// and its save chunk reads back.
#include "FuzzCampaign.h"
#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string folder = fuzzsupport::FreshDir("MYCAMPAIGN");
  std::unique_ptr<CCampaign> campaign = fuzzcampaign::Make(folder, data, size);
  if (!campaign) {
    if (GetCampaign() != nullptr) fuzzsupport::Fault("a refused campaign was published");
    return 0;
  }
  if (campaign->GetScenarioCount() > CAMPAIGN_MAX_SCENARIOS || campaign->GetVarCount() > CAMPAIGN_MAX_VARS ||
      campaign->GetArrayCount() > CAMPAIGN_MAX_ARRAYS)
    fuzzsupport::Fault("a count past its table was taken");
  for (uint32_t i = 0; i < campaign->GetScenarioCount(); ++i) {
    const char* name = campaign->GetScenarioName(static_cast<int32_t>(i));
    if (std::strlen(name) > CAMPAIGN_SCENARIO_NAME_MAX) fuzzsupport::Fault("a scenario name is too long");
    for (const char* p = name; *p; ++p)
      if (*p >= 'a' && *p <= 'z') fuzzsupport::Fault("a scenario name is not upper-cased");
    if (campaign->FindScenario(name) < static_cast<int32_t>(i)) fuzzsupport::Fault("a scenario cannot be found");
  }
  fuzzcampaign::CheckSaveReadsBack(*campaign);
  return 0;
}
