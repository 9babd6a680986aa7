/*
 * Finds a scenario's map in its campaign archive or on disk and returns its checksum as text. The
 * bytes stay owned by `image` or `disk` until the return, and `bytes` merely points into the one
 * that was filled.
 */
#include "lobby/LobbyScenario.h"

#include "data/CampaignAccess.h"
#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"

#include <cstdio>
#include <memory>
#include <vector>

std::string GetScenarioMapCRC(const TCampaignEntry& entry, CCampaignAccess* access, int32_t* sideIds) {
  const std::string folder = CampaignEntryFolder(entry);
  const std::string file = folder + "/SCENARIOS/" + entry.scenario + ".RKM";
  std::unique_ptr<CCampaignAccess> own;
  if (!access) {
    // Opened only when the caller gave no archive; `own` closes it on return, while a given one
    // stays the caller's.
    own = std::make_unique<CCampaignAccess>(folder.c_str());
    access = own.get();
  }
  std::unique_ptr<char[]> image;
  uint32_t size = 0;
  access->LoadFileData(file.c_str(), &image, &size, 0);
  std::vector<char> disk;
  const char* bytes = image.get();
  if (!bytes && ReadWholeFile(file.c_str(), disk)) {
    bytes = disk.data();
    size = static_cast<uint32_t>(disk.size());
  }
  uint32_t crc = 0;
  // Asking for the sides changes the failure result: a map that does not parse then gives checksum
  // 0 and sides -1, whereas without them the raw bytes are summed unparsed.
  if (sideIds) {
    sideIds[0] = sideIds[1] = -1;
    // Maps arrive with downloaded campaigns: a broken one is read without a fatal report.
    if (bytes) {
      CParserFile map(bytes, size, true, "RAIN", PARSER_ERRORS_RETURN);
      if (!map.HasError()) {
        map.GetDefaultChunk()->GetValue("SIDEID0", sideIds[0]);
        map.GetDefaultChunk()->GetValue("SIDEID1", sideIds[1]);
        crc = map.GetCRC();
      }
    }
  } else if (bytes) {
    crc = ParserFileCRC(bytes, size);
  }
  char text[12];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}
