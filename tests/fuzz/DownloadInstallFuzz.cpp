// A downloaded package installed into a user folder that already holds the campaign of that
// name and another one: whatever the bytes, nothing is written outside CAMPAIGNS and
// MULTIPLAYER, the staging folder is gone afterwards, the other campaign stays whole, and a
// refused package leaves the installed copy byte for byte. The first four bytes are the CRC-32
// the catalogue gives (all zero: none).
#include "FuzzSupport.h"

#include "game/downloads/DownloadInstall.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string root = fuzzsupport::FreshDir("install");
  const std::string mine = root + "/CAMPAIGNS/WINTER/CAMPAIGN.TXT";
  const std::string other = root + "/CAMPAIGNS/OTHER/SCENARIOS/A.TXT";
  Write(mine, "CARRYOVER\n");
  Write(other, "other");

  TDownloadPackage package;
  package.crc = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  package.hasCrc = package.crc != 0;
  package.image = data + 4;
  package.length = size - 4;
  package.fileName = "Winter.cpf";
  package.maker = "Fuzz";
  const TDownloadOutcome outcome = InstallDownloadedPackageAt(root, package, nullptr);

  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "CAMPAIGNS" && name != "MULTIPLAYER") fuzzsupport::Fault("something was left outside the targets");
  }
  if (Read(other) != "other") fuzzsupport::Fault("another campaign was touched");
  if (outcome.kind != TDownloadOutcome::Installed && Read(mine) != "CARRYOVER\n")
    fuzzsupport::Fault("a refused package changed the installed copy");
  if (outcome.kind == TDownloadOutcome::Installed && !fs::is_directory(root + "/" + outcome.folder))
    fuzzsupport::Fault("an install reported without its folder");
  return 0;
}
