/*
 * Checks the result type Expected and the TRY macro through small helpers that succeed or fail on
 * demand. Parse, Check, Boxed and Refuse produce the results, while Sum, Unboxed and Length unwrap
 * them with TRY and hand an error straight back to their caller. The tests then compare the value,
 * message and code that arrive. They share no state; Sum reports its progress through a vector
 * that the caller owns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Expected.h"

namespace vornik {
namespace {

// A failure of another domain, as the stores and the service have.
struct Refusal {
  int status = 0;
  std::string why;
};

// Only a non-empty run of digits gets past the check, so "-1" and "4x2" end as errors instead of
// reaching std::stoi. The digits must still fit an int, because std::stoi throws on a larger
// number.
Expected<int> Parse(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return Fail("not a number: \"" + text + "\"", 22);
  }
  return std::stoi(text);
}

Expected<void> Check(bool good) {
  // Without a second argument the error's code reads 0, which the void test relies on.
  if (!good) return Fail("check failed");
  return {};
}

// Each step runs only when the one before it succeeded; `steps` tells how far it came.
Expected<int> Sum(const std::string& a, const std::string& b, std::vector<std::string>& steps) {
  const int first = TRY(Parse(a));
  steps.push_back("first");
  const int second = TRY(Parse(b));
  steps.push_back("second");
  // An Expected<void> has no value to hand out, so TRY stands here as a plain statement. With 60
  // and 50 the sum is 110, the check fails and "checked" is never pushed.
  TRY(Check(first + second < 100));
  steps.push_back("checked");
  return first + second;
}

Expected<std::unique_ptr<int>> Boxed(int value) { return std::make_unique<int>(value); }

// TRY moves a value that cannot be copied out of its Expected.
Expected<int> Unboxed(int value) {
  std::unique_ptr<int> box = TRY(Boxed(value));
  return *box;
}

Expected<std::string, Refusal> Refuse(bool refuse) {
  // An error of a type other than the default one is wrapped in Unexpected, which keeps it apart
  // from a value.
  if (refuse) return Unexpected(Refusal{409, "taken"});
  return std::string("granted");
}

// The error passes on unchanged into a function of another value type.
Expected<std::size_t, Refusal> Length(bool refuse) {
  const std::string answer = TRY(Refuse(refuse));
  return answer.size();
}

TEST(ExpectedTest, HoldsAValueOrAnErrorWithItsCode) {
  const auto number = Parse("42");
  ASSERT_TRUE(number.Ok());
  EXPECT_TRUE(static_cast<bool>(number));
  EXPECT_EQ(number.Value(), 42);
  EXPECT_EQ(*number, 42);

  const auto bad = Parse("4x2");
  ASSERT_FALSE(bad.Ok());
  EXPECT_FALSE(static_cast<bool>(bad));
  EXPECT_EQ(bad.Error().message, "not a number: \"4x2\"");
  EXPECT_EQ(bad.Error().code, 22);
  EXPECT_EQ(bad.ValueOr(-1), -1);
  EXPECT_EQ(number.ValueOr(-1), 42);
}

TEST(ExpectedTest, VoidCarriesOnlySuccessOrTheError) {
  EXPECT_TRUE(Check(true).Ok());
  const auto failed = Check(false);
  ASSERT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Error().message, "check failed");
  EXPECT_EQ(failed.Error().code, 0);
}

TEST(ExpectedTest, ValuesThatOnlyMoveGoInAndOut) {
  auto boxed = Boxed(7);
  ASSERT_TRUE(boxed.Ok());
  // The std::move is needed because a unique_ptr cannot be copied out of the Expected.
  std::unique_ptr<int> taken = std::move(boxed).Value();
  EXPECT_EQ(*taken, 7);
  const auto unboxed = Unboxed(8);
  ASSERT_TRUE(unboxed.Ok());
  EXPECT_EQ(unboxed.Value(), 8);
}

TEST(ExpectedTest, TryReturnsTheFirstErrorAndStopsThere) {
  struct Case {
    const char* a;
    const char* b;
    bool ok;
    int sum;
    const char* message;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"20", "22", true, 42, "", {"first", "second", "checked"}},
      {"x", "22", false, 0, "not a number: \"x\"", {}},
      {"20", "", false, 0, "not a number: \"\"", {"first"}},
      {"60", "50", false, 0, "check failed", {"first", "second"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> steps;
    const auto sum = Sum(c.a, c.b, steps);
    const std::string label = std::string(c.a) + " + " + c.b;
    // The ASSERT ends the test on a wrong outcome, so that neither Value() nor Error() is read
    // from a result that holds the other.
    ASSERT_EQ(sum.Ok(), c.ok) << label;
    if (c.ok) {
      EXPECT_EQ(sum.Value(), c.sum) << label;
    } else {
      EXPECT_EQ(sum.Error().message, c.message) << label;
    }
    EXPECT_EQ(steps, c.steps) << label;
  }
}

TEST(ExpectedTest, TryPassesAnErrorOfItsOwnTypeOn) {
  const auto granted = Length(false);
  ASSERT_TRUE(granted.Ok());
  EXPECT_EQ(granted.Value(), 7u);

  const auto refused = Length(true);
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error().status, 409);
  EXPECT_EQ(refused.Error().why, "taken");
}

TEST(ExpectedTest, NestedTriesKeepTheirOwnValues) {
  // Two TRYs in one expression (each names its own temporary).
  auto twice = [](const std::string& a, const std::string& b) -> Expected<int> {
    return TRY(Parse(a)) * TRY(Parse(b));
  };
  EXPECT_EQ(twice("6", "7").Value(), 42);
  EXPECT_EQ(twice("6", "seven").Error().message, "not a number: \"seven\"");
}

}  // namespace
}  // namespace vornik
