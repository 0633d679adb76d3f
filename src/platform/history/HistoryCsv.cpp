/*
 * Turns history rows into CSV text with local ISO 8601 times. HistoryCsv asks for the UTC offset
 * of each instant, IsoTime formats it, and ToCivil does the calendar arithmetic without the C
 * library's time zone state.
 */
#include "platform/history/HistoryCsv.h"

#include <charconv>
#include <cstdio>

namespace vornik::history {
namespace {

constexpr std::int64_t DayMs = 86'400'000;

// Days since 1970-01-01 to a civil date (proleptic Gregorian), after H. Hinnant's method.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. Day 0 becomes 719468: era 4, day 135080 of the era, year 369, day
  // 306 of that year, mp 10, hence 1 January 1970.
  days += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void AppendNumber(std::string& out, float value) {
  char buffer[32];
  // to_chars writes the shortest text that reads back as the same float, with a point in any
  // locale, so no decimal comma can split a column.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

CivilTime ToCivil(std::int64_t unixMs, int utcOffsetSeconds) {
  const std::int64_t local = unixMs + static_cast<std::int64_t>(utcOffsetSeconds) * 1000;
  std::int64_t days = local / DayMs;
  std::int64_t inDay = local % DayMs;
  // One millisecond before 1970 gives day 0 and remainder -1; this turns it into day -1 at
  // 23:59:59.
  if (inDay < 0) {
    inDay += DayMs;
    --days;
  }
  CivilTime civil;
  CivilFromDays(days, civil.year, civil.month, civil.day);
  const int seconds = static_cast<int>(inDay / 1000);
  civil.hour = seconds / 3600;
  civil.minute = seconds / 60 % 60;
  civil.second = seconds % 60;
  // Day 0 was a Thursday and gives 4, so Sunday is 0. The second modulo keeps days before 1970 in
  // range: day -5 gives 6, a Saturday.
  civil.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);
  return civil;
}

std::string IsoTime(std::int64_t unixMs, int utcOffsetSeconds) {
  const CivilTime t = ToCivil(unixMs, utcOffsetSeconds);
  // The sign is printed separately, so the parts come from the absolute value: -12600 gives
  // -03:30.
  const int offset = utcOffsetSeconds < 0 ? -utcOffsetSeconds : utcOffsetSeconds;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, utcOffsetSeconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
  return text;
}

std::string HistoryCsv(const std::vector<HistoryRow>& rows, const std::function<int(std::int64_t)>& utcOffsetAt) {
  std::string out =
      "first_time,last_time,fuel_l,speed_kmh,position_1,position_2,temperature_c,km,average_speed_kmh\r\n";
  out.reserve(out.size() + rows.size() * 96);
  for (const HistoryRow& row : rows) {
    // The offset is looked up for both ends, since a row may span a daylight saving change.
    out += IsoTime(row.firstMs, utcOffsetAt(row.firstMs));
    out += ',';
    out += IsoTime(row.lastMs, utcOffsetAt(row.lastMs));
    const CarReading& r = row.reading;
    for (float value : {r.fuel, r.speed, r.position1, r.position2, r.temperature, r.km, r.averageSpeed}) {
      out += ',';
      AppendNumber(out, value);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace vornik::history
