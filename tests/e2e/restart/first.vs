# The first start on a device: a new user accepts both notices, asks to stay signed in,
# registers, signs in, creates a product page, and waits until its layout is stored.
seconds 2.2
toggle //agbTog
seconds 0.5
tap //agbPanel/accept
seconds 0.5
toggle //dsgvoTog
seconds 0.5
tap //dsgvoPanel/accept
seconds 0.5
toggle //remTog
type //mail_Input "restart@example.de"
type //password_Input "Neustart-Passwort-7"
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
seconds 0.5
tap //addPageButton
seconds 0.5
type //serialInput "RS1001"
tap //checkButton
seconds 0.5
toggle //agbToggle
tap //createButton
seconds 1
expect //Page_RS1001 x 0
expect //Page_RS1001/pageScroll/mainBoxContainer children 6
seconds 10
wait-idle
expect-log "[RS1001: ok (created)]"
