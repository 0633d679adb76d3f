#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik::storage {

// Protected storage of small secrets (texts by key) for this app: the value is kept
// encrypted at rest and never written anywhere in the clear. Calls answer at once; an
// error text (empty when it worked) is for the debug log and never contains the value.
class CredentialStore {
 public:
  struct Read {
    std::optional<std::string> value;  // absent when nothing is stored or it cannot be read
    std::string error;                 // why it could not be read; empty when absent or read
  };

  virtual ~CredentialStore() = default;

  virtual Read Get(std::string_view key) = 0;
  [[nodiscard]] virtual std::string Set(std::string_view key, std::string_view value) = 0;
  // Removing a key that is not stored is no error.
  [[nodiscard]] virtual std::string Remove(std::string_view key) = 0;
  // Where the values are kept, for the one start-up log line.
  virtual std::string Description() const = 0;
};

}  // namespace vornik::storage
