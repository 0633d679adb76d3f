#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cloud/CloudTypes.h"
#include "cloud/Limits.h"
#include "cloud/Store.h"

namespace vornik::cloud {

// What a store entry found of its object when the store's first attempt (replace or
// delete at the entry's base version, or at any version without a base) changed
// nothing: the live object (at another version than the base), its tombstone, or
// neither.
struct ObjectState {
  enum class Kind { Neither, Live, Tombstone };
  Kind kind = Kind::Neither;
  std::int64_t version = 0;
  std::int64_t changedAtMs = 0;
  std::string data;  // the live object's
};

// What the store does with such an entry (see Store::StoreObjects for the whole table).
struct EntryDecision {
  enum class Action {
    Create,  // insert the object at `version`, drop its tombstone
    Keep,    // nothing to change: answer ok with `message` at `version`
    Refuse,  // roll the whole store back and answer `conflict`
  };
  Action action = Action::Keep;
  std::string message;  // "created", "replaced" or "not found" when ok
  std::int64_t version = 0;
  ObjectConflict conflict;
};

// The decision for an entry whose first attempt missed; pure.
EntryDecision DecideMissedEntry(const ObjectEntry& entry, const ObjectState& state);

// One entry applied inside a store's transaction: its result, or the conflict that
// refuses it.
using AppliedEntry = std::variant<ObjectEntryResult, ObjectConflict>;

// What one store's entries changed, kept by both databases while the store runs: the
// account's next change mark, which every changed object and tombstone takes, the
// versions the entries made (the history keeps each), and the account's kept versions
// as the entries leave them, held to their budget (limits::HistoryRowsPerAccount and
// HistoryBytesPerAccount).
struct StoreChanges {
  std::int64_t mark = 0;
  std::int64_t historyBytes = 0;
  std::int64_t historyRows = 0;
  bool created = false;
  std::map<std::string, std::int64_t> newest;  // name -> the version the store left it at

  void Kept(const std::string& name, std::int64_t version, std::int64_t bytes) {
    historyBytes += bytes;
    ++historyRows;
    newest[name] = version;
  }
  void Dropped(std::int64_t bytes) {
    historyBytes -= bytes;
    --historyRows;
  }
  bool RowsOver() const { return historyRows > limits::HistoryRowsPerAccount; }
  bool BytesOver() const { return historyBytes > limits::HistoryBytesPerAccount; }
  bool OverBudget() const { return RowsOver() || BytesOver(); }
  // Whether dropping a kept version of `bytes` bytes brings the account nearer its budget
  // (a deletion's version holds no bytes: it goes only for the count).
  bool DropHelps(std::int64_t bytes) const { return RowsOver() || (BytesOver() && bytes > 0); }
};

// The part of a store that both databases share: every entry through `apply(entry,
// created)` in order, then the object cap when one made an object (`objectCount()`
// answers the entity's objects). Nothing answered: roll back, and `refused` says why
// (the stale entries, or the cap).
template <class Apply, class Count>
std::optional<StoreObjectsOutcome> ApplyEntries(const std::vector<ObjectEntry>& entries, std::size_t maxObjects,
                                                Apply&& apply, Count&& objectCount, StoreObjectsOutcome& refused) {
  StoreObjectsOutcome outcome;
  bool created = false;
  for (const auto& entry : entries) {
    AppliedEntry one = apply(entry, created);
    if (auto* conflict = std::get_if<ObjectConflict>(&one)) {
      outcome.conflicts.push_back(std::move(*conflict));
    } else {
      outcome.results.push_back(std::get<ObjectEntryResult>(std::move(one)));
    }
  }
  if (!outcome.conflicts.empty()) {
    refused = {false, {}, std::move(outcome.conflicts)};
    return std::nullopt;
  }
  if (created && objectCount() > maxObjects) {
    refused = {true, {}, {}};
    return std::nullopt;
  }
  return outcome;
}

}  // namespace vornik::cloud
