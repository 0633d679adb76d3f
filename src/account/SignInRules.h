#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/AccountLimits.h"
#include "common/Utf8.h"
#include "platform/backend/BackendClient.h"

namespace vornik::account {

// The sign-in screen's texts that the system fixes.
inline constexpr const char* LoginLabel = "Login";
inline constexpr const char* RegisterLabel = "Register?";
inline constexpr const char* LoggedInText = "Logged in.";
inline constexpr const char* WrongCredentialsText = "Wrong username or password.";
inline constexpr const char* CreatedText = "Successfully created new account.";
inline constexpr const char* AccountExistsText = "Account already exists.";
inline constexpr const char* NotAcceptedText = "E-mail address or password not accepted.";
inline constexpr const char* NotReachableText = "Server not reachable. Please try again.";
inline constexpr const char* TooManyAttemptsText = "Too many attempts. Please try again later.";
inline constexpr const char* StorageFullText = "Kein Speicherplatz frei. Bitte Platz schaffen und erneut versuchen.";

// What a field at its size limit (shared with the backend, common/AccountLimits.h) says,
// and what the remember toggle says when this device cannot keep the password.
inline constexpr const char* MailAtLimitText = "Die E-Mail-Adresse ist so lang, wie sie sein darf (254 Byte).";
inline constexpr const char* PasswordAtLimitText = "Das Passwort ist so lang, wie es sein darf (1024 Byte).";
inline constexpr const char* CannotRememberText = "Die Anmeldung wird hier nicht gespeichert.";
// The password field's placeholder while a remembered session stands in for the password,
// and what the screen asks once the backend refused that session.
inline constexpr const char* RememberedSessionPlaceholder = "Angemeldet bleiben – Passwort nicht nötig";
inline constexpr const char* SignInAgainText = "Bitte erneut anmelden.";

// Shortest password that enables the button, in UTF-16 code units (utf8::Utf16Length);
// the backend counts alike.
inline constexpr std::size_t MinPasswordLength = account_limits::MinPasswordUtf16Units;
using utf8::Utf16Length;

// The enabling rule of the sign-in button (both modes):
//   mail contains "@"  and  mail contains "." (anywhere)  and
//   (password >= 7 UTF-16 code units  or  a remembered session stands in for it)  and
//   terms accepted  and  privacy notice accepted
bool LoginButtonEnabled(std::string_view mail, std::string_view password, bool agb, bool dsgvo,
                        bool rememberedSession = false);

// Anchored y a sliding panel moves to: out of view below the screen when it is marked
// open (−(H + 350)), else in view just below its anchor (H ÷ −20, truncated toward zero).
int PanelTargetY(bool markedOpen, int screenHeight);

// What a failed sign-in tells the user. Only a refusal of the address or the password
// counts as wrong credentials and offers registration; a service that cannot be reached
// or is busy, and a rate limit, keep the sign-in mode so the user simply tries again.
//
//   failure                                    | feedback                 | registration
//   -------------------------------------------|--------------------------|-------------
//   the embedded backend's disk is full        | StorageFullText          | no
//   no answer (transport), 5xx (503 busy, ...) | NotReachableText         | no
//   429 (too many attempts)                    | TooManyAttemptsText      | no
//   any other refusal (400, 401, 403, 404 ...) | WrongCredentialsText     | offered
struct SignInFailure {
  std::string feedback;
  bool offerRegistration = false;
};
SignInFailure DescribeSignInFailure(const backend::BackendError& error);

// What a failed registration tells the user; the button stays in registration mode.
//
//   failure                                    | feedback
//   -------------------------------------------|--------------------------
//   409 (the account exists)                   | AccountExistsText
//   the embedded backend's disk is full        | StorageFullText
//   no answer (transport), 5xx                 | NotReachableText
//   429                                        | TooManyAttemptsText
//   any other refusal (400, ...)               | NotAcceptedText
std::string DescribeRegistrationFailure(const backend::BackendError& error);

}  // namespace vornik::account
