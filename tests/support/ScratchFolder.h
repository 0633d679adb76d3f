#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vornik::testing {

// A folder that only this test uses, made with a name no other process can have (mkdtemp)
// in the temporary folder, and removed with everything in it at the end of the scope.
// A fixed name there would be shared by every run of the suite at the same time (another
// worktree, another preset), and one run's clean-up would remove the other's files.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "vornik-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vornik::testing
