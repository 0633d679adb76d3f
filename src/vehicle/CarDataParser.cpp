#include "vehicle/CarDataParser.h"

#include <limits>

namespace vornik::vehicle {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Outside text in an error line: printable ASCII as is, everything else escaped, so the
// line stays one line.
std::string Printable(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xf];
    }
  }
  return out;
}

// The slice after the first occurrence of `key`, or the reason why there is none.
struct Slice {
  std::string_view text;
  std::string error;
};

Slice FindSlice(std::string_view carData, std::string_view key, std::size_t width) {
  const std::size_t at = carData.find(key);
  if (at == std::string_view::npos) return {{}, "Car data: key \"" + std::string(key) + "\" not found"};
  const std::size_t start = at + key.size();
  if (carData.size() - start < width) {
    return {{}, "Car data: value of \"" + std::string(key) + "\" runs past the end of the text"};
  }
  return {carData.substr(start, width), {}};
}

std::string NotAnInteger(std::string_view key, std::string_view text) {
  return "Car data: value of \"" + std::string(key) + "\" is not an integer: \"" + Printable(text) + "\"";
}

// Reads one plain value into `target`; returns the error line, empty on success.
std::string ReadValue(std::string_view carData, std::string_view key, std::size_t width, float& target) {
  const Slice slice = FindSlice(carData, key, width);
  if (!slice.error.empty()) return slice.error;
  const auto number = ParseSliceInt(slice.text);
  if (!number) return NotAnInteger(key, slice.text);
  target = static_cast<float>(*number);
  return {};
}

// The position slice, split at ":": piece 0 is the first number, piece 1 the second;
// whatever follows a second ":" is not read. Counts each number written in `valuesRead`.
std::string ReadPosition(std::string_view carData, CarValues& values, int& valuesRead) {
  const Slice slice = FindSlice(carData, gpsStr, GpsWidth);
  if (!slice.error.empty()) return slice.error;
  const std::size_t colon = slice.text.find(':');
  const std::string_view first = slice.text.substr(0, colon);
  const auto latitude = ParseSliceInt(first);
  if (!latitude) return NotAnInteger(gpsStr, first);
  values.GPSLocation_03_1 = static_cast<float>(*latitude);
  ++valuesRead;
  if (colon == std::string_view::npos) {
    return "Car data: position \"" + Printable(slice.text) + "\" has no \":\"";
  }
  std::string_view second = slice.text.substr(colon + 1);
  second = second.substr(0, second.find(':'));
  const auto longitude = ParseSliceInt(second);
  if (!longitude) return NotAnInteger(gpsStr, second);
  values.GPSLocation_03_2 = static_cast<float>(*longitude);
  ++valuesRead;
  return {};
}

}  // namespace

std::optional<std::int32_t> ParseSliceInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate towards the negative side, which holds one more value than the positive.
  std::int64_t value = 0;
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 - (c - '0');
    if (value < lowest) return std::nullopt;
  }
  if (!negative) {
    if (-value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    value = -value;
  }
  return static_cast<std::int32_t>(value);
}

CarDataParse ParseCarData(std::string_view carData, const CarValues& current) {
  CarDataParse result;
  result.values = current;
  CarValues& v = result.values;
  struct Step {
    std::string_view key;
    std::size_t width;
    float& target;
  };
  const Step steps[] = {
      {fuelStr, FuelWidth, v.FuelAmount_01},   {curSpStr, CurSpWidth, v.CurrentSpeed_02},
      {tempStr, TempWidth, v.Temperature_04},  {kmOvStr, KmOvWidth, v.KMOverall_05},
      {avSpStr, AvSpWidth, v.AverageSpeed_06},
  };
  for (const Step& step : steps) {
    result.error = ReadValue(carData, step.key, step.width, step.target);
    if (!result.error.empty()) return result;
    ++result.valuesRead;
  }
  result.error = ReadPosition(carData, v, result.valuesRead);
  result.complete = result.error.empty();
  return result;
}

}  // namespace vornik::vehicle
