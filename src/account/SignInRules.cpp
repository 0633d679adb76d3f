/*
 * Decides from its arguments alone when the sign-in button is enabled, where a panel slides and
 * which text a failure shows. Both failure functions return at the first matching case, so the
 * order of their checks matters and the general refusal comes last.
 */
#include "account/SignInRules.h"

namespace vornik::account {
namespace {

bool IsUnreachable(const backend::BackendError& error) {
  return error.kind == backend::BackendError::Kind::Transport || error.status >= 500;
}

constexpr int TooManyRequests = 429;
constexpr int Conflict = 409;

}  // namespace

bool LoginButtonEnabled(std::string_view mail, std::string_view password, bool agb, bool dsgvo,
                        bool rememberedSession) {
  return mail.find('@') != std::string_view::npos && mail.find('.') != std::string_view::npos &&
         (rememberedSession || utf8::Utf16Length(password) >= MinPasswordLength) && agb && dsgvo;
}

// With a height of 1010, a panel marked open goes to -1360, any other to -50 (from -50.5).
int PanelTargetY(bool markedOpen, int screenHeight) { return markedOpen ? -(screenHeight + 350) : screenHeight / -20; }

SignInFailure DescribeSignInFailure(const backend::BackendError& error) {
  // Checked before IsUnreachable, so a full disk keeps its own text even when the error also has a
  // status of 500 or more.
  if (error.storageFullHere) return {StorageFullText, false};
  if (IsUnreachable(error)) return {NotReachableText, false};
  if (error.status == TooManyRequests) return {TooManyAttemptsText, false};
  return {WrongCredentialsText, true};
}

std::string DescribeRegistrationFailure(const backend::BackendError& error) {
  if (error.kind == backend::BackendError::Kind::Service && error.status == Conflict) return AccountExistsText;
  if (error.storageFullHere) return StorageFullText;
  if (IsUnreachable(error)) return NotReachableText;
  if (error.status == TooManyRequests) return TooManyAttemptsText;
  return NotAcceptedText;
}

}  // namespace vornik::account
