#include "battle/orders/OrderKinds.h"
#include "battle/orders/OrderRecord.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every number a saved game or a turn file may carry: the kinds the battle writes find their
// own row, each either played by the battle or vouched for as a script's order; the numbers
// no kind has find none, so that every dispatch refuses them rather than guess.
TEST(OrderKindsTest, EachKindTheBattleWritesHasItsRowAndNoOtherNumberHasOne) {
  const struct {
    std::int32_t kind;
    bool known;
    bool runsFunction;
  } cases[] = {
      {ORDER_KIND_UNIT, true, true},
      {ORDER_KIND_BONUS, true, true},
      {2, false, false},
      {ORDER_KIND_TURN_CONTROL, true, false},
      {ORDER_KIND_NO_FUNCTION, true, false},
      {ORDER_KIND_CUSTOM, true, true},
      {ORDER_KIND_LIMIT, false, false},
      {-1, false, false},
      {INT32_MIN, false, false},
      {INT32_MAX, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const TOrderKind* kind = FindOrderKind(c.kind);
    ASSERT_EQ(kind != nullptr, c.known);
    if (!kind) continue;
    EXPECT_EQ(kind->kind, c.kind);
    EXPECT_NE(kind->name, nullptr);
    EXPECT_EQ(kind->vouch != nullptr, c.runsFunction);
    EXPECT_EQ(kind->play != nullptr, !c.runsFunction);
    EXPECT_EQ(kind->ownerScript != nullptr, c.runsFunction);
  }
  // A fresh record is checked again where it runs only for a unit's order.
  EXPECT_NE(FindOrderKind(ORDER_KIND_UNIT)->recheck, nullptr);
  EXPECT_EQ(FindOrderKind(ORDER_KIND_CUSTOM)->recheck, nullptr);
}

}  // namespace
