/*
 * Checks how the per-user folders are found from environment variables and the desktop's settings
 * file. A table drives UserFolderPath: each row sets one XDG variable and HOME, then compares the
 * path or the error message. A second test leads DownloadFolderPath through its sources in one
 * temporary home. Its stages build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/UserFolders.h"
#include "platform/storage/StorageTestSupport.h"
#include "support/CaseName.h"

namespace vornik {
namespace {

namespace fs = std::filesystem;

using storage::testing::ScopedEnv;
using storage::testing::TempFolder;
using storage::testing::WriteFile;

struct FolderCase {
  std::string name;
  UserFolder kind;
  // A nullopt stands for a variable that is not set, "" for one set to nothing; the table expects
  // both to fall back to the home folder.
  std::optional<std::string> variableValue;  // of the kind's XDG variable
  std::optional<std::string> home;
  std::string expected;  // empty: no folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UserFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFolders, FollowTheXdgRules) {
  const FolderCase& c = GetParam();
  // The name is needed twice: to set the variable and to build the error message expected below.
  const char* variable = c.kind == UserFolder::Config ? "XDG_CONFIG_HOME"
                         : c.kind == UserFolder::Data ? "XDG_DATA_HOME"
                                                      : "XDG_STATE_HOME";
  ScopedEnv xdg(variable, c.variableValue);
  ScopedEnv home("HOME", c.home);
  const auto folder = UserFolderPath(c.kind);
  ASSERT_EQ(folder.Ok(), !c.expected.empty()) << (folder ? folder->string() : folder.Error().message);
  if (folder) {
    EXPECT_EQ(folder->string(), c.expected);
  } else {
    EXPECT_EQ(folder.Error().message, std::string("neither ") + variable + " nor HOME names an absolute folder");
  }
}

// An absolute variable wins and gets "/vornik" appended: "/x/data" becomes "/x/data/vornik".
// Otherwise the kind's default below HOME is used, here "/home/u/.local/share/vornik". A relative
// HOME counts as none.
INSTANTIATE_TEST_SUITE_P(
    Rules, UserFolders,
    ::testing::Values(
        FolderCase{"config_from_variable", UserFolder::Config, "/x/conf", "/home/u", "/x/conf/vornik"},
        FolderCase{"config_under_home", UserFolder::Config, std::nullopt, "/home/u", "/home/u/.config/vornik"},
        FolderCase{"config_relative_variable_ignored", UserFolder::Config, "conf", "/home/u", "/home/u/.config/vornik"},
        FolderCase{"config_empty_variable_ignored", UserFolder::Config, "", "/home/u", "/home/u/.config/vornik"},
        FolderCase{"data_from_variable", UserFolder::Data, "/x/data", "/home/u", "/x/data/vornik"},
        FolderCase{"data_under_home", UserFolder::Data, std::nullopt, "/home/u", "/home/u/.local/share/vornik"},
        FolderCase{"state_from_variable", UserFolder::State, "/x/state", "/home/u", "/x/state/vornik"},
        FolderCase{"state_under_home", UserFolder::State, std::nullopt, "/home/u", "/home/u/.local/state/vornik"},
        FolderCase{"variable_without_home", UserFolder::State, "/x/state", std::nullopt, "/x/state/vornik"},
        FolderCase{"no_home", UserFolder::Config, std::nullopt, std::nullopt, ""},
        FolderCase{"relative_home", UserFolder::Data, std::nullopt, "home/u", ""}),
    vornik::testing::ByName{});

// Where "Als CSV speichern" puts the file: the variable, the desktop's user-dirs.dirs, the
// Downloads folder when there is one, else home.
TEST(UserFolders, TheDownloadFolderFollowsTheDesktopsSetting) {
  TempFolder home;
  // With this variable unset the settings file is looked for in the .config folder of the
  // temporary home.
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv homeVariable("HOME", home.Path().string());
  {
    ScopedEnv download("XDG_DOWNLOAD_DIR", std::nullopt);
    // ValueOr turns a failed lookup into an empty path, which then shows up as a plain mismatch.
    EXPECT_EQ(DownloadFolderPath().ValueOr(fs::path()), home.Path()) << "no Downloads folder: home";
    fs::create_directories(home / "Downloads");
    EXPECT_EQ(DownloadFolderPath().ValueOr(fs::path()), home / "Downloads");
    fs::create_directories(home / ".config");
    // The comment and the desktop entry come first, so the lookup has to pass over them. The
    // folder "Herunterladen" is never created, yet the setting outranks the existing Downloads
    // folder.
    WriteFile(home / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n");
    EXPECT_EQ(DownloadFolderPath().ValueOr(fs::path()), (home / "Herunterladen").string());
  }
  // The variable outranks the file, and its folder does not exist here either.
  ScopedEnv download("XDG_DOWNLOAD_DIR", "/x/dl");
  EXPECT_EQ(DownloadFolderPath().ValueOr(fs::path()), "/x/dl");
  ScopedEnv relative("XDG_DOWNLOAD_DIR", "dl");
  EXPECT_EQ(DownloadFolderPath().ValueOr(fs::path()), (home / "Herunterladen").string())
      << "a relative value counts as unset";
  // HOME goes last: the variable is still the relative "dl", so no source is left and the lookup
  // must fail.
  ScopedEnv noHome("HOME", std::nullopt);
  const auto none = DownloadFolderPath();
  ASSERT_FALSE(none.Ok());
  EXPECT_EQ(none.Error().message, "HOME names no absolute folder");
}

}  // namespace
}  // namespace vornik
