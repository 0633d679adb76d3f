/*
 * Keeps preferences in a map in memory that is filled once, at construction, from a JSON file.
 * Reads answer from the map and never touch the disk. A change alters the map first and then
 * writes all of it out again. The whole document is checked before the first value is taken over,
 * so a file is loaded completely or not at all.
 */
#include "platform/storage/JsonFilePreferences.h"

#include <cerrno>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/UserFolders.h"
#include "platform/files/PrivateFiles.h"
#include "platform/files/SmallFile.h"
#include "platform/log/Log.h"

namespace vornik::storage {
namespace {

using Json = nlohmann::json;

// Why the text is not an object of ints and texts; empty when it is.
std::string CheckShape(const Json& document) {
  if (!document.is_object()) {
    return "not a JSON object";
  }
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) {
      continue;
    }
    if (value.is_number_integer()) {
      // The parser stores non-negative integers as unsigned, and these are compared as such: read
      // as signed, 18446744073709551615 would turn into -1 and pass. So 2147483647 and -2147483648
      // fit, while 2147483648 does not.
      const bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (fits) {
        continue;
      }
      return "the value of \"" + key + "\" is beyond 32 bits";
    }
    return "the value of \"" + key + "\" is neither an integer nor a text";
  }
  return {};
}

}  // namespace

JsonFilePreferences::JsonFilePreferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

Expected<std::filesystem::path> JsonFilePreferences::DefaultPath() {
  return TRY(UserFolderPath(UserFolder::Config)) / "preferences.json";
}

// Leaves the map empty on every early return. Problems are logged rather than returned, since the
// constructor that calls this has no result to carry them.
void JsonFilePreferences::Load() {
  values_.clear();
  const auto read = files::ReadSmallFile(file_, MaxBytes);
  if (read && !*read) {
    return;  // no file yet
  }
  // A file too large is damaged like one that is no JSON; one that cannot be read is left.
  if (!read && read.Error().code != EFBIG) {
    Log::Write("Preferences not read: " + read.Error().message);
    return;
  }
  // Beyond this point a failed read can only mean a file over the limit; its message becomes the
  // problem, which also keeps the parse below from using a missing text.
  std::string problem = read ? std::string() : read.Error().message;
  Json document;
  if (problem.empty()) {
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
    document = Json::parse(**read, nullptr, false);
    problem = document.is_discarded() ? "not valid JSON" : CheckShape(document);
  }
  if (!problem.empty()) {
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::error_code moveError;
    // Moving the file away keeps its content from being overwritten by the next change. The error
    // code form does not throw, so a failed rename is merely logged.
    std::filesystem::rename(file_, aside, moveError);
    Log::Write(
        "Preferences file " + file_.string() + " is damaged (" + problem + "); " +
        (moveError ? "it could not be moved aside: " + moveError.message() : "moved aside to " + aside.string()) +
        "; starting without preferences");
    return;
  }
  for (const auto& [key, value] : document.items()) {
    if (value.is_string()) {
      values_.emplace(key, value.get<std::string>());
    } else {
      // The narrowing loses nothing, because CheckShape has refused every integer outside the
      // range of int.
      values_.emplace(key, static_cast<int>(value.get<std::int64_t>()));
    }
  }
}

Expected<void> JsonFilePreferences::Write() const {
  Json document = Json::object();
  for (const auto& [key, value] : values_) {
    if (const int* number = std::get_if<int>(&value)) {
      document[key] = *number;
    } else {
      document[key] = std::get<std::string>(value);
    }
  }
  // Texts are kept as given; bytes that are not UTF-8 are written as U+FFFD rather than
  // making the whole file unwritable.
  std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  TRY(files::CreatePrivateFolders(file_.parent_path()));
  return files::WritePrivateFileAtomically(file_, text);
}

std::optional<int> JsonFilePreferences::GetInt(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  // A key that holds a text counts as absent here; nothing is converted, so "5" does not become 5.
  if (const int* number = std::get_if<int>(&found->second)) return *number;
  return std::nullopt;
}

std::optional<std::string> JsonFilePreferences::GetString(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  if (const std::string* text = std::get_if<std::string>(&found->second)) return *text;
  return std::nullopt;
}

Expected<void> JsonFilePreferences::SetInt(std::string_view key, int value) {
  // The map changes before the write, so after a failed write the new value still answers reads
  // and goes out with the next write that succeeds. An earlier value of the other type is
  // replaced.
  values_.insert_or_assign(std::string(key), Value(value));
  return Write();
}

Expected<void> JsonFilePreferences::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
  return Write();
}

Expected<void> JsonFilePreferences::DeleteKey(std::string_view key) {
  auto found = values_.find(key);
  // Deleting an absent key succeeds without rewriting the file.
  if (found == values_.end()) return {};
  values_.erase(found);
  return Write();
}

}  // namespace vornik::storage
