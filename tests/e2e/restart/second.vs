# The next start on the same device with the same backend: the remembered address is
# filled in, the password field stays empty and says that the sign-in is remembered, one
# press resumes the remembered session, and the page comes back with its tiles.
seconds 2.2
expect //remTog toggle on
expect //agbTog toggle on
expect //dsgvoTog toggle on
expect //mail_Input text "restart@example.de"
expect //password_Input text ""
expect //password_Input name "Angemeldet bleiben – Passwort nicht nötig"
expect //loginButton interactable true
expect //login_text text "Login"
tap //loginButton
wait-idle
expect //feedback text "Logged in."
wait-idle
seconds 0.7
expect //login active false
expect //Page_RS1001 x 0
expect //Page_RS1001/pageScroll/mainBoxContainer children 6
expect //Page_RS1001/pageScroll/mainBoxContainer/Box[2]/boxName_Txt text "Mein Auto"
expect //Page_RS1001/pageScroll/mainBoxContainer/Box[3]/boxName_Txt text "Score"
expect //Page_RS1001/pageScroll/mainBoxContainer/Box[4]/boxName_Txt text "Navigation"
expect //pageParent children 1
