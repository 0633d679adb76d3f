// The CSV form of a page's history: its times in ISO 8601 with the local offset of each
// instant, the numbers with a dot, a header, one line a row.
#include <gtest/gtest.h>

#include "platform/history/HistoryCsv.h"
#include "support/CaseName.h"

namespace vornik::history {
namespace {

struct IsoCase {
  const char* name;
  std::int64_t unixMs;
  int offset;
  const char* expected;
};

class IsoTimeTest : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoTimeTest, WritesTheLocalTimeWithItsOffset) {
  EXPECT_EQ(IsoTime(GetParam().unixMs, GetParam().offset), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Times, IsoTimeTest,
    ::testing::Values(IsoCase{"Epoch", 0, 0, "1970-01-01T00:00:00+00:00"},
                      // 2027-01-03 06:18:11.999 UTC: the milliseconds are cut, not rounded.
                      IsoCase{"WinterInBerlin", 1'798'957'091'999, 3600, "2027-01-03T07:18:11+01:00"},
                      IsoCase{"SummerInBerlin", 1'783'000'000'000, 7200, "2026-07-02T15:46:40+02:00"},
                      // The local date is the day before the UTC date.
                      IsoCase{"WestOfUtcOverMidnight", 1'798'934'400'000, -12600, "2027-01-02T20:30:00-03:30"},
                      IsoCase{"LeapDay", 1'709'164'800'000, 0, "2024-02-29T00:00:00+00:00"},
                      IsoCase{"BeforeEpoch", -1000, 0, "1969-12-31T23:59:59+00:00"}),
    vornik::testing::ByName{});

TEST(HistoryCsvTest, HeaderThenOneLineARowWithTheOffsetOfEachInstant) {
  std::vector<HistoryRow> rows{
      {1'798'957'091'000, 1'798'957'151'000, {450, 87, 48, 11, 21, 86033, 64}},
      {1'783'000'000'000, 1'783'000'000'000, {0.5f, 0, -5, 7, -5, 99999, 0}},
  };
  // Winter time before 2027, summer time in July, as a German clock would say.
  auto offsetAt = [](std::int64_t unixMs) { return unixMs > 1'790'000'000'000 ? 3600 : 7200; };
  EXPECT_EQ(HistoryCsv(rows, offsetAt),
            "first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh\r\n"
            "2027-01-03T07:18:11+01:00,2027-01-03T07:19:11+01:00,450,87,48,11,21,86033,64\r\n"
            "2026-07-02T15:46:40+02:00,2026-07-02T15:46:40+02:00,0.5,0,-5,7,-5,99999,0\r\n");
}

TEST(HistoryCsvTest, NoRowsIsTheHeaderAlone) {
  EXPECT_EQ(HistoryCsv({}, [](std::int64_t) { return 0; }),
            "first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh\r\n");
}

}  // namespace
}  // namespace vornik::history
