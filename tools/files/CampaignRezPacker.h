#pragma once
// Builds a campaign archive ("CAMPAIGN.REZ") from the files of a campaign folder, in the
// layout and with the directory key that CCampaignAccess reads.
#include <string>

// Packs every file under `folder` (sorted listings, subfolders included; the archive
// itself and symbolic links are left out) into `archivePath`. False with a message in
// `error` when a file cannot be read or the archive cannot be written.
bool PackCampaignFolder(const char* folder, const char* archivePath, std::string& error);
