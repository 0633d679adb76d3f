# A third start on the same device: the remembered session signs in with one press and
# nothing typed; then the header band's "Abmelden" asks, signs out, and the sign-in screen
# comes back with the address kept and no page left; a second account registers and signs
# in on the same device and sees none of the first account's pages.
seconds 2.2
expect //mail_Input text "restart@example.de"
expect //password_Input text ""
tap //loginButton
wait-idle
expect //feedback text "Logged in."
wait-idle
seconds 0.7
expect //login active false
expect //pageParent children 1
tap //Page_RS1001/headerRow/signOutButton
seconds 0.5
expect //signOutConfirm active true
expect //signOutConfirm/signOutCard/question text "Wirklich abmelden?"
tap //signOutConfirm/signOutCard/confirmSignOutButton
wait-idle
seconds 0.5
wait-idle
expect //signOutConfirm active false
expect //login active true
expect //mail_Input text "restart@example.de"
expect //password_Input text ""
expect //login_text text "Login"
expect //pageParent children 0
tap //mail_Input
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
key backspace
expect //mail_Input text ""
type //mail_Input "zweite@example.de"
type //password_Input "Zweites-Passwort-8"
tap //loginButton
wait-idle
expect //login_text text "Register?"
tap //loginButton
wait-idle
expect //feedback text "Successfully created new account."
tap //loginButton
wait-idle
expect //feedback text "Logged in."
wait-idle
seconds 0.7
expect //login active false
expect //pageParent children 0
expect //addSlide/addPageButton active true
