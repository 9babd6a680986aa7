// rezpack FOLDER [ARCHIVE]: packs a campaign folder into its "CAMPAIGN.REZ" (by default
// FOLDER/CAMPAIGN.REZ).
#include "tools/files/CampaignRezPacker.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: rezpack FOLDER [ARCHIVE]\n");
    return 2;
  }
  std::string archive = argc == 3 ? argv[2] : std::string(argv[1]) + "/CAMPAIGN.REZ";
  std::string error;
  if (!PackCampaignFolder(argv[1], archive.c_str(), error)) {
    std::fprintf(stderr, "rezpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
