/*
 * Checks three sign-in rules as pure functions, without building a screen: text length in UTF-16
 * units, the feedback for a failed backend call, and the resting height of a sliding panel. Each
 * rule has a case struct, a parameterized fixture and a table whose rows carry the input and the
 * exact expected result. The rows share no state, so a new case is just a new row.
 */
#include "account/SignInRules.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace vornik::account {
namespace {

struct LengthCase {
  std::string name;
  std::string utf8;
  std::size_t units;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; failures then show the row's name instead of a dump of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class Utf16Lengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(Utf16Lengths, CountCodeUnits) { EXPECT_EQ(Utf16Length(GetParam().utf8), GetParam().units); }

// A code point above U+FFFF counts as two units, so "a€😀ä" is 1 + 1 + 2 + 1 = 5. In the malformed
// rows every bad byte counts as one: the cut-off E2 82 adds 2 to "ab", giving 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16Lengths,
    ::testing::Values(LengthCase{"empty", "", 0}, LengthCase{"ascii", "abc1234", 7},
                      LengthCase{"two_byte_umlauts", "äöüß", 4}, LengthCase{"three_byte_euro", "€€", 2},
                      LengthCase{"four_byte_emoji_is_a_pair", "😀", 2}, LengthCase{"mixed", "a€😀ä", 5},
                      LengthCase{"stray_continuation_byte", "a\x80z", 3}, LengthCase{"cut_sequence", "ab\xE2\x82", 4},
                      LengthCase{"overlong_slash", "\xC0\xAF", 2}, LengthCase{"encoded_surrogate", "\xED\xA0\x80", 3},
                      LengthCase{"beyond_unicode", "\xF4\x90\x80\x80", 4},
                      LengthCase{"largest_code_point", "\xF4\x8F\xBF\xBF", 2}),
    vornik::testing::ByName{});

// One error with both readings of it, since signing in and registering may word the same failure
// differently.
struct FailureCase {
  std::string name;
  backend::BackendError error;
  std::string signInFeedback;
  bool offersRegistration;
  std::string registrationFeedback;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// No response arrived, hence status 0 and an empty code.
backend::BackendError Transport() { return {backend::BackendError::Kind::Transport, 0, "", "connection refused"}; }
backend::BackendError Service(int status, std::string code) {
  return {backend::BackendError::Kind::Service, status, std::move(code), "refused"};
}

// A store failure of the embedded backend for want of room on this device's disk.
backend::BackendError FullHere() {
  // Shares status 503 with the busy row, yet expects the storage text instead of NotReachableText.
  backend::BackendError error = Service(503, "unavailable");
  error.storageFullHere = true;
  return error;
}

class FailureFeedback : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureFeedback, OnlyARefusalOfTheCredentialsReadsAsWrongCredentials) {
  const FailureCase& c = GetParam();
  SignInFailure signIn = DescribeSignInFailure(c.error);
  EXPECT_EQ(signIn.feedback, c.signInFeedback);
  EXPECT_EQ(signIn.offerRegistration, c.offersRegistration);
  EXPECT_EQ(DescribeRegistrationFailure(c.error), c.registrationFeedback);
}

// In this table registration is offered exactly where sign-in reads as wrong credentials. The 409
// row differs most: registration names the existing account, while sign-in treats it like any
// other refusal.
INSTANTIATE_TEST_SUITE_P(
    Errors, FailureFeedback,
    ::testing::Values(
        FailureCase{"transport", Transport(), NotReachableText, false, NotReachableText},
        FailureCase{"busy_503", Service(503, "busy"), NotReachableText, false, NotReachableText},
        FailureCase{"full_disk_here", FullHere(), StorageFullText, false, StorageFullText},
        FailureCase{"internal_500", Service(500, "internal"), NotReachableText, false, NotReachableText},
        FailureCase{"rate_limited_429", Service(429, "rate_limited"), TooManyAttemptsText, false, TooManyAttemptsText},
        FailureCase{"wrong_401", Service(401, "wrong_credentials"), WrongCredentialsText, true, NotAcceptedText},
        FailureCase{"not_acceptable_400", Service(400, "bad_request"), WrongCredentialsText, true, NotAcceptedText},
        FailureCase{"forbidden_403", Service(403, "forbidden"), WrongCredentialsText, true, NotAcceptedText},
        FailureCase{"exists_409", Service(409, "account_exists"), WrongCredentialsText, true, AccountExistsText}),
    vornik::testing::ByName{});

struct PanelCase {
  std::string name;
  // True selects the target below the screen, false the one in view.
  bool markedOpen;
  int screenHeight;
  int target;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelTargets : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelTargets, OutBelowTheScreenOrInJustBelowTheAnchor) {
  EXPECT_EQ(PanelTargetY(GetParam().markedOpen, GetParam().screenHeight), GetParam().target);
}

// Out is -(height + 350), so 1920 gives -2270. In is -(height / 20) in integer division: 2410
// gives -120, not -120.5, and 1939 gives -96.
INSTANTIATE_TEST_SUITE_P(Heights, PanelTargets,
                         ::testing::Values(PanelCase{"out_1920", true, 1920, -2270},
                                           PanelCase{"in_1920", false, 1920, -96},
                                           PanelCase{"out_2400", true, 2400, -2750},
                                           PanelCase{"in_2400", false, 2400, -120},
                                           PanelCase{"in_truncates_toward_zero", false, 2410, -120},
                                           PanelCase{"in_truncates_odd_height", false, 1939, -96}),
                         vornik::testing::ByName{});

}  // namespace
}  // namespace vornik::account
