#pragma once
// A controller file: the orders one side gives in its half-turns, one a line, as a player
// would give them (blank lines and lines from "#" are skipped):
//   <half-turn> <unit id> <FUNCTION> <x> <y>
// and the messages it writes to the other player, sent with the turn of that half-turn:
//   <half-turn> CHAT <text to the end of the line>
// The headless runner issues them straight into the battle; the program, asked to, plays them
// as mouse clicks and keys in its window. Both pace them with CControllerPacer.
#include <cstdint>
#include <string>
#include <vector>

struct TControllerLine {
  std::int32_t halfTurn = 0;
  std::int32_t unitId = 0;
  std::string function;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct TControllerChat {
  std::int32_t halfTurn = 0;
  std::string text;  // UTF-8
};

// Reads a controller file; false with `error` naming the file and line when it is not valid.
// The chat lines go into `chat`, or are passed over without it.
bool ReadControllerLines(const std::string& path, std::vector<TControllerLine>& lines, std::string& error,
                         std::vector<TControllerChat>* chat = nullptr);
// The digest's line for an order that was not given (not offered, or not usable).
std::string RefusedOrderLine(const TControllerLine& line);
