#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/storage/JsonFilePreferences.h"
#include "platform/storage/UserFolders.h"
#include "StorageTestSupport.h"
#include "support/CaseName.h"

namespace vornik::storage {
namespace {

namespace fs = std::filesystem;

using testing::Contents;
using testing::FilesBelow;
using testing::ModeOf;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteFile;

TEST(JsonFilePreferences, ValuesSurviveANewStartAndKeepTheirKind) {
  TempFolder home;
  const fs::path file = home / "config/vornik/preferences.json";
  {
    JsonFilePreferences preferences(file);
    EXPECT_FALSE(fs::exists(file)) << "nothing is written before the first change";
    EXPECT_EQ(preferences.SetInt("agb", 1), "");
    EXPECT_EQ(preferences.SetInt("rem", 0), "");
    EXPECT_EQ(preferences.SetInt("big", -2147483647 - 1), "");
    EXPECT_EQ(preferences.SetString("mail", "jörg@example.de \"quoted\" \\"), "");
    EXPECT_EQ(preferences.SetString("empty", ""), "");
    EXPECT_EQ(preferences.SetInt("dsgvo", 1), "");
    EXPECT_EQ(preferences.SetInt("dsgvo", 0), "") << "a second write replaces the first";
  }
  JsonFilePreferences again(file);
  EXPECT_EQ(again.GetInt("agb"), 1);
  EXPECT_EQ(again.GetInt("rem"), 0);
  EXPECT_EQ(again.GetInt("dsgvo"), 0);
  EXPECT_EQ(again.GetInt("big"), -2147483647 - 1);
  EXPECT_EQ(again.GetString("mail"), "jörg@example.de \"quoted\" \\");
  EXPECT_EQ(again.GetString("empty"), "");
  // A key holds one kind; the other kind reads as absent, and so does an unknown key.
  EXPECT_EQ(again.GetString("agb"), std::nullopt);
  EXPECT_EQ(again.GetInt("mail"), std::nullopt);
  EXPECT_EQ(again.GetInt("missing"), std::nullopt);
  // A value may change its kind.
  EXPECT_EQ(again.SetString("agb", "yes"), "");
  EXPECT_EQ(JsonFilePreferences(file).GetString("agb"), "yes");
  EXPECT_EQ(JsonFilePreferences(file).GetInt("agb"), std::nullopt);
}

TEST(JsonFilePreferences, DeletedKeysStayDeletedAndDeletingNothingWritesNothing) {
  TempFolder home;
  const fs::path file = home / "preferences.json";
  JsonFilePreferences preferences(file);
  ASSERT_EQ(preferences.SetString("password", "legacy"), "");
  ASSERT_EQ(preferences.SetInt("rem", 1), "");
  EXPECT_EQ(preferences.DeleteKey("password"), "");
  EXPECT_EQ(preferences.GetString("password"), std::nullopt);
  EXPECT_EQ(Contents(file).find("legacy"), std::string::npos) << Contents(file);
  EXPECT_EQ(JsonFilePreferences(file).GetString("password"), std::nullopt);
  EXPECT_EQ(JsonFilePreferences(file).GetInt("rem"), 1);

  fs::remove(file);
  EXPECT_EQ(preferences.DeleteKey("never-there"), "");
  EXPECT_FALSE(fs::exists(file));
}

TEST(JsonFilePreferences, TheFileIsOwnerOnlyWhateverTheUmaskAndNoTemporaryFileStays) {
  TempFolder home;
  const fs::path file = home / "a/b/preferences.json";
  const mode_t previous = ::umask(0);
  JsonFilePreferences preferences(file);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(preferences.SetInt("agb", i % 2), "");
  ::umask(previous);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(home / "a/b"), 0700u);
  EXPECT_EQ(FilesBelow(home.Path()), std::vector<fs::path>{file}) << "each write replaces the file by renaming";
  EXPECT_TRUE(nlohmann::json::parse(Contents(file)).is_object());
}

TEST(JsonFilePreferences, AChangeThatCannotBeWrittenIsReportedAndKeptForThisRun) {
  TempFolder home;
  WriteFile(home / "not-a-folder", "x");
  JsonFilePreferences preferences(home / "not-a-folder/preferences.json");
  std::string problem = preferences.SetInt("agb", 1);
  EXPECT_NE(problem.find("not-a-folder"), std::string::npos) << problem;
  EXPECT_EQ(preferences.GetInt("agb"), 1);
}

struct DamagedCase {
  std::string name;
  std::string content;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedPreferences : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPreferences, AreMovedAsideLoggedAndTheAppStartsWithout) {
  TempFolder home;
  const fs::path file = home / "preferences.json";
  WriteFile(file, GetParam().content);
  LogCapture log;
  JsonFilePreferences preferences(file);
  EXPECT_EQ(preferences.GetInt("agb"), std::nullopt);
  EXPECT_EQ(preferences.GetString("mail"), std::nullopt);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Contents(home / "preferences.json.bad"), GetParam().content) << "kept for the user to look at";
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("damaged"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("preferences.json.bad"), std::string::npos) << log.Lines()[0];

  // The next change writes a sound file again.
  ASSERT_EQ(preferences.SetInt("agb", 1), "");
  EXPECT_EQ(JsonFilePreferences(file).GetInt("agb"), 1);
}

std::string Oversized() {
  std::string text = "{\"mail\":\"";
  text.append(JsonFilePreferences::MaxBytes, 'a');
  return text + "\"}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedPreferences,
    ::testing::Values(DamagedCase{"empty_file", ""}, DamagedCase{"cut_short", "{\"agb\":1,\"ma"},
                      DamagedCase{"not_json", "agb=1\n"}, DamagedCase{"array", "[1,2]"},
                      DamagedCase{"nested_object", "{\"agb\":{\"on\":1}}"}, DamagedCase{"fraction", "{\"agb\":1.5}"},
                      DamagedCase{"boolean", "{\"agb\":true}"}, DamagedCase{"null", "{\"agb\":null}"},
                      DamagedCase{"beyond_32_bits", "{\"agb\":2147483648}"},
                      DamagedCase{"below_32_bits", "{\"agb\":-2147483649}"}, DamagedCase{"oversized", Oversized()}),
    vornik::testing::ByName{});

TEST(JsonFilePreferences, AnOlderBadFileIsReplacedByTheNewOne) {
  TempFolder home;
  WriteFile(home / "preferences.json.bad", "old");
  WriteFile(home / "preferences.json", "new{");
  JsonFilePreferences preferences(home / "preferences.json");
  EXPECT_EQ(Contents(home / "preferences.json.bad"), "new{");
}

struct FolderCase {
  std::string name;
  UserFolder kind;
  std::optional<std::string> variableValue;  // of the kind's XDG variable
  std::optional<std::string> home;
  std::string expected;  // empty: no folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UserFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFolders, FollowTheXdgRules) {
  const FolderCase& c = GetParam();
  const char* variable = c.kind == UserFolder::Config ? "XDG_CONFIG_HOME"
                         : c.kind == UserFolder::Data ? "XDG_DATA_HOME"
                                                      : "XDG_STATE_HOME";
  ScopedEnv xdg(variable, c.variableValue);
  ScopedEnv home("HOME", c.home);
  std::string error;
  fs::path folder = UserFolderPath(c.kind, error);
  EXPECT_EQ(folder.string(), c.expected);
  EXPECT_EQ(error.empty(), !c.expected.empty()) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UserFolders,
    ::testing::Values(
        FolderCase{"config_from_variable", UserFolder::Config, "/x/conf", "/home/u", "/x/conf/vornik"},
        FolderCase{"config_under_home", UserFolder::Config, std::nullopt, "/home/u", "/home/u/.config/vornik"},
        FolderCase{"config_relative_variable_ignored", UserFolder::Config, "conf", "/home/u",
                   "/home/u/.config/vornik"},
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
  ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv homeVariable("HOME", home.Path().string());
  std::string error;
  {
    ScopedEnv download("XDG_DOWNLOAD_DIR", std::nullopt);
    EXPECT_EQ(DownloadFolderPath(error), home.Path()) << "no Downloads folder: home";
    fs::create_directories(home / "Downloads");
    EXPECT_EQ(DownloadFolderPath(error), home / "Downloads");
    fs::create_directories(home / ".config");
    WriteFile(home / ".config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n");
    EXPECT_EQ(DownloadFolderPath(error), (home / "Herunterladen").string());
  }
  ScopedEnv download("XDG_DOWNLOAD_DIR", "/x/dl");
  EXPECT_EQ(DownloadFolderPath(error), "/x/dl");
  ScopedEnv relative("XDG_DOWNLOAD_DIR", "dl");
  EXPECT_EQ(DownloadFolderPath(error), (home / "Herunterladen").string()) << "a relative value counts as unset";
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_EQ(DownloadFolderPath(error), "");
  EXPECT_FALSE(error.empty());
}

TEST(JsonFilePreferences, DefaultPathIsInTheConfigFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x/conf");
  std::string error;
  EXPECT_EQ(JsonFilePreferences::DefaultPath(error), fs::path("/x/conf/vornik/preferences.json"));
  ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_TRUE(JsonFilePreferences::DefaultPath(error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vornik::storage
