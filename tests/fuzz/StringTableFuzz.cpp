// A string table ("TEXT<n>.TXT") from a content package, checked as the installer checks it.
#include "FuzzSupport.h"

#include "data/StringStore.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string reason;
  if (!CStringStore::CheckUntrustedTable(data, size, "TEXT1.TXT", reason) && reason.empty())
    fuzzsupport::Fault("a refusal without a reason");
  return 0;
}
