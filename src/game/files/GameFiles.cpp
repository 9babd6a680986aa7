// The game object's files: the settings files, screenshots and movie frames, the seen
// server messages, award images, and a few queries of the disk and the campaign.
#include "battle/BattleDisplay.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "engine/device/DeviceOwner.h"
#include "game/Game.h"
#include "game/battle/GameBattleSeams.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "shell/core/TextureLookup.h"
#include "ui/manager/UIManager.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

bool gUse2D = false;

namespace {

// The keys of one settings file; a file that does not open changes nothing.
void ReadSettingsFile(const char* path) {
  CParserFile file(path, false);
  if (!file.WasFound()) return;
  CParserChunk* chunk = file.GetDefaultChunk();
  const char* value = nullptr;
  // The key is looked for in the default chunk and then in the file's first chunk; other chunks
  // are not read.
  if (!(chunk && chunk->GetString("USE2D", value)) && file.GetChunkCount() > 0) {
    chunk = file.GetChunk(0);
    if (!chunk->GetString("USE2D", value)) value = nullptr;
  }
  // A file without the key leaves the flag as it was, while a key with a value other than "true",
  // in whatever case, turns it off.
  if (value) gUse2D = KernelStricmp(value, "true") == 0;
}

const char* ScreenshotExtension() {
  switch (gTweak[TWEAK_SCREEN_SHOT_OUTPUT]) {
    case 1:
      return "jpg";
    case 2:
      return "png";
    default:
      return "tga";
  }
}

// Tells whether a name is taken by opening the file for reading; a name that gives no path counts
// as free.
bool UserFileOpens(const char* name) {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(name, path)) return false;
  FILE* file = OpenFile(path, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

void CGame::LoadSettings(const char* campaignSettings) {
  gUse2D = false;
  ReadSettingsFile("CORE/SETTINGS.TXT");
  // Read second, so a campaign's USE2D replaces the one from CORE; the reset above keeps an
  // earlier campaign's choice from lasting.
  if (campaignSettings) ReadSettingsFile(campaignSettings);
}

std::string CGame::TakeScreenshot(int32_t frame) {
  const char* extension = ScreenshotExtension();
  char name[KERNEL_MAX_PATH];
  if (frame < 0) {
    // Screenshots are numbered on from the first free number, whatever came before.
    for (uint32_t n = 0; n <= 99999999u; ++n) {
      std::snprintf(name, sizeof name, "SCREENS/Screen_%08u.%s", n, extension);
      if (!UserFileOpens(name)) break;
    }
  } else {
    // The first frame names the folder after the local time and keeps it in mMovieFolder, so later
    // frames go to the same one while that is set.
    if (mMovieFolder.empty()) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      char folder[64];
      std::strftime(folder, sizeof folder, "MOVS%d-%m,%H-%M-%S", &local);
      char folderPath[KERNEL_MAX_PATH];
      if (!UserFilePath(folder, folderPath)) return "";
      KernelCreateFolder(folderPath);
      mMovieFolder = folder;
    }
    std::snprintf(name, sizeof name, "%s/F_%08d.%s", mMovieFolder.c_str(), frame, extension);
  }
  char path[KERNEL_MAX_PATH];
  // A path that would not fit with its closing zero is refused here, rather than handed over cut
  // short.
  if (!UserFilePath(name, path) || std::strlen(path) >= CDevice::SCREENSHOT_PATH_SIZE) return "";
  // This method only picks the name and passes it on; no image is written here.
  if (gDevice) std::snprintf(gDevice->mScreenshotPath, sizeof gDevice->mScreenshotPath, "%s", path);
  mLastScreenshot = path;
  return path;
}

bool CGame::IsFolder(const char* path) {
  if (!path) return false;
  struct stat info{};
  return stat(KernelResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void CGame::ReadSeenMessages() {
  // Cleared before anything can fail, so each early return below leaves no message seen.
  mSeenMessageIds.clear();
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(GAME_MESSAGES_FILE, path)) return;
  FILE* file = OpenFile(path, "rb");
  if (!file) return;
  const uint32_t size = KernelFileLength(file);
  // Anything but whole ids is a damaged file: no message counts as seen.
  if (size != 0 && size % 4 == 0) {
    std::vector<int32_t> ids(size / 4);
    if (std::fread(ids.data(), 4, ids.size(), file) == ids.size()) {
      for (int32_t& id : ids) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&id);
        // Ids are stored lowest byte first: 01 02 00 00 reads as 513 whatever the machine's byte
        // order. The bytes lie in `id` itself, and the whole value is put together before it is
        // overwritten.
        id = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                  uint32_t{bytes[3]} << 24);
      }
      mSeenMessageIds = std::move(ids);
    }
  }
  std::fclose(file);
}

void CGame::WriteSeenMessages() const {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath(GAME_MESSAGES_FILE, path)) return;
  CUserFileWriter writer(path);
  if (!writer.File()) return;
  for (int32_t id : mSeenMessageIds) {
    const auto value = static_cast<uint32_t>(id);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    // Commit is reached only when every id was written; a short write leaves without it.
    if (std::fwrite(bytes, 1, 4, writer.File()) != 4) return;
  }
  if (!writer.Commit()) KernelDebugPrint("Could not write %s", GAME_MESSAGES_FILE);
}

uint32_t CGame::GetAwardMask(int32_t side, int32_t turn) const {
  (void)turn;  // the lobby's players' masks come with the lobby
  if (mBattleDisplay && mBattleDisplay->State().mEditorMode) return 0;
  // The loaded mask belongs to side 0 of game type 0; other sides and types get none.
  if (mGameType == 0 && side == 0) return mAwardMask;
  return 0;
}

std::string CGame::FindAwardFolder(int32_t side, int32_t turn, const char* name) const {
  const uint32_t mask = GetAwardMask(side, turn);
  const std::string campaign = mBattleDisplay ? mBattleDisplay->GetCampaignFolder() : "";
  // Higher bits win: mask 5 tries folder 2 and then folder 0. A null or empty name ends the loop
  // at once.
  for (int32_t bit = 31; bit >= 0 && name && *name; --bit) {
    if ((mask & (1u << bit)) == 0) continue;
    const std::string folder = "CORE/AWARDS/" + std::to_string(bit);
    // The campaign's own file is tried first, but the folder handed back is the CORE path in both
    // cases, without the campaign in front.
    if ((!campaign.empty() && FileExists((campaign + "/" + folder + "/" + name).c_str())) ||
        FileExists((folder + "/" + name).c_str()))
      return folder;
  }
  return std::string();
}

bool CGame::FindAwardTextures(int32_t side, int32_t turn, const char* name, uint32_t& texture, const char* secondName,
                              uint32_t* secondTexture) {
  texture = 0;
  if (secondTexture) *secondTexture = 0;
  const uint32_t mask = GetAwardMask(side, turn);
  for (int32_t bit = 31; bit >= 0; --bit) {
    if ((mask & (1u << bit)) == 0) continue;
    char folder[32];
    std::snprintf(folder, sizeof folder, "CORE/AWARDS/%d", bit);
    texture = FindTexture(name, folder, true, false);
    // Looked up in the same folder as the first, so the two match; a missing second texture does
    // not stop the search from succeeding.
    if (secondName && secondTexture) *secondTexture = FindTexture(secondName, folder, true, false);
    if (texture != 0) return true;
  }
  // Drops a second texture found in a folder that had no first one.
  if (secondTexture) *secondTexture = 0;
  return false;
}
