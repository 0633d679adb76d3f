#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::storage {

// Protected storage of small secrets (texts by key) for this app: the value is kept
// encrypted at rest and never written anywhere in the clear. Calls answer at once; an
// error's message is for the debug log and never contains the value.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The value, or nothing when none is stored; fails when it cannot be read.
  virtual Expected<std::optional<std::string>> Get(std::string_view key) = 0;
  virtual Expected<void> Set(std::string_view key, std::string_view value) = 0;
  // Removing a key that is not stored is no error.
  virtual Expected<void> Remove(std::string_view key) = 0;
  // Where the values are kept, for the one start-up log line.
  virtual std::string Description() const = 0;
};

}  // namespace vornik::storage
