#pragma once
// A controller file: the orders one side gives in its half-turns, one a line, as a player
// would give them (blank lines and lines from "#" are skipped):
//   <half-turn> <unit id> <FUNCTION> <x> <y>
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

// Reads a controller file; false with `error` naming the file and line when it is not valid.
bool ReadControllerLines(const std::string& path, std::vector<TControllerLine>& lines, std::string& error);
// The digest's line for an order that was not given (not offered, or not usable).
std::string RefusedOrderLine(const TControllerLine& line);
