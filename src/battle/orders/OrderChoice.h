#pragma once
// TOrderChoice: one order offered for the selected unit or bonus card, as plain data. The
// presentation shows each as a button (its label, enabled or not); a choice picked by a click
// or a scripted controller is issued by its index.
#include <cstdint>
#include <string>

struct TOrderChoice {
  std::int32_t result = 0;    // what the CHECK_ FUNCTION gave; -1 a disabled choice with the bare name
  std::int32_t function = 0;  // FUNCTION index in the choice's script
  std::int32_t kind = 0;      // ORDER_KIND_UNIT or ORDER_KIND_BONUS
  std::int32_t owner = 0;     // unit id, or side << 8 | bonus script index
  std::int32_t value = 0;     // the order value the CHECK_ FUNCTION left
  std::uint32_t slot = 0;     // the order button its check ran on (the current UI object then)
  std::int32_t priority = 0;  // the icon priority the CHECK_ FUNCTION set (0 none); higher stands first
  bool enabled = false;       // 0 <= result <= limit
  std::string label;          // "NAME (result/limit)", or the bare name for -1
};
