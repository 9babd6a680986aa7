/*
 * Wraps a pin's text by overwriting blanks with line breaks, so its length never changes.
 */
#include "battle/screen/MapPin.h"

std::u16string WrapMapPinText(std::u16string text) {
  std::size_t from = MAP_PIN_WRAP;
  while (from < text.size()) {
    const std::size_t blank = text.find(u' ', from);
    // With no blank left, the rest stays on one line.
    if (blank == std::u16string::npos) break;
    text[blank] = u'\n';
    from = blank + MAP_PIN_WRAP;
  }
  return text;
}
