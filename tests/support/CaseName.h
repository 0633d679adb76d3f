#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace vornik::testing {

// A parametrised case's name from its readable one: "quarter turn" gives quarter_turn.
// googletest takes only letters, digits and underscores.
inline std::string CaseName(std::string_view readable) {
  std::string name;
  for (char c : readable) {
    bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (keep) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "unnamed" : name;
}

// The name generator for parameters that carry a readable `name`, or are a name:
//   INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::Values(...), vornik::testing::ByName{});
struct ByName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    if constexpr (std::is_convertible_v<const Param&, std::string_view>) {
      return CaseName(info.param);
    } else {
      return CaseName(info.param.name);
    }
  }
};

}  // namespace vornik::testing
