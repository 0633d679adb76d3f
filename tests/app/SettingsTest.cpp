/*
 * Checks how command line flags and VORNIK_ environment variables become settings. Parse stands in
 * for the program's start and gives back an outcome that holds either settings, or a message and
 * an exit code: 2 for a bad value, 0 for the help. The environment belongs to the whole process,
 * so each test that sets a variable removes it again straight after parsing, before any check can
 * end the test early.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/Settings.h"

namespace vornik::app {
namespace {

// Puts the program name in front, as in a real argument list, so the cases can name just the
// flags. The vector is taken by value, and the insertion changes only this copy.
SettingsOutcome Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vornik");
  return ParseSettings(static_cast<int>(args.size()), args.data());
}

TEST(Settings, DefaultsRunOfflineAgainstTheDemoCarAndTheEmbeddedBackend) {
  auto outcome = Parse({});
  // Stops here when there are no settings, because the lines below reach through them.
  ASSERT_TRUE(outcome.settings);
  EXPECT_TRUE(outcome.settings->UsesEmbeddedBackend());
  EXPECT_EQ(outcome.settings->EmbeddedDatabasePath(), "");
  EXPECT_EQ(outcome.settings->carDataUrl, "http://127.0.0.1:8471");
  EXPECT_EQ(outcome.settings->screenHeight, 2400);
  EXPECT_EQ(outcome.settings->carDataInterval, 30);
  EXPECT_FALSE(outcome.settings->headless);
}

TEST(Settings, FlagsAreReadAndTrailingSlashesDropped) {
  // --headless is needed for more than its own sake: --screenshot is refused without it.
  auto outcome = Parse({"--backend", "https://cloud.example:8443", "--car-data", "https://car.example/",
                        "--screen-height", "1920", "--headless", "--screenshot", "/tmp/shot.png"});
  ASSERT_TRUE(outcome.settings) << outcome.message;
  EXPECT_FALSE(outcome.settings->UsesEmbeddedBackend());
  EXPECT_EQ(outcome.settings->carDataUrl, "https://car.example");
  EXPECT_EQ(outcome.settings->screenHeight, 1920);
  EXPECT_EQ(outcome.settings->screenshotPath, "/tmp/shot.png");
}

TEST(Settings, EnvironmentIsTheFallbackOfAFlag) {
  ::setenv("VORNIK_CAR_DATA", "http://127.0.0.1:9999", 1);
  auto fromEnv = Parse({});
  // Parsed while the variable is still set, so the result 7777 shows that the flag beats the
  // environment and not merely that it is read.
  auto fromFlag = Parse({"--car-data", "http://127.0.0.1:7777"});
  ::unsetenv("VORNIK_CAR_DATA");
  ASSERT_TRUE(fromEnv.settings);
  EXPECT_EQ(fromEnv.settings->carDataUrl, "http://127.0.0.1:9999");
  ASSERT_TRUE(fromFlag.settings);
  EXPECT_EQ(fromFlag.settings->carDataUrl, "http://127.0.0.1:7777");
}

// `messagePart` needs to be only a piece of the message, enough to show which setting was refused
// and mostly why.
struct BadCase {
  std::vector<const char*> args;
  const char* messagePart;
};

TEST(Settings, ABadSettingStopsWithAClearMessage) {
  const BadCase cases[] = {
      {{"--car-data", "ftp://car.example"}, "--car-data must start with http:// or https://"},
      {{"--car-data", "https://"}, "--car-data has no host"},
      {{"--fuel-site", "https://x.example/?a=1"}, "--fuel-site must not carry a query"},
      {{"--map-service", "https://x .example"}, "--map-service must not contain spaces"},
      {{"--backend", "sqlite"}, "--backend must be"},
      {{"--backend", "embedded:/no/such/folder/db.sqlite"}, "does not exist"},
      {{"--screen-height", "12"}, "screen-height"},
      {{"--screen-height", "tall"}, "screen-height"},
      {{"--script", "/no/such/script.vs"}, "script"},
      {{"--screenshot", "/tmp/x.png"}, "--screenshot needs --headless"},
      {{"--no-such-flag"}, "no-such-flag"},
      {{"--location", "48.8"}, "--location must be LAT,LON"},
      {{"--location", "91,11"}, "--location must be LAT,LON"},
      {{"--location", "48,-181"}, "--location must be LAT,LON"},
      {{"--location", "48,11x"}, "--location must be LAT,LON"},
      {{"--location", "on"}, "--location must be LAT,LON"},
      {{"--credentials", "keyring"}, "--credentials"},
      {{"--theme", "night"}, "--theme"},
      {{"--backend-ca", "/no/such/ca.pem"}, "--backend-ca"},
      {{"--seed", "-1"}, "--seed: must be a whole number from 0 to 2^64\u22121, not -1"},
      {{"--seed", "seven"}, "--seed: must be a whole number from 0 to 2^64\u22121, not seven"},
      {{"--seed", "18446744073709551616"},
       "--seed: must be a whole number from 0 to 2^64\u22121, not 18446744073709551616"},
      {{"--seed", "4.5"}, "--seed: must be a whole number"},
      {{"--seed", "+3"}, "--seed: must be a whole number"},
      {{"--car-data-interval", "4"}, "--car-data-interval must be 0 (off) or 5 to 86400 seconds, not 4"},
      {{"--car-data-interval", "-5"}, "--car-data-interval must be 0 (off) or 5 to 86400 seconds, not -5"},
      {{"--car-data-interval", "86401"}, "--car-data-interval must be 0 (off) or 5 to 86400 seconds, not 86401"},
      {{"--car-data-interval", "often"}, "car-data-interval"},
      {{"--car-data-interval", "7.5"}, "car-data-interval"},
      {{"--history-days", "-1"}, "--history-days"},
      {{"--history-days", "3651"}, "--history-days"},
      {{"--history-days", "many"}, "--history-days"},
      {{"--export-history", "B1"}, "--export-history"},
      {{"--text-scale", "0.84"}, "--text-scale must be a number from 0.85 to 2.0, not 0.84"},
      {{"--text-scale", "2.01"}, "--text-scale must be a number from 0.85 to 2.0, not 2.01"},
      {{"--text-scale", "-1"}, "--text-scale must be a number from 0.85 to 2.0, not -1"},
      {{"--text-scale", "nan"}, "text-scale"},
      {{"--text-scale", "large"}, "text-scale"},
      {{"--text-scale", ""}, "text-scale"},
  };
  for (const auto& c : cases) {
    auto outcome = Parse(c.args);
    EXPECT_FALSE(outcome.settings) << c.messagePart;
    // Every bad value ends with the same code, whichever setting it belongs to.
    EXPECT_EQ(outcome.exitCode, 2) << c.messagePart;
    EXPECT_NE(outcome.message.find(c.messagePart), std::string::npos) << outcome.message;
  }
}

TEST(Settings, LocationIsGeoClueOffOrAFixedPosition) {
  auto byDefault = Parse({});
  ASSERT_TRUE(byDefault.settings);
  // Not given stays an empty text, which keeps it apart from "off" below.
  EXPECT_EQ(byDefault.settings->location, "");
  EXPECT_FALSE(byDefault.settings->fixedLocation);
  auto off = Parse({"--location", "off"});
  ASSERT_TRUE(off.settings);
  EXPECT_EQ(off.settings->location, "off");
  // Only a LAT,LON pair fills fixedLocation; the word "off" leaves it unset.
  EXPECT_FALSE(off.settings->fixedLocation);
  ::setenv("VORNIK_LOCATION", "52.52,-13.405", 1);
  auto fixed = Parse({});
  ::unsetenv("VORNIK_LOCATION");
  ASSERT_TRUE(fixed.settings) << fixed.message;
  // Checked on its own before the pair is read through it. Latitude comes first, and the minus
  // sign of the longitude must survive the parsing.
  ASSERT_TRUE(fixed.settings->fixedLocation);
  EXPECT_FLOAT_EQ(fixed.settings->fixedLocation->first, 52.52f);
  EXPECT_FLOAT_EQ(fixed.settings->fixedLocation->second, -13.405f);
}

TEST(Settings, CredentialsAreChosenByDefaultOrForcedByFlagOrEnvironment) {
  auto byDefault = Parse({});
  ASSERT_TRUE(byDefault.settings);
  // Empty means that neither flag nor variable made a choice.
  EXPECT_EQ(byDefault.settings->credentials, "");
  auto file = Parse({"--credentials", "file"});
  ASSERT_TRUE(file.settings) << file.message;
  EXPECT_EQ(file.settings->credentials, "file");
  ::setenv("VORNIK_CREDENTIALS", "secret-service", 1);
  auto fromEnv = Parse({});
  ::unsetenv("VORNIK_CREDENTIALS");
  ASSERT_TRUE(fromEnv.settings) << fromEnv.message;
  EXPECT_EQ(fromEnv.settings->credentials, "secret-service");
}

TEST(Settings, ThemeFollowsTheDesktopByDefaultOrIsFixedByFlagOrEnvironment) {
  auto byDefault = Parse({});
  ASSERT_TRUE(byDefault.settings);
  EXPECT_EQ(byDefault.settings->theme, "system");
  auto dark = Parse({"--theme", "dark"});
  ASSERT_TRUE(dark.settings) << dark.message;
  EXPECT_EQ(dark.settings->theme, "dark");
  ::setenv("VORNIK_THEME", "light", 1);
  auto fromEnv = Parse({});
  // The flag asks for what is the default anyway, while the environment says "light". It must
  // still win, so a flag that was given has to be told apart from one that was not.
  auto flagWins = Parse({"--theme", "system"});
  ::unsetenv("VORNIK_THEME");
  ASSERT_TRUE(fromEnv.settings) << fromEnv.message;
  EXPECT_EQ(fromEnv.settings->theme, "light");
  ASSERT_TRUE(flagWins.settings) << flagWins.message;
  EXPECT_EQ(flagWins.settings->theme, "system");
}

TEST(Settings, SeedComesFromTheFlagOrTheEnvironment) {
  auto byDefault = Parse({});
  ASSERT_TRUE(byDefault.settings);
  EXPECT_FALSE(byDefault.settings->seed);
  EXPECT_FALSE(byDefault.settings->verbose);
  // 2^64−1, the largest seed allowed; the next number up is among the refused ones above.
  auto flag = Parse({"--seed", "18446744073709551615", "--verbose"});
  ASSERT_TRUE(flag.settings) << flag.message;
  EXPECT_EQ(flag.settings->seed, 18446744073709551615ull);
  EXPECT_TRUE(flag.settings->verbose);
  ::setenv("VORNIK_SEED", "42", 1);
  auto fromEnv = Parse({});
  ::unsetenv("VORNIK_SEED");
  ASSERT_TRUE(fromEnv.settings) << fromEnv.message;
  EXPECT_EQ(fromEnv.settings->seed, 42u);
}

TEST(Settings, CarDataIntervalIsOffOrAtLeastFiveSeconds) {
  struct IntervalCase {
    const char* flag;  // nullptr: not given
    const char* env;   // nullptr: not set
    int interval;
  };
  // Covers 0 for off, both ends of the range from 5 to 86400, the environment alone, and a row
  // with both, where the flag's 7 wins over 12.
  const IntervalCase cases[] = {
      {nullptr, nullptr, 30},    {"0", nullptr, 0},   {"5", nullptr, 5},
      {"86400", nullptr, 86400}, {nullptr, "12", 12}, {"7", "12", 7},
  };
  for (const auto& c : cases) {
    // Set for this one parse and removed right after it, so the next row does not inherit the
    // value.
    if (c.env != nullptr) ::setenv("VORNIK_CAR_DATA_INTERVAL", c.env, 1);
    auto outcome = c.flag != nullptr ? Parse({"--car-data-interval", c.flag}) : Parse({});
    ::unsetenv("VORNIK_CAR_DATA_INTERVAL");
    ASSERT_TRUE(outcome.settings) << outcome.message;
    // The row is shown as flag and environment, with "-" for the one that was not given.
    EXPECT_EQ(outcome.settings->carDataInterval, c.interval) << (c.flag ? c.flag : "-") << " " << (c.env ? c.env : "-");
  }
  ::setenv("VORNIK_CAR_DATA_INTERVAL", "3", 1);
  // 3 falls between 0 for off and the least interval of 5, so it is refused although it came from
  // the environment.
  auto fromEnv = Parse({});
  ::unsetenv("VORNIK_CAR_DATA_INTERVAL");
  EXPECT_FALSE(fromEnv.settings) << "the environment is checked like the flag";
  EXPECT_EQ(fromEnv.exitCode, 2);
}

TEST(Settings, HistoryDaysAndTheExportTakeTheirValues) {
  auto byDefault = Parse({});
  ASSERT_TRUE(byDefault.settings);
  // Here 90 is the value without a flag, 0 is accepted as a value of its own, and 3650 is the
  // most; 3651 is refused in the table of bad settings.
  EXPECT_EQ(byDefault.settings->historyDays, 90);
  EXPECT_TRUE(byDefault.settings->exportHistory.empty());
  // --export-history takes the two words after it, and they are kept in the order given; with "B1"
  // alone it is refused.
  auto given = Parse({"--history-days", "0", "--export-history", "B1", "out.csv"});
  ASSERT_TRUE(given.settings) << given.message;
  EXPECT_EQ(given.settings->historyDays, 0);
  EXPECT_EQ(given.settings->exportHistory, (std::vector<std::string>{"B1", "out.csv"}));
  ::setenv("VORNIK_HISTORY_DAYS", "3650", 1);
  auto fromEnv = Parse({});
  ::unsetenv("VORNIK_HISTORY_DAYS");
  ASSERT_TRUE(fromEnv.settings) << fromEnv.message;
  EXPECT_EQ(fromEnv.settings->historyDays, 3650);
}

TEST(Settings, TextScaleComesFromTheFlagOrTheEnvironmentWithinItsRange) {
  struct ScaleCase {
    const char* flag;  // nullptr: not given
    const char* env;   // nullptr: not set
    float scale;
  };
  // Both ends, 0.85 and 2.0, must be accepted. As 0.85 has no exact binary form, the lower end
  // would fail if the range check lost it to rounding. "2" shows that no decimal point is needed,
  // and the last row that the flag wins over the environment.
  const ScaleCase cases[] = {
      {nullptr, nullptr, 1.0f}, {"0.85", nullptr, 0.85f}, {"2.0", nullptr, 2.0f}, {"2", nullptr, 2.0f},
      {"1.3", nullptr, 1.3f},   {nullptr, "1.5", 1.5f},   {"1.25", "1.5", 1.25f},
  };
  for (const auto& c : cases) {
    if (c.env != nullptr) ::setenv("VORNIK_TEXT_SCALE", c.env, 1);
    auto outcome = c.flag != nullptr ? Parse({"--text-scale", c.flag}) : Parse({});
    ::unsetenv("VORNIK_TEXT_SCALE");
    ASSERT_TRUE(outcome.settings) << outcome.message;
    EXPECT_FLOAT_EQ(outcome.settings->textScale, c.scale) << (c.flag ? c.flag : "-") << " " << (c.env ? c.env : "-");
  }
  ::setenv("VORNIK_TEXT_SCALE", "3", 1);
  auto fromEnv = Parse({});
  ::unsetenv("VORNIK_TEXT_SCALE");
  EXPECT_FALSE(fromEnv.settings) << "the environment is checked like the flag";
  EXPECT_EQ(fromEnv.exitCode, 2);
  // The message names the flag even though the value came from the variable.
  EXPECT_NE(fromEnv.message.find("--text-scale must be a number from 0.85 to 2.0, not 3"), std::string::npos)
      << fromEnv.message;
}

TEST(Settings, HelpListsEverySetting) {
  auto outcome = Parse({"--help"});
  // Help yields no settings, just like an error, so a caller has to look at the exit code to tell
  // them apart: 0 here, 2 for a bad setting.
  EXPECT_FALSE(outcome.settings);
  EXPECT_EQ(outcome.exitCode, 0);
  for (const char* flag : {"--backend", "--car-data", "--car-data-interval", "--fuel-site", "--map-service",
                           "--screen-height", "--headless", "--script", "--screenshot", "--log-file", "--location",
                           "--credentials", "--backend-ca", "--seed", "--verbose", "--text-scale", "--theme"}) {
    EXPECT_NE(outcome.message.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
}  // namespace vornik::app
