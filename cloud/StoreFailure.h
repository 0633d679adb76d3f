#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "cloud/Store.h"

namespace vornik::cloud {

// What the stores' SQLite and libpq wrappers throw from deep inside a statement or a
// transaction; each store catches it where its own operation ends (CatchStoreFailure) and
// answers the StoreError, so that no exception leaves a Store.
class StoreFailure : public std::runtime_error {
 public:
  StoreFailure(StoreError::Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  StoreError Error() const { return {kind_, what()}; }

 private:
  StoreError::Kind kind_;
};

// A database of schema version `found`, newer than the `known` this program writes.
inline StoreError NewerSchema(int found, int known) {
  return {StoreError::Kind::Incompatible, "the database has schema version " + std::to_string(found) +
                                              ", newer than this program knows (" + std::to_string(known) + ")"};
}

// Runs `work`, answering its value, or the StoreError of a StoreFailure it threw. Other
// exceptions (a program fault) pass on.
template <class Work>
auto CatchStoreFailure(Work&& work) -> StoreResult<std::invoke_result_t<Work&>> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
      work();
      return {};
    } else {
      return work();
    }
  } catch (const StoreFailure& failure) {
    return Unexpected(failure.Error());
  }
}

}  // namespace vornik::cloud
