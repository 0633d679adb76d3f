#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "platform/storage/Preferences.h"

namespace vornik::storage {

// Preferences in one JSON object on disk, members sorted by key: an int is a JSON
// integer, a text a JSON string. Every change rewrites the whole file atomically (a
// temporary file beside it, flushed, renamed over it, the folder flushed), with mode
// 0600 in a folder of mode 0700, so a crash leaves the old or the new file, never a part.
//
//   file at start                           | the app starts with
//   ----------------------------------------|----------------------------------------------
//   missing                                 | no values; the file appears with the first change
//   an object of ints and texts             | those values
//   anything else (not JSON, another shape, | no values; the file is renamed to NAME.bad
//   a number beyond 32 bits, over MaxBytes) | (replacing an older one) and one line is logged
//   unreadable (e.g. no permission)         | no values; one line is logged, the file stays
class JsonFilePreferences final : public Preferences {
 public:
  static constexpr std::size_t MaxBytes = 256 * 1024;

  // Reads the file now; see the table above.
  explicit JsonFilePreferences(std::filesystem::path file);

  // preferences.json in the program's config folder ($XDG_CONFIG_HOME/vornik, falling
  // back to ~/.config/vornik); fails when there is no such folder.
  static Expected<std::filesystem::path> DefaultPath();

  const std::filesystem::path& File() const { return file_; }

  std::optional<int> GetInt(std::string_view key) const override;
  std::optional<std::string> GetString(std::string_view key) const override;
  Expected<void> SetInt(std::string_view key, int value) override;
  Expected<void> SetString(std::string_view key, std::string_view value) override;
  Expected<void> DeleteKey(std::string_view key) override;

 private:
  using Value = std::variant<int, std::string>;

  void Load();
  Expected<void> Write() const;

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace vornik::storage
