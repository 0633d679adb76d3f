/*
 * Prints a number with snprintf's %g at a fixed digit count and raises the exponent letter to
 * upper case, so 1.5e-7f comes out as 1.5E-07.
 */
#include "vehicle/NumberFormat.h"

#include <algorithm>
#include <cstdio>

namespace vornik::vehicle {
namespace {

std::string General(double value, int digits) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  std::string text = buffer;
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

}  // namespace

std::string GeneralFloat(float value) { return General(static_cast<double>(value), 7); }
std::string GeneralDouble(double value) { return General(value, 15); }

}  // namespace vornik::vehicle
