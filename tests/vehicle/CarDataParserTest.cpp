/*
 * Checks how the text of a car document becomes seven numbers, and what is left when part of it
 * cannot be read. Each case hands ParseCarData a body and a set of old values, then looks at the
 * values, the complete flag, the error line or the count that come back. Bodies are built by Doc()
 * from the parser's own key constants, or written out whole where the order of keys or the end of
 * the text matters. The last test goes straight to ParseSliceInt, which turns one slice into an
 * integer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "vehicle/CarDataParser.h"

namespace vornik::vehicle {

// googletest finds this printer through the namespace of CarValues, so it has to stay outside the
// unnamed namespace below. Without it a failed comparison would show the values as raw bytes.
void PrintTo(const CarValues& v, std::ostream* os) {
  *os << "{fuel " << v.FuelAmount_01 << ", speed " << v.CurrentSpeed_02 << ", gps " << v.GPSLocation_03_1 << ":"
      << v.GPSLocation_03_2 << ", temp " << v.Temperature_04 << ", km " << v.KMOverall_05 << ", avg "
      << v.AverageSpeed_06 << "}";
}

namespace {

using ::testing::HasSubstr;
using Slice = std::optional<std::string>;

// Exact comparison of floats works here because the numbers are whole and small enough for a float
// to hold, 86033 included. A field added to CarValues must be added here as well, or a wrong value
// in it would go unnoticed.
bool SameValues(const CarValues& a, const CarValues& b) {
  return a.FuelAmount_01 == b.FuelAmount_01 && a.CurrentSpeed_02 == b.CurrentSpeed_02 &&
         a.GPSLocation_03_1 == b.GPSLocation_03_1 && a.GPSLocation_03_2 == b.GPSLocation_03_2 &&
         a.Temperature_04 == b.Temperature_04 && a.KMOverall_05 == b.KMOverall_05 &&
         a.AverageSpeed_06 == b.AverageSpeed_06;
}

// A document of the six keys in their usual order, each followed by its slice; a key
// whose slice is nullopt is left out.
std::string Doc(Slice fuel, Slice speed, Slice gps, Slice temp, Slice km, Slice avg) {
  std::string out;
  // Nothing is put between a slice and the next key, so a slice that is too short makes the parser
  // read into the key after it. An empty slice still writes its key, while nullopt drops the key
  // too.
  auto add = [&out](std::string_view key, const Slice& slice) {
    if (slice) out += std::string(key) + *slice;
  };
  add(fuelStr, fuel);
  add(curSpStr, speed);
  add(gpsStr, gps);
  add(tempStr, temp);
  add(kmOvStr, km);
  add(avSpStr, avg);
  return out;
}

// The slices are 3, 2, 7, 2, 5 and 2 characters wide. "48:11" has only 5, so two blanks fill the
// position up to 7. The last key is spelled with three e's, and a case below shows that the
// spelling with two is not found.
const std::string Example =
    "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033AverageSpeeed#06:64";

// Values before the parse: all different from anything the documents hold, so a value
// that was not written is visible.
constexpr CarValues Old{1, 2, 3, 4, 5, 6, 7};

// {fuel, speed, lat, long, temp, km, avg}
CarValues V(float fuel, float speed, float lat, float lon, float temp, float km, float avg) {
  return CarValues{fuel, speed, lat, lon, temp, km, avg};
}

struct Case {
  std::string name;
  std::string body;
  // For an incomplete parse this mixes numbers from the body with those of Old, and so shows how
  // far the parser came.
  CarValues expected;
  bool complete;
  std::string errorPart;  // a piece of the error line when !complete
};

// The values are not read in the order of the text: fuel, speed, temperature, distance and average
// speed come first and the position last. The first failure ends the parse. With an unreadable
// temperature, fuel and speed are therefore new, while the position keeps 3 and 4 although its own
// slice is good.
TEST(CarDataParser, ReadsValuesInOrderAndStopsAtTheFirstUnreadableOne) {
  // Blanks, tabs and line breaks around a number are dropped, but inside it they make it
  // unreadable: "7\n" is 7 and "86 33" is refused. The position is written in two steps, so "4811
  // " without a colon still sets the latitude to 4811 and leaves the longitude at 4. With "48:11"
  // directly before the temperature key, the 7 characters are "48:11Te", so the latitude is 48 and
  // "11Te" is reported.
  const Case cases[] = {
      {"example document", Example, V(450, 87, 48, 11, 21, 86033, 64), true, ""},
      {"example built by keys", Doc("450", "87", "48:11  ", "21", "86033", "64"), V(450, 87, 48, 11, 21, 86033, 64),
       true, ""},
      {"blank-padded speed", Doc("450", " 7", "48:11  ", "21", "86033", "64"), V(450, 7, 48, 11, 21, 86033, 64), true,
       ""},
      {"zero-padded speed", Doc("450", "07", "48:11  ", "21", "86033", "64"), V(450, 7, 48, 11, 21, 86033, 64), true,
       ""},
      {"negative temperature", Doc("450", "87", "48:11  ", "-5", "86033", "64"), V(450, 87, 48, 11, -5, 86033, 64),
       true, ""},
      {"plus sign and negative fuel", Doc("-99", "+7", "-4:+9  ", "+0", "-0001", "-0"), V(-99, 7, -4, 9, 0, -1, 0),
       true, ""},
      {"six-digit distance is cut at five", Doc("450", "87", "48:11  ", "21", "860331", "64"),
       V(450, 87, 48, 11, 21, 86033, 64), true, ""},
      {"line break fills a missing character", Doc("45\n", "7\n", "48:11\n\n", "2\n", "8603\n", "6\n"),
       V(45, 7, 48, 11, 2, 8603, 6), true, ""},
      {"every white-space code around numbers", Doc("\t5\v", "\f7", "\r4:\n1 \t", " 1", "\t\v\f9\r", "6 "),
       V(5, 7, 4, 1, 1, 9, 6), true, ""},
      {"keys in any order amid other text",
       "xx AverageSpeeed#06:64 KMOverall#05:86033 Temperature#04:21 GPSLocation#03:48:11   CurrentSpeed#02:87 "
       "FuelAmount#01:450 yy",
       V(450, 87, 48, 11, 21, 86033, 64), true, ""},
      {"first occurrence of a key counts", Example + "CurrentSpeed#02:11", V(450, 87, 48, 11, 21, 86033, 64), true, ""},
      {"anything after a second colon is ignored", Doc("450", "87", "4:5:xyz", "21", "86033", "64"),
       V(450, 87, 4, 5, 21, 86033, 64), true, ""},
      {"longitude with trailing colon", Doc("450", "87", "48:11: ", "21", "86033", "64"),
       V(450, 87, 48, 11, 21, 86033, 64), true, ""},

      // Failures: earlier values written, later ones kept.
      {"empty body changes nothing", "", Old, false, "\"FuelAmount#01:\" not found"},
      {"foreign text changes nothing", "<html>not car data</html>", Old, false, "not found"},
      {"unreadable fuel changes nothing", Doc("4.5", "87", "48:11  ", "21", "86033", "64"), Old, false,
       "\"FuelAmount#01:\" is not an integer: \"4.5\""},
      {"without temperature only fuel and speed", Doc("450", "87", "48:11  ", std::nullopt, "86033", "64"),
       V(450, 87, 3, 4, 5, 6, 7), false, "\"Temperature#04:\" not found"},
      {"temperature right after the position keeps longitude",
       "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11Temperature#04:21KMOverall#05:86033"
       "AverageSpeeed#06:64",
       V(450, 87, 48, 4, 21, 86033, 64), false, "\"GPSLocation#03:\" is not an integer: \"11Te\""},
      {"position without colon sets latitude only", Doc("450", "87", "4811   ", "21", "86033", "64"),
       V(450, 87, 4811, 4, 21, 86033, 64), false, "has no \":\""},
      {"position with empty latitude", Doc("450", "87", ":11    ", "21", "86033", "64"),
       V(450, 87, 3, 4, 21, 86033, 64), false, "is not an integer: \"\""},
      {"position with empty longitude", Doc("450", "87", "48:    ", "21", "86033", "64"),
       V(450, 87, 48, 4, 21, 86033, 64), false, "is not an integer: \"    \""},
      {"text ends inside the position slice",
       "FuelAmount#01:450CurrentSpeed#02:87Temperature#04:21KMOverall#05:86033AverageSpeeed#06:64GPSLocation#03:48:11",
       V(450, 87, 3, 4, 21, 86033, 64), false, "\"GPSLocation#03:\" runs past the end"},
      {"text ends inside the average speed slice",
       "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033"
       "AverageSpeeed#06:6",
       V(450, 87, 3, 4, 21, 86033, 7), false, "\"AverageSpeeed#06:\" runs past the end"},
      {"key at the very end", "FuelAmount#01:", Old, false, "runs past the end"},
      {"average speed key with two e's is not the key",
       Doc("450", "87", "48:11  ", "21", "86033", std::nullopt) + "AverageSpeed#06:64", V(450, 87, 3, 4, 21, 86033, 7),
       false, "\"AverageSpeeed#06:\" not found"},
      {"keys are case sensitive", "fuelamount#01:450", Old, false, "not found"},
      {"blank slice", Doc("450", "  ", "48:11  ", "21", "86033", "64"), V(450, 2, 3, 4, 5, 6, 7), false,
       "\"CurrentSpeed#02:\" is not an integer"},
      {"sign without digits", Doc("450", "- ", "48:11  ", "21", "86033", "64"), V(450, 2, 3, 4, 5, 6, 7), false,
       "not an integer"},
      {"sign after blank then blank", Doc("450", "87", "48:11  ", "21", " - 12", "64"), V(450, 87, 3, 4, 21, 6, 7),
       false, "\"KMOverall#05:\" is not an integer"},
      {"two signs", Doc("450", "87", "48:11  ", "+-", "86033", "64"), V(450, 87, 3, 4, 5, 6, 7), false,
       "not an integer"},
      {"blank inside the digits", Doc("450", "87", "48:11  ", "21", "86 33", "64"), V(450, 87, 3, 4, 21, 6, 7), false,
       "not an integer"},
      {"group separator", Doc("1,2", "87", "48:11  ", "21", "86033", "64"), Old, false, "not an integer"},
      {"hexadecimal", Doc("0x1", "87", "48:11  ", "21", "86033", "64"), Old, false, "not an integer"},
      {"non-breaking space is not white space", Doc("450", "\xc2\xa0", "48:11  ", "21", "86033", "64"),
       V(450, 2, 3, 4, 5, 6, 7), false, "is not an integer: \"\\xc2\\xa0\""},
      {"NUL byte in a slice", Doc("450", std::string("7\0", 2), "48:11  ", "21", "86033", "64"),
       V(450, 2, 3, 4, 5, 6, 7), false, "is not an integer: \"7\\x00\""},
      {"tilde, the last printable byte, as it is", Doc("450", "7~", "48:11  ", "21", "86033", "64"),
       V(450, 2, 3, 4, 5, 6, 7), false, "is not an integer: \"7~\""},
      {"DEL byte in a slice", Doc("450", "7\x7f", "48:11  ", "21", "86033", "64"), V(450, 2, 3, 4, 5, 6, 7), false,
       "is not an integer: \"7\\x7f\""},
      {"line break before the key's slice is read as data", Doc("450", "87", "48:11  ", "\n\n", "86033", "64"),
       V(450, 87, 3, 4, 5, 6, 7), false, "not an integer: \"\\x0a\\x0a\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CarDataParse parse = ParseCarData(c.body, Old);
    // The predicate form prints both sets of values through PrintTo when they differ.
    EXPECT_PRED2(SameValues, parse.values, c.expected);
    EXPECT_EQ(parse.complete, c.complete);
    if (c.complete) {
      EXPECT_EQ(parse.error, "");
    } else {
      EXPECT_THAT(parse.error, HasSubstr(c.errorPart));
      // Bytes outside printable ASCII are reported as codes, so a slice of two line breaks appears
      // as \x0a\x0a and cannot split the line.
      EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "error is one line";
    }
  }
}

// How many values a parse wrote: what tells a reply that gave values from one that gave none.
TEST(CarDataParser, CountsTheValuesItWrote) {
  struct CountCase {
    const char* name;
    std::string body;
    // The position counts as two values, so six keys give at most 7.
    int valuesRead;
  };
  // The counts follow the reading order. Without a temperature only fuel and speed are written,
  // which gives 2. A bad latitude comes after five good values and gives 5; a good latitude
  // without a colon after it gives 6. The last body repeats the numbers of Old, 1 to 7, and still
  // counts 7, because writes are counted and not changes.
  const CountCase cases[] = {
      {"complete document", Example, 7},
      {"empty body", "", 0},
      {"unreadable fuel", Doc("4.5", "87", "48:11  ", "21", "86033", "64"), 0},
      {"without temperature", Doc("450", "87", "48:11  ", std::nullopt, "86033", "64"), 2},
      {"position without colon writes latitude", Doc("450", "87", "4811   ", "21", "86033", "64"), 6},
      {"unreadable latitude", Doc("450", "87", ":11    ", "21", "86033", "64"), 5},
      {"values equal to the old ones still count", Doc("  1", " 2", "3:4    ", " 5", "    6", " 7"), 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCarData(c.body, Old).valuesRead, c.valuesRead) << c.name;
  }
}

TEST(CarDataParser, SliceIntegersMustFitThirtyTwoBits) {
  struct IntCase {
    std::string text;
    // nullopt means refused, which keeps empty or blank text apart from a real 0.
    std::optional<std::int32_t> expected;
  };
  // The limit is on the value and not on the number of digits, so a 42 with many leading zeros is
  // accepted. The negative side reaches one further: -2147483648 fits while 2147483648 does not.
  // Text beyond the limits is refused, not cut to the nearest value, and "1e3" is not read as 1 or
  // 1000.
  const IntCase cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"+2147483647", 2147483647},
      {" 0000000000042 ", 42},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"+", std::nullopt},
      {"1e3", std::nullopt},
      {"٣", std::nullopt},  // a non-ASCII digit
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSliceInt(c.text), c.expected);
  }
}

}  // namespace
}  // namespace vornik::vehicle
