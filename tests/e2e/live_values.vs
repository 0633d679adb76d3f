# A new product page shows the demo car's values as soon as its replies are in, without a
# pull-down; the line above the first tile says when they came.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "LIVE01"
tap //checkButton
toggle //agbToggle
tap //createButton
expect //Page_LIVE01/carDataAge text "Noch keine Daten vom Auto"
seconds 1
wait-idle
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_0/dataText text "86033<br> km"
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_2/dataText text "87<br> km/h"
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_3/dataText text "450 l"
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[4]/dataImages/dataImage_0/dataText text "48lat.<br>11long."
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[0]/types/type_3/fuelAmountText text "450/750 km"
seconds 5
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[0]/types/type_3/fuelSlider slider 450
expect-no-log "Error in loading CarData"
# Minimised for a while and back: the page keeps its values.
window hidden
seconds 40
window shown
seconds 1
wait-idle
expect //Page_LIVE01/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_3/dataText text "450 l"
