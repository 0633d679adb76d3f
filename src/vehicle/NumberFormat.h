#pragma once

#include <string>

namespace vornik::vehicle {

// The general numeric format with a point as decimal separator: the shortest of fixed and
// scientific notation, at most 7 significant digits for a float and 15 for a double, no
// trailing zeros ("48.81429" for 48.814293f, "450" for 450, "1E+07" for 1e7).
std::string GeneralFloat(float value);
std::string GeneralDouble(double value);

}  // namespace vornik::vehicle
