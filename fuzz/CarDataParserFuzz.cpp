// Feeds arbitrary bytes to the car-data parser. Besides crashes and sanitizer reports it
// checks the parser's promises: a complete parse has no error, an incomplete one has a
// single-line error, and every value is either the old one or a whole number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vehicle/CarDataParser.h"

namespace {

bool Whole(float value) { return std::nearbyint(value) == value; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vornik::vehicle::CarValues old{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  const auto parse = vornik::vehicle::ParseCarData(text, old);
  if (parse.complete != parse.error.empty()) std::abort();
  if (parse.error.find('\n') != std::string::npos) std::abort();
  const auto& v = parse.values;
  for (const float value : {v.FuelAmount_01, v.CurrentSpeed_02, v.GPSLocation_03_1, v.GPSLocation_03_2,
                            v.Temperature_04, v.KMOverall_05, v.AverageSpeed_06}) {
    if (value != 0.5f && !Whole(value)) std::abort();
    if (parse.complete && value == 0.5f) std::abort();
  }
  return 0;
}
