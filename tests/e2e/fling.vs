# A flick on a page lets it glide on and slow down; its bounce at an end is no pull (no
# refresh, no tile sheet); a tap that catches the gliding page presses nothing, the next
# tap does.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "FL1001"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 12
wait-idle
expect-log "Save Icon 5" 1
# The finger moves the content 300 units; the glide takes it about 0.35 s × 3000 further.
drag //Page_FL1001/pageScroll 0 300 speed 3000
expect //Page_FL1001/pageScroll/mainBoxContainer y 300
seconds 3
expect //Page_FL1001/pageScroll/mainBoxContainer y 1339.6
# Held still before lifting, the same drag stops where the finger left it.
drag //Page_FL1001/pageScroll 0 -300
seconds 1
expect //Page_FL1001/pageScroll/mainBoxContainer y 1039.6
# Into the bottom end and back: the bounce opens no tile sheet.
drag //Page_FL1001/pageScroll 0 300 speed 6000
seconds 2
expect //Page_FL1001/pageScroll/mainBoxContainer y 1410
expect-no-log "OpenPanel"
# Into the top end: the bounce refreshes nothing, so no save follows.
drag //Page_FL1001/pageScroll 0 -400 speed 8000
seconds 2
expect //Page_FL1001/pageScroll/mainBoxContainer y 0
expect //Page_FL1001/saveSymbolFade alpha 0
# A tap on the gliding page only stops it.
drag //Page_FL1001/pageScroll 0 100 speed 1200
frames 3
tap //Page_FL1001/pageScroll/mainBoxContainer/Box[2]/generellButton
seconds 1
expect //Page_FL1001/car_content_view y -2750
tap //Page_FL1001/pageScroll/mainBoxContainer/Box[2]/generellButton
seconds 1
expect //Page_FL1001/car_content_view y -120
