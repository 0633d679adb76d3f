#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::storage {

// Small values the app keeps on the device between runs: ints and texts by key. A key
// holds one kind of value at a time; reading it as the other kind finds nothing.
// Every change is on disk when the call returns. A change that cannot be written stays
// in memory for this run and fails with a line for the debug log. Never a place for
// secrets: see CredentialStore.
class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual std::optional<int> GetInt(std::string_view key) const = 0;
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;

  virtual Expected<void> SetInt(std::string_view key, int value) = 0;
  virtual Expected<void> SetString(std::string_view key, std::string_view value) = 0;
  // Removing a key that is not there changes nothing and writes nothing.
  virtual Expected<void> DeleteKey(std::string_view key) = 0;
};

}  // namespace vornik::storage
