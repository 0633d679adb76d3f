#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornik::vehicle {

// The live values of the car, whole numbers held as 32-bit floats.
struct CarValues {
  float FuelAmount_01 = 0, CurrentSpeed_02 = 0, GPSLocation_03_1 = 0, GPSLocation_03_2 = 0, Temperature_04 = 0,
        KMOverall_05 = 0, AverageSpeed_06 = 0;
  friend bool operator==(const CarValues&, const CarValues&) = default;
};

struct CarDataParse {
  CarValues values;
  bool complete = false;
  int valuesRead = 0;  // how many of the seven values were written, 7 when complete
  std::string error;   // one English line when !complete
};

// The keys of the car-data document, letter for letter (the three e's included).
inline constexpr std::string_view fuelStr = "FuelAmount#01:", curSpStr = "CurrentSpeed#02:", gpsStr = "GPSLocation#03:",
                                  tempStr = "Temperature#04:", kmOvStr = "KMOverall#05:", avSpStr = "AverageSpeeed#06:";

// Widths of the value slices that follow the keys; the position slice holds "lat:long".
inline constexpr std::size_t FuelWidth = 3, CurSpWidth = 2, GpsWidth = 7, TempWidth = 2, KmOvWidth = 5, AvSpWidth = 2;

// Reads the car values out of a car-data document, starting from `current`.
//
// Each value is the fixed-width slice right after the first occurrence of its key. The
// values are read in this order and each is written as soon as it is read:
//   | step | key               | width | value            |
//   |------|-------------------|-------|------------------|
//   | 1    | FuelAmount#01:    | 3     | FuelAmount_01    |
//   | 2    | CurrentSpeed#02:  | 2     | CurrentSpeed_02  |
//   | 3    | Temperature#04:   | 2     | Temperature_04   |
//   | 4    | KMOverall#05:     | 5     | KMOverall_05     |
//   | 5    | AverageSpeeed#06: | 2     | AverageSpeed_06  |
//   | 6    | GPSLocation#03:   | 7     | split at ":": piece 0 -> GPSLocation_03_1, piece 1 -> GPSLocation_03_2 |
// Reading stops at the first value that cannot be read (key missing, slice past the end
// of the text, not an integer, position without ":"); values read before it keep their
// new numbers, the rest keep those of `current`.
CarDataParse ParseCarData(std::string_view carData, const CarValues& current);

// The integer syntax of a slice: optional white space (codes 9-13 and 32) around an
// optional sign and at least one digit; the number must fit 32 bits signed.
std::optional<std::int32_t> ParseSliceInt(std::string_view text);

}  // namespace vornik::vehicle
