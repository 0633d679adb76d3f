# The desktop switches to dark and back while a page is open: the screens are recoloured
# where they stand (the page, its tiles and an open panel keep their state), and nothing
# is built or stored again.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "NIGHT1"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 12
wait-idle
expect-log "Save Icon 5" 1
scroll //Page_NIGHT1/pageScroll 600
tap //Page_NIGHT1/pageScroll/mainBoxContainer/Box[2]/generellButton
seconds 1
expect //Page_NIGHT1/car_content_view y -120
expect //Page_NIGHT1/pageScroll/mainBoxContainer/Box[2]/backgroundImage colour 255 255 255 255
expect //Page_NIGHT1/pageScroll/mainBoxContainer/Box[0]/backgroundImage colour 240 240 240 255
theme dark
frames 1
expect-log "Theme: dark"
expect //Page_NIGHT1/pageScroll/mainBoxContainer/Box[2]/backgroundImage colour 34 38 46 255
expect //Page_NIGHT1/pageScroll/mainBoxContainer/Box[0]/backgroundImage colour 44 49 58 255
expect //Page_NIGHT1/car_content_view y -120
expect //Page_NIGHT1/pageScroll/mainBoxContainer y 600
expect //Page_NIGHT1/pageScroll/mainBoxContainer children 6
theme light
frames 1
expect //Page_NIGHT1/pageScroll/mainBoxContainer/Box[0]/backgroundImage colour 240 240 240 255
seconds 11
expect-log "Create page with serial: NIGHT1" 1
expect-log "Save Icon 5" 1
