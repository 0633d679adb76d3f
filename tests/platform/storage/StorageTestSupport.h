#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/Expected.h"

namespace vornik::storage::testing {

namespace fs = std::filesystem;

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "vornik-storage") {
    std::random_device random;
    // Two random numbers are joined to make a clash between test processes running at the same
    // time unlikely.
    path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // The old value is copied into a string at once, because the pointer from getenv may become
    // invalid when the variable is changed below.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    // An empty string still sets the variable, to an empty value; only nullopt removes it.
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Returns 0 when the path cannot be examined, so a comparison with an expected mode such as 0600
// fails for a missing file.
inline unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Every regular file below `folder` whose bytes contain `needle`, as `grep -r` finds them.
inline std::vector<fs::path> FilesContaining(const fs::path& folder, const std::string& needle) {
  std::vector<fs::path> found;
  std::error_code error;
  // With an error code the walk ends instead of throwing, and a folder that cannot be opened gives
  // an empty result. A caller that expects no match should therefore also check that there were
  // files to search.
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    if (it->is_regular_file() && Contents(it->path()).find(needle) != std::string::npos) found.push_back(it->path());
  }
  return found;
}

// Every regular file below `folder`.
inline std::vector<fs::path> FilesBelow(const fs::path& folder) {
  // The order of the result is unspecified, so sort it before comparing more than one path.
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) found.push_back(entry.path());
  }
  return found;
}

// A write's message when it failed, empty when it worked.
inline std::string Problem(const Expected<void>& done) { return done ? std::string() : done.Error().message; }

// The value a read found; nothing when none is stored or it could not be read.
inline std::optional<std::string> ValueOf(const Expected<std::optional<std::string>>& read) {
  return read ? *read : std::nullopt;
}

// Why a read failed, empty when it did not.
inline std::string ErrorOf(const Expected<std::optional<std::string>>& read) {
  return read ? std::string() : read.Error().message;
}

}  // namespace vornik::storage::testing
