/*
 * Tests the JSON preferences through their public calls and through the names, modes and bytes
 * they leave on disk. A change is written during the call that makes it, so a second
 * JsonFilePreferences on the same path can check it while the first still exists. Damaged content
 * is put in place before the object is built, because construction is when the file is read and,
 * if unusable, moved aside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/storage/JsonFilePreferences.h"
#include "StorageTestSupport.h"
#include "support/CaseName.h"

namespace vornik::storage {
namespace {

namespace fs = std::filesystem;

using testing::Contents;
using testing::FilesBelow;
using testing::ModeOf;
using testing::Problem;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteFile;

TEST(JsonFilePreferences, ValuesSurviveANewStartAndKeepTheirKind) {
  TempFolder home;
  const fs::path file = home / "config/vornik/preferences.json";
  {
    JsonFilePreferences preferences(file);
    EXPECT_FALSE(fs::exists(file)) << "nothing is written before the first change";
    EXPECT_EQ(Problem(preferences.SetInt("agb", 1)), "");
    EXPECT_EQ(Problem(preferences.SetInt("rem", 0)), "");
    // The lowest 32-bit int. It is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign applies. One less is the "below_32_bits" case, which is refused.
    EXPECT_EQ(Problem(preferences.SetInt("big", -2147483647 - 1)), "");
    // Quotes and the backslash have to be escaped in JSON and come back unescaped; the ö is a
    // multi-byte character.
    EXPECT_EQ(Problem(preferences.SetString("mail", "jörg@example.de \"quoted\" \\")), "");
    EXPECT_EQ(Problem(preferences.SetString("empty", "")), "");
    EXPECT_EQ(Problem(preferences.SetInt("dsgvo", 1)), "");
    EXPECT_EQ(Problem(preferences.SetInt("dsgvo", 0)), "") << "a second write replaces the first";
  }
  JsonFilePreferences again(file);
  EXPECT_EQ(again.GetInt("agb"), 1);
  EXPECT_EQ(again.GetInt("rem"), 0);
  EXPECT_EQ(again.GetInt("dsgvo"), 0);
  EXPECT_EQ(again.GetInt("big"), -2147483647 - 1);
  EXPECT_EQ(again.GetString("mail"), "jörg@example.de \"quoted\" \\");
  // An empty string has to come back as a value: nullopt would not compare equal to "". The same
  // goes for the 0 stored under "rem".
  EXPECT_EQ(again.GetString("empty"), "");
  // A key holds one kind; the other kind reads as absent, and so does an unknown key.
  EXPECT_EQ(again.GetString("agb"), std::nullopt);
  EXPECT_EQ(again.GetInt("mail"), std::nullopt);
  EXPECT_EQ(again.GetInt("missing"), std::nullopt);
  // A value may change its kind.
  EXPECT_EQ(Problem(again.SetString("agb", "yes")), "");
  // Read by a new object while "again" is still alive, so the change must reach the file within
  // SetString and not at destruction.
  EXPECT_EQ(JsonFilePreferences(file).GetString("agb"), "yes");
  EXPECT_EQ(JsonFilePreferences(file).GetInt("agb"), std::nullopt);
}

TEST(JsonFilePreferences, DeletedKeysStayDeletedAndDeletingNothingWritesNothing) {
  TempFolder home;
  const fs::path file = home / "preferences.json";
  JsonFilePreferences preferences(file);
  ASSERT_EQ(Problem(preferences.SetString("password", "legacy")), "");
  ASSERT_EQ(Problem(preferences.SetInt("rem", 1)), "");
  EXPECT_EQ(Problem(preferences.DeleteKey("password")), "");
  EXPECT_EQ(preferences.GetString("password"), std::nullopt);
  // Searches the raw text, so a value left behind anywhere in the file would be found, even if the
  // key no longer reads.
  EXPECT_EQ(Contents(file).find("legacy"), std::string::npos) << Contents(file);
  EXPECT_EQ(JsonFilePreferences(file).GetString("password"), std::nullopt);
  EXPECT_EQ(JsonFilePreferences(file).GetInt("rem"), 1);

  // Taken away behind the object's back. If deleting an unknown key wrote anything, the file would
  // reappear with "rem" in it.
  fs::remove(file);
  EXPECT_EQ(Problem(preferences.DeleteKey("never-there")), "");
  EXPECT_FALSE(fs::exists(file));
}

TEST(JsonFilePreferences, TheFileIsOwnerOnlyWhateverTheUmaskAndNoTemporaryFileStays) {
  TempFolder home;
  const fs::path file = home / "a/b/preferences.json";
  const mode_t previous = ::umask(0);
  JsonFilePreferences preferences(file);
  // Writes 0, 1, 0, 1, 0, so each call changes the value. After the first, each one replaces an
  // existing file, and the mode must hold for the replacement too.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Problem(preferences.SetInt("agb", i % 2)), "");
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
  const std::string problem = Problem(preferences.SetInt("agb", 1));
  EXPECT_NE(problem.find("not-a-folder"), std::string::npos) << problem;
  // The failed write does not undo the change in memory: the caller gets the message, and this
  // object goes on answering with the new value.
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
  // Construction and two reads give one line: the file is judged once, not again at each Get.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("damaged"), std::string::npos) << log.Lines()[0];
  EXPECT_NE(log.Lines()[0].find("preferences.json.bad"), std::string::npos) << log.Lines()[0];

  // The next change writes a sound file again.
  ASSERT_EQ(Problem(preferences.SetInt("agb", 1)), "");
  EXPECT_EQ(JsonFilePreferences(file).GetInt("agb"), 1);
}

// Valid JSON with a permitted kind of value, so only its size can have it refused. The frame adds
// 9 bytes before and 2 after, giving MaxBytes + 11 in total.
std::string Oversized() {
  std::string text = "{\"mail\":\"";
  text.append(JsonFilePreferences::MaxBytes, 'a');
  return text + "\"}";
}

// The first three contents do not parse, and the array parses but is not an object. The next four
// are objects holding a value that is neither a string nor a whole number. The two range cases lie
// just outside an int: 2147483647 + 1 and -2147483648 - 1. One unsuitable value is enough to have
// the whole file moved aside.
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
  // Building the object is all it takes: "new{" does not parse and is moved over the older copy,
  // so only the latest bad file is kept.
  JsonFilePreferences preferences(home / "preferences.json");
  EXPECT_EQ(Contents(home / "preferences.json.bad"), "new{");
}

TEST(JsonFilePreferences, DefaultPathIsInTheConfigFolder) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/x/conf");
  // ValueOr turns a failure into an empty path, which then simply fails the comparison.
  EXPECT_EQ(JsonFilePreferences::DefaultPath().ValueOr(fs::path()), fs::path("/x/conf/vornik/preferences.json"));
  // Nests on the same variable: this one remembers "/x/conf" and is destroyed first, after which
  // xdg puts back the value from before the test.
  ScopedEnv noXdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv noHome("HOME", std::nullopt);
  // With neither variable set there is no base folder, and the answer is an error rather than a
  // relative path.
  const auto none = JsonFilePreferences::DefaultPath();
  ASSERT_FALSE(none.Ok());
  EXPECT_FALSE(none.Error().message.empty());
}

}  // namespace
}  // namespace vornik::storage
