#pragma once
// A text picture of the loaded UI: one line an object, in id order, giving its id, name,
// type, parent ("-" for a screen's root), the level of its screen and its outer rectangle in
// pixels. Tests compare it with a golden copy; ui_dump prints it for a data folder.
#include <cstdint>
#include <string>

class CUIManager;

std::string DumpUIObjects(CUIManager& manager);
