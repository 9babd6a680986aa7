#pragma once
// A force file: what a player buys on the force panel before a battle, one line a template
// (blank lines and lines from "#" are skipped):
//   <side> <squad template name> <count>
// A count of 1 to 64 buys that many units of the template one by one, as left clicks on its
// button do; -1 to -64 sells that many, as right clicks do. The headless runner trades them
// straight on the panel; the program, asked to, clicks them on the force screen.
#include <cstdint>
#include <string>
#include <vector>

struct TForceLine {
  std::int32_t side = 0;
  std::string squadTemplate;
  std::int32_t count = 0;  // below 0: sold
};

// False with `error` naming the file and line when the file is missing or a line is not
// "side name count" with a side of 0 or 1 and a count of 1 to 64 or -64 to -1.
bool ReadForceLines(const std::string& path, std::vector<TForceLine>& lines, std::string& error);
