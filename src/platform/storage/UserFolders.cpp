/*
 * Finds the program's folder for a kind: a rule gives the variable and the default, and the first
 * absolute base wins.
 */
#include "platform/storage/UserFolders.h"

#include <cstdlib>

namespace vornik::storage {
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
  // Reached only by a value outside the enumerators, which is treated as Data.
  return {"XDG_DATA_HOME", ".local/share"};
}

bool IsAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

std::filesystem::path UserFolderPath(UserFolder kind, std::string& error) {
  const FolderRule rule = RuleFor(kind);
  // XDG_CONFIG_HOME=/cfg gives /cfg/vornik without consulting HOME; unset, empty or relative, it
  // leaves HOME=/home/u to give /home/u/.config/vornik.
  if (const char* value = std::getenv(rule.variable); IsAbsolute(value)) {
    return std::filesystem::path(value) / "vornik";
  }
  const char* home = std::getenv("HOME");
  if (!IsAbsolute(home)) {
    error = std::string("neither ") + rule.variable + " nor HOME names an absolute folder";
    return {};
  }
  return std::filesystem::path(home) / rule.underHome / "vornik";
}

}  // namespace vornik::storage
