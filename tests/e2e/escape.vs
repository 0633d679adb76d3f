# Esc in the real app closes what is open on top, one thing per key: the car panel over
# the dashboard, then the tile sheet, then edit mode, each as its own close control does.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "B1001"
tap //checkButton
seconds 0.5
toggle //agbToggle
tap //createButton
seconds 1
wait-idle
tap //Page_B1001/pageScroll/mainBoxContainer/Box[0]/generellButton
seconds 0.5
expect //Page_B1001/car_content_view y -120
key escape
seconds 0.5
expect //Page_B1001/car_content_view y -2750
tap //Page_B1001/headerRow/editButton
seconds 0.5
tap //Page_B1001/editControls/addButton
seconds 0.5
expect //Page_B1001/boxCreator active true
key escape
seconds 0.5
expect //Page_B1001/boxCreator active false
expect //Page_B1001/editControls/doneButton active true
key escape
expect //Page_B1001/editControls/doneButton active false
expect-log "Create page with serial: B1001" 1
