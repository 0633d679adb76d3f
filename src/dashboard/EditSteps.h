#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "dashboard/BoxLoaded.h"

namespace vornik::dashboard {

// The steps of one edit session on a page that "Rückgängig" takes back, newest last: each
// is the page's tiles as they stood before one change (a tile added, removed, a custom
// tile created, a random tile). At most MaxSteps are kept; a further change forgets the
// oldest. Pure: the dashboard records the tiles and puts them back.
class EditSteps {
 public:
  using Tiles = std::vector<std::shared_ptr<BoxLoaded>>;
  static constexpr std::size_t MaxSteps = 20;

  // Keeps the tiles as they stand before a change.
  void Record(Tiles before);
  // The tiles before the newest change, taken off the steps; nothing when there is none.
  std::optional<Tiles> TakeLast();
  void Clear() { steps_.clear(); }
  bool Empty() const { return steps_.empty(); }
  std::size_t Count() const { return steps_.size(); }

 private:
  std::deque<Tiles> steps_;
};

}  // namespace vornik::dashboard
