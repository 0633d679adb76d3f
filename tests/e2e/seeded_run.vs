# Run with --seed 7 (tests/e2e/CMakeLists.txt): the random source draws the same numbers
# every run, so the score, the sync spin and a random tile are known in advance.
include fixtures/sign-in.vsi
frames 2
expect-log "Score 1080 s0: 9 s1: 10 s2: 3 s3: 10 s4: 4" 1
expect-log-match "^Score [0-9]+ s0: [0-9]+ s1: " 1
tap //addPageButton
seconds 0.5
type //serialInput "VX3001"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
wait-idle
expect //Page_VX3001/pageScroll/mainBoxContainer/Box[3]/types/type_4/scoreText text "1080"
# The wheel brings the entertainment tile up from below the screen.
expect //Page_VX3001/pageScroll/mainBoxContainer y 0
scroll //Page_VX3001/pageScroll 1200
expect //Page_VX3001/pageScroll/mainBoxContainer y 1200
seconds 1
expect //Page_VX3001/pageScroll/mainBoxContainer y 1200
# Its sync button spins the overlay's symbol for a drawn 1..5 s.
tap //Page_VX3001/pageScroll/mainBoxContainer/Box[5]/types/type_1/entertainButton_2
seconds 0.5
expect //Page_VX3001/syncPage/syncLoad rotation 977.34
expect //Page_VX3001/syncPage/syncLoad scale 1 1
# Real time passes, frame time does not: the spin stands still.
sleep 0.3
expect //Page_VX3001/syncPage/syncLoad rotation 977.34
seconds 6
expect //Page_VX3001/syncPage/syncLoad rotation 1500
expect //Page_VX3001/syncPage visible false
# A random tile from the tile creator: its picture is drawn from the same source.
hold //Page_VX3001/pageScroll/mainBoxContainer/Box[3] 0.9
tap //Page_VX3001/editControls/addButton
seconds 0.5
tap //Page_VX3001/boxCreator/bodyScroll/body/randomButton
seconds 1
expect-log "Random Name icon_1" 1
expect-log-match "^Random Name icon_[0-9]+$" 1
