// A downloaded campaign's archive ("CAMPAIGN.REZ"): opened, then every file its directory
// names is loaded, together with a few names it may not hold. The files served are parsed as
// installed data (a broken one is fatal by design, like a loose file), so only the archive's
// own reading is fuzzed here.
#include "FuzzSupport.h"

#include "data/CampaignAccess.h"
#include "data/CampaignRez.h"
#include "kernel/files/KernelEndian.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kMostNamesTried = 64;

void Load(CCampaignAccess& access, const std::string& path) {
  std::unique_ptr<char[]> data;
  uint32_t size = 0;
  access.LoadFileData(path.c_str(), &data, &size, 1);
  if (!data && size != 0) fuzzsupport::Fault("an absent file has a size");
  if (data && data[size] != 0) fuzzsupport::Fault("the extra byte is not zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string folder = fuzzsupport::FreshDir("CAMPAIGN");
  fuzzsupport::WriteBytes(folder + "/" + CAMPAIGN_REZ_FILE_NAME, data, size);

  CCampaignAccess access(folder.c_str());
  Load(access, folder + "/UNITS.TXT");
  Load(access, folder + "/" + CAMPAIGN_REZ_FILE_NAME);
  Load(access, folder + "X/UNITS.TXT");
  if (size < CAMPAIGN_REZ_HEADER_SIZE) return 0;

  // The names the directory holds, read the way the archive's writer wrote them.
  uint32_t count = KernelReadLE32(data + CAMPAIGN_REZ_COUNT_OFFSET);
  for (uint32_t i = 0; i < count && i < kMostNamesTried; ++i) {
    std::size_t at = CAMPAIGN_REZ_HEADER_SIZE + std::size_t(i) * CAMPAIGN_REZ_ENTRY_SIZE;
    if (at + CAMPAIGN_REZ_ENTRY_SIZE > size) break;
    uint8_t bytes[CAMPAIGN_REZ_ENTRY_SIZE];
    std::memcpy(bytes, data + at, sizeof bytes);
    CampaignRezScrambleEntry(bytes);
    TCampaignRezEntry entry;
    CampaignRezReadEntry(bytes, entry);
    for (char* p = entry.mName; *p; ++p) {
      if (*p == '\\') *p = '/';
    }
    Load(access, folder + "/" + entry.mName);
  }
  return 0;
}
