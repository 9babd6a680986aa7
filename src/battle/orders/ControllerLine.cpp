/*
 * Parses a controller text file into order lines and chat messages, and formats the text for a
 * refused order. Each line is tried as chat first, then as an order. Both lists are appended to,
 * so entries read before a bad line stay in them when the read fails.
 */
#include "battle/orders/ControllerLine.h"

#include "battle/orders/OrderRecord.h"
#include "kernel/text/KernelText.h"

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kChatWord = "CHAT";

}  // namespace

bool ReadControllerLines(const std::string& path, std::vector<TControllerLine>& lines, std::string& error,
                         std::vector<TControllerChat>* chat) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read controller file " + path;
    return false;
  }
  std::string text;
  std::int32_t number = 0;
  while (std::getline(file, text)) {
    // Counted before blank and "#" lines are skipped, so an error names the line as an editor
    // numbers it.
    ++number;
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos || text[start] == '#') continue;
    std::istringstream fields(text);
    TControllerChat message;
    std::string word;
    // A negative half-turn fails here, then fails the order parse too, since CHAT is no unit id.
    if (fields >> message.halfTurn >> word && word == kChatWord && message.halfTurn >= 0) {
      // The text is the rest of the line after one blank, as written.
      std::getline(fields, message.text);
      if (!message.text.empty() && message.text.front() == ' ') message.text.erase(0, 1);
      while (!message.text.empty() && message.text.back() == '\r') message.text.pop_back();
      if (chat) chat->push_back(std::move(message));
      continue;
    }
    // The chat test has consumed the first fields, so the order parse restarts from the whole
    // line.
    fields.clear();
    fields.str(text);
    TControllerLine line;
    std::string rest;
    // A sixth word is an error: "3 12 MOVE 4 5 6" is refused, while a trailing carriage return
    // passes as whitespace.
    if (!(fields >> line.halfTurn >> line.unitId >> line.function >> line.x >> line.y) || (fields >> rest) ||
        line.halfTurn < 0 || line.function.size() >= ORDER_NAME_SIZE) {
      error = path + ":" + std::to_string(number) + ": expected <half-turn> <unit> <FUNCTION> <x> <y>";
      return false;
    }
    lines.push_back(line);
  }
  return true;
}

std::string RefusedOrderLine(const TControllerLine& line) {
  return KernelFormat("refused unit %d function %s at %d %d\n", line.unitId, line.function.c_str(), line.x, line.y);
}
