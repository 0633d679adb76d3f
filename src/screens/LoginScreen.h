#pragma once

#include "platform/ui/Template.h"

namespace vornik::screens {

// The sign-in screen with the start-up page over it, carrying the one LoginManager of
// the app. It covers the whole screen, so it goes above the main screen: the main screen
// shows once the sign-in screen ("login") is hidden. Copy it with Runtime::Instantiate.
//
// Elements are named after the LoginManager fields they fill (the constants of
// screens/parts/LoginScreenParts.h): "login" (the form's root)
// with "mail_Input", "password_Input", "showPassword" (the show-password toggle), the
// toggles "agbTog", "dsgvoTog", "remTog" with their labels, "loginButton" (image and
// button) with its label "login_text", "feedback", and the panels "agbPanel" and
// "dsgvoPanel" (each with "title", a scrolling "text" and the buttons "decline" and
// "accept"); then "startUpPage" (fade group, intro) with "logo" and "appName". The
// screen attaches the LoginManager and the intro with their parts; they bind the controls.
ui::Template LoginScreen();

}  // namespace vornik::screens
