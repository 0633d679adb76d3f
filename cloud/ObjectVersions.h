#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cloud/CloudTypes.h"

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

}  // namespace vornik::cloud
