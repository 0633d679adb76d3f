#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik::storage {

// Small values the app keeps on the device between runs: ints and texts by key. A key
// holds one kind of value at a time; reading it as the other kind finds nothing.
// Every change is on disk when the call returns. A change that cannot be written stays
// in memory for this run and is answered as an error text for the debug log (empty when
// it worked). Never a place for secrets: see CredentialStore.
class Preferences {
 public:
  virtual ~Preferences() = default;

  virtual std::optional<int> GetInt(std::string_view key) const = 0;
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;

  [[nodiscard]] virtual std::string SetInt(std::string_view key, int value) = 0;
  [[nodiscard]] virtual std::string SetString(std::string_view key, std::string_view value) = 0;
  // Removing a key that is not there changes nothing and writes nothing.
  [[nodiscard]] virtual std::string DeleteKey(std::string_view key) = 0;
};

}  // namespace vornik::storage
