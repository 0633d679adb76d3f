#include "cloud/ObjectVersions.h"

namespace vornik::cloud {
namespace {

EntryDecision Refused(const ObjectEntry& entry, const char* code, const ObjectState& state) {
  EntryDecision decision;
  decision.action = EntryDecision::Action::Refuse;
  decision.conflict = {entry.name, code, state.version, state.changedAtMs, std::nullopt};
  if (state.kind == ObjectState::Kind::Live) decision.conflict.data = state.data;
  return decision;
}

EntryDecision Kept(const char* message, std::int64_t version) {
  EntryDecision decision;
  decision.message = message;
  decision.version = version;
  return decision;
}

EntryDecision Created(std::int64_t version) {
  EntryDecision decision = Kept("created", version);
  decision.action = EntryDecision::Action::Create;
  return decision;
}

}  // namespace

EntryDecision DecideMissedEntry(const ObjectEntry& entry, const ObjectState& state) {
  using Kind = ObjectState::Kind;
  if (entry.deleteFlag) {
    // Absent is what a delete wants, whatever its base: a repeat after a lost answer
    // is answered ok. Only a live object at another version than the base is refused.
    if (state.kind == Kind::Live) return Refused(entry, "version_conflict", state);
    return Kept("not found", state.kind == Kind::Tombstone ? state.version : 0);
  }
  switch (state.kind) {
    case Kind::Live:
      // A base other than the current version: a repeat of a store that was applied
      // (its answer lost) finds its own data there; anything else has moved on.
      if (state.data == entry.data) return Kept("replaced", state.version);
      return Refused(entry, "version_conflict", state);
    case Kind::Tombstone:
      // Without a base, or based on the deletion itself: a new object of that name.
      if (!entry.baseVersion || *entry.baseVersion == state.version) return Created(state.version + 1);
      return Refused(entry, "deleted", state);
    case Kind::Neither:
      break;
  }
  // Based on a version of an object that is gone, its tombstone too: it was deleted.
  if (entry.baseVersion) return Refused(entry, "deleted", state);
  return Created(1);
}

}  // namespace vornik::cloud
