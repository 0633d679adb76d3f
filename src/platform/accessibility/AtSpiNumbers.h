#pragma once

#include <cstdint>

namespace vornik::accessibility {

// The numbers AT-SPI2 gives roles, states and coordinate kinds on the wire (fixed by the
// protocol; a client library compares them with its own enumerations).
enum class AtSpiRole : std::uint32_t {
  CheckBox = 7,
  Dialog = 16,
  Frame = 23,
  Image = 27,
  Label = 29,
  PageTab = 37,
  Panel = 39,
  PasswordText = 40,
  PushButton = 43,
  Slider = 51,
  Application = 75,
  Entry = 79,
};

enum class AtSpiState : std::uint32_t {
  Active = 1,
  Checked = 4,
  Defunct = 6,
  Editable = 7,
  Enabled = 8,
  Focusable = 11,
  Focused = 12,
  Modal = 16,
  Selectable = 22,
  Selected = 23,
  Sensitive = 24,
  Showing = 25,
  SingleLine = 26,
  Visible = 30,
  Checkable = 41,
};

enum class CoordType : std::uint32_t { Screen = 0, Window = 1, Parent = 2 };

// A set of states as one bit per state number (every number is below 64).
using StateSet = std::uint64_t;
constexpr StateSet Bit(AtSpiState state) { return StateSet{1} << static_cast<std::uint32_t>(state); }
constexpr bool Has(StateSet set, AtSpiState state) { return (set & Bit(state)) != 0; }

// The role's name as AT-SPI2 spells it ("push button").
const char* AtSpiRoleName(AtSpiRole role);

}  // namespace vornik::accessibility
