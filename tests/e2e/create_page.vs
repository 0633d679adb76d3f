# A product page made through the add-product panel shows the standard dashboard; after
# a pull-down refresh its tiles show the demo car's values.
include fixtures/sign-in.vsi
frames 2
expect //addPageButton interactable true
expect //pageMaxInfo text "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen."
tap //addPageButton
seconds 0.5
expect //pageCreatorPanel y -120
expect //pageCreatorPanel alpha 1
type //serialInput "VX1001"
expect //createButton interactable false
tap //checkButton
seconds 0.5
toggle //agbToggle
expect //createButton interactable true
tap //createButton
seconds 1
expect-log "Create page with serial: VX1001"
expect //Page_VX1001 x 0
expect //Page_VX1001/pageScroll/mainBoxContainer children 6
# A serial number beginning with V has no car of its own: the header keeps its texts and
# shows picture 0.
expect //Page_VX1001/pageScroll/carHeader/carName text "Mein Fahrzeug"
expect //Page_VX1001/pageScroll/carHeader/mainCarImage sprite "Sprites/car_0"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/boxName_Txt text "Mein Auto"
wait-idle
pull //Page_VX1001/pageScroll down 600
seconds 1
wait-idle
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_0/dataText text "86033<br> km"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_1/dataText text "120"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_2/dataText text "87<br> km/h"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/dataImages/dataImage_3/dataText text "450 l"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[0]/types/type_3/fuelAmountText text "450/750 km"
