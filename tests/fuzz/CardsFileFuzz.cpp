// Card files as downloaded campaigns bring them: any bytes give a table, refused or read,
// never a stop; a refused file leaves it empty and every row a name of at most 31 characters.
#include "FuzzSupport.h"

#include "game/cards/GlobalValueTable.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  auto table = std::make_unique<CGlobalValueTable>();
  table->LoadUserBytes(reinterpret_cast<const char*>(data), size, "CARDS.TXT");
  if (table->GetCount() > GLOBAL_VALUE_MAX) fuzzsupport::Fault("more rows than the table holds");
  for (uint32_t i = 0; i < table->GetCount(); ++i) {
    if (std::strlen(table->GetName(i)) >= GLOBAL_VALUE_NAME_SIZE) fuzzsupport::Fault("a name overran its row");
    if (table->Find(table->GetName(i)) > static_cast<int32_t>(i)) fuzzsupport::Fault("a row is not found by its name");
  }
  table->GetGlobalValue("NAME", 1, "A_PREFIX_");
  return 0;
}
