#pragma once
// CCostCellSource: a route cost map whose cells are worked out only when a search first reads
// them. A search reaches a small part of a big map, so filling every cell before each one
// would cost more than the search; a cell read later in the same build gets the same figure
// it would have had then, since nothing changes the map between a build and its searches.

#include <cstdint>

class CCostCellSource {
 public:
  // Works out the cell at `index` (row by row) and marks it current.
  virtual void FillCostCell(std::uint32_t index) = 0;

 protected:
  ~CCostCellSource() = default;
};
