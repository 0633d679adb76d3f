/*
 * Decides when the sign-in button is enabled, where a panel slides to and which text a backend
 * failure shows. The functions keep no state; results depend on the arguments alone. The password
 * rule counts through Utf16Length, which walks the text with SequenceLength, and both failure
 * descriptions share IsUnreachable.
 */
#include "account/SignInRules.h"

namespace vornik::account {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t SequenceLength(std::string_view text) {
  // The text must not be empty: its first byte is read unchecked.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondMin = 0xA0;  // no overlong forms
    if (lead == 0xED) secondMax = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondMin = 0x90;
    if (lead == 0xF4) secondMax = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Comes before text[1] is read, so a sequence cut off at the end yields 0.
  if (text.size() < length) return 0;
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < secondMin || second > secondMax) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
  }
  return length;
}

bool IsUnreachable(const backend::BackendError& error) {
  return error.kind == backend::BackendError::Kind::Transport || error.status >= 500;
}

constexpr int TooManyRequests = 429;
constexpr int Conflict = 409;

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  while (!utf8.empty()) {
    std::size_t length = SequenceLength(utf8);
    // Skipping a single byte keeps the loop moving; a cut-off E2 82 thus counts as 2 units.
    if (length == 0) {
      units += 1;
      utf8.remove_prefix(1);
      continue;
    }
    units += length == 4 ? 2 : 1;
    utf8.remove_prefix(length);
  }
  return units;
}

bool LoginButtonEnabled(std::string_view mail, std::string_view password, bool agb, bool dsgvo) {
  // Four emoji above U+FFFF make 8 units and are long enough; three make 6 and are not.
  return mail.find('@') != std::string_view::npos && mail.find('.') != std::string_view::npos &&
         Utf16Length(password) >= MinPasswordLength && agb && dsgvo;
}

int PanelTargetY(bool markedOpen, int screenHeight) {
  // For a height of 1080 this gives -1430 when marked open, else -54.
  return markedOpen ? -(screenHeight + 350) : screenHeight / -20;
}

SignInFailure DescribeSignInFailure(const backend::BackendError& error) {
  if (IsUnreachable(error)) return {NotReachableText, false};
  if (error.status == TooManyRequests) return {TooManyAttemptsText, false};
  return {WrongCredentialsText, true};
}

std::string DescribeRegistrationFailure(const backend::BackendError& error) {
  // The kind is tested too, so a transport error goes on to the next line whatever its status
  // holds.
  if (error.kind == backend::BackendError::Kind::Service && error.status == Conflict) return AccountExistsText;
  if (IsUnreachable(error)) return NotReachableText;
  if (error.status == TooManyRequests) return TooManyAttemptsText;
  return NotAcceptedText;
}

}  // namespace vornik::account
