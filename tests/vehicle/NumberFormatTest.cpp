#include <gtest/gtest.h>

#include "vehicle/NumberFormat.h"

namespace vornik::vehicle {
namespace {

TEST(NumberFormat, GeneralFormatKeepsSevenDigitsOfAFloatAndFifteenOfADouble) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{48.814293f, "48.81429"}, Case{11.453735f, "11.45374"}, Case{450, "450"}, Case{0, "0"},
                        Case{-5.5f, "-5.5"}, Case{0.0001f, "0.0001"}, Case{1e7f, "1E+07"}, Case{1234567, "1234567"}}) {
    EXPECT_EQ(GeneralFloat(c.value), c.text) << c.text;
  }
  EXPECT_EQ(GeneralDouble(1700000000.5), "1700000000.5");
  EXPECT_EQ(GeneralDouble(0.1), "0.1");
}

}  // namespace
}  // namespace vornik::vehicle
