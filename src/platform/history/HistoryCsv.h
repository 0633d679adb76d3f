#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/history/CarHistory.h"

namespace vornik::history {

// An instant on the local clock, as a calendar shows it.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 Sunday .. 6 Saturday (1970-01-01 was a Thursday)
};
CivilTime ToCivil(std::int64_t unixMs, int utcOffsetSeconds);

// A local time as ISO 8601 with its offset: "2027-01-03T07:15:00+01:00" (whole seconds,
// the milliseconds cut off; "Z" is never used, an offset of 0 is "+00:00").
std::string IsoTime(std::int64_t unixMs, int utcOffsetSeconds);

// The CSV text of a page's history: the header line
//   first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh
// then one line per row (a reading, or identical readings from first to last time), times
// in ISO 8601 with the local offset at that instant, numbers with a dot as decimal point.
// Lines end in "\r\n", as CSV files do.
std::string HistoryCsv(const std::vector<HistoryRow>& rows, const std::function<int(std::int64_t)>& utcOffsetAt);

}  // namespace vornik::history
