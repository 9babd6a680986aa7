#pragma once
// How many lines and chunks a turn file from the other player may hold for its size. A real
// turn is mostly binary lines of some 260 bytes (it averages near 190 bytes a line) in a dozen
// chunks, with a few thousand short lines at most: a text of many more short lines is forged,
// and is refused before the reader makes a record for each of them.
#include "data/ParserFile.h"

#include <cstddef>
#include <cstdint>

inline TParserBounds TurnTextBounds(std::size_t size) {
  constexpr std::size_t kShortLines = 4096;
  constexpr std::size_t kBytesPerLine = 32;
  constexpr uint32_t kChunks = 4096;
  const std::size_t lines = kShortLines + size / kBytesPerLine;
  return TParserBounds{lines > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(lines), kChunks};
}
