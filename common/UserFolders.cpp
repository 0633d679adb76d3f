/*
 * Works out folder paths from the environment by trying sources in a fixed order, where a source
 * that isn't an absolute path just passes the choice to the next. The program's own folders depend
 * on environment variables alone; the download folder may also depend on a settings file and on
 * what exists on disk.
 */
#include "common/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace vornik {
namespace {

struct FolderRule {
  const char* variable;
  const char* underHome;
};

FolderRule RuleFor(UserFolder kind) {
  switch (kind) {
    case UserFolder::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case UserFolder::Data:
      return {"XDG_DATA_HOME", ".local/share"};
    case UserFolder::State:
      return {"XDG_STATE_HOME", ".local/state"};
  }
  return {"XDG_DATA_HOME", ".local/share"};
}

// An empty variable is refused too, since its first character is the terminating zero.
bool IsAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

Expected<std::filesystem::path> UserFolderPath(UserFolder kind) {
  const FolderRule rule = RuleFor(kind);
  if (const char* value = std::getenv(rule.variable); IsAbsolute(value)) {
    return std::filesystem::path(value) / "vornik";
  }
  const char* home = std::getenv("HOME");
  if (!IsAbsolute(home)) {
    return Fail(std::string("neither ") + rule.variable + " nor HOME names an absolute folder");
  }
  return std::filesystem::path(home) / rule.underHome / "vornik";
}

namespace {

// The value of XDG_DOWNLOAD_DIR in a user-dirs.dirs file: XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::filesystem::path FromUserDirs(const std::filesystem::path& file, const std::string& home) {
  // A file that can't be opened ends the loop at once, so it gives the same empty path as one
  // without the entry.
  std::ifstream in(file);
  std::string line;
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR=\"";
  while (std::getline(in, line)) {
    // The key ends in a quote, so without the size check a line holding just the key would pass
    // its opening quote off as the closing one and the length below would wrap around.
    if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (IsAbsolute(value.c_str())) return value;
  }
  return {};
}

}  // namespace

Expected<std::filesystem::path> DownloadFolderPath() {
  if (const char* value = std::getenv("XDG_DOWNLOAD_DIR"); IsAbsolute(value)) return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  // Needed even when XDG_CONFIG_HOME is absolute, because the "$HOME" expansion and the last
  // fallbacks use it.
  if (!IsAbsolute(home)) {
    return Fail("HOME names no absolute folder");
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path configFolder =
      IsAbsolute(config) ? std::filesystem::path(config) : std::filesystem::path(home) / ".config";
  if (auto folder = FromUserDirs(configFolder / "user-dirs.dirs", home); !folder.empty()) return folder;
  std::error_code ignored;
  if (std::filesystem::is_directory(std::filesystem::path(home) / "Downloads", ignored)) {
    return std::filesystem::path(home) / "Downloads";
  }
  return std::filesystem::path(home);
}

}  // namespace vornik
