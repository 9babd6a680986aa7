// A reply of the message server (the first byte picks the main or private messages, the
// version check or the award list): what is taken is shown text without control characters
// but line breaks, a main-list id is taken once, and a refused award reply leaves the mask.
#include "FuzzSupport.h"

#include "game/downloads/ServerReplies.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

void CheckShown(const std::u16string& text) {
  for (char16_t c : text) {
    if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c <= 0x9F)) fuzzsupport::Fault("a control character is shown");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1: {
      const bool fromPrivate = data[0] % 4 == 1;
      std::vector<int32_t> seen{7};
      std::vector<TServerMessage> messages;
      const bool read = ReadServerMessages(body, fromPrivate, seen, messages);
      if (!read && !messages.empty()) fuzzsupport::Fault("a refused reply gave messages");
      for (const TServerMessage& message : messages) {
        CheckShown(message.subject);
        CheckShown(message.text);
        if (message.fromPrivateList != fromPrivate) fuzzsupport::Fault("a message from the wrong list");
        if (!fromPrivate && message.id == 7) fuzzsupport::Fault("a seen message was taken again");
      }
      std::vector<int32_t> sorted = seen;
      std::sort(sorted.begin(), sorted.end());
      if (!fromPrivate && std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        fuzzsupport::Fault("an id is seen twice");
      break;
    }
    case 2:
      IsNewerVersionAnnounced(body, 0x10100);
      break;
    default: {
      uint32_t mask = 0xA5A5A5A5u;
      if (!ReadAwardMask(body, mask) && mask != 0xA5A5A5A5u) fuzzsupport::Fault("a refused reply changed the mask");
      break;
    }
  }
  return 0;
}
