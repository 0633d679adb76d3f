#pragma once

// The element names of the sign-out control (screens::BuildSignOutButton, in every page's
// header band and on the add slide) and its confirmation over the main screen
// (screens::BuildSignOutConfirm), used by the screens, account::SignOutDialog and their
// tests. Scripts name the same elements by these strings.
namespace vornik::screens::sign_out_parts {

inline constexpr char SignOutButton[] = "signOutButton";

// The confirmation: a card with the question and its two answers.
inline constexpr char SignOutConfirm[] = "signOutConfirm";
inline constexpr char Card[] = "signOutCard";
inline constexpr char Question[] = "question";
inline constexpr char ConfirmSignOutButton[] = "confirmSignOutButton";
inline constexpr char CancelSignOutButton[] = "cancelSignOutButton";

}  // namespace vornik::screens::sign_out_parts
