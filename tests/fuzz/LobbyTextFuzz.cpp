// Campaign entry texts and the comment escape: any entry parses without a fault, any escaped
// text unescapes, and a text escaped whole comes back unchanged.
#include "FuzzSupport.h"

#include "game/campaign/CampaignEntry.h"
#include "lobby/LobbyText.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TCampaignEntry entry;
  if (ParseCampaignEntry(text.c_str(), entry) && entry.kind > 3) fuzzsupport::Fault("a kind above 3");
  const std::u16string unescaped = UnescapeWideText(text);
  if (unescaped.size() > text.size()) fuzzsupport::Fault("more units than bytes");

  std::u16string units;
  for (size_t i = 0; i + 1 < size && units.size() < 64; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit != 0xFFFF) units += unit;
  }
  char out[1024];
  const size_t written = EscapeWideText(units, out, sizeof out);
  if (written >= sizeof out || out[written] != 0) fuzzsupport::Fault("the escape overran its buffer");
  // 64 units of at most 7 bytes each always fit: nothing was dropped.
  if (UnescapeWideText(std::string_view(out, written)) != units) fuzzsupport::Fault("the escape does not come back");
  return 0;
}
