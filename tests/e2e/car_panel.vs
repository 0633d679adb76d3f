# A tile's main button opens the car panel with the demo car's fuel amount; the header
# shows the car of the serial number; the categories show their history and status.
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
expect //Page_B1001/pageScroll/carHeader/carName text "VW Golf"
expect //Page_B1001/pageScroll/carHeader/carKM text "Baujahr 2013"
expect //Page_B1001/pageScroll/carHeader/carBJ text "86033 km"
expect //Page_B1001/pageScroll/carHeader/mainCarImage sprite "Sprites/car_1"
tap //Page_B1001/pageScroll/mainBoxContainer/Box[0]/generellButton
seconds 0.5
expect //Page_B1001/car_content_view y -120
expect //Page_B1001/car_content_view/bodyScroll/body/fuelAmountContent text "450/750 km"
seconds 1.6
expect //Page_B1001/car_content_view/bodyScroll/body/contentFuelSlider slider 450
expect //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/Inspektion toggle on
expect //Page_B1001/car_content_view/bodyScroll/body/carDataHeader text "Inspektion"
expect //Page_B1001/car_content_view/bodyScroll/body/contentHolders/row0/date text "01.10.2021"
expect //Page_B1001/car_content_view/bodyScroll/body/contentHolders/row3/title text "Frühjahrscheck"
expect //Page_B1001/car_content_view/bodyScroll/body/status/statusLED colour 255 255 255 255
expect //Page_B1001/car_content_view/bodyScroll/body/status/status_Text text "Status: OK."
expect //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/AdBlue/alertIcon visible true
expect //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/Bremsen/alertIcon visible false
toggle //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/AdBlue
expect //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/Inspektion toggle off
expect //Page_B1001/car_content_view/bodyScroll/body/carDataHeader text "AdBlue"
expect //Page_B1001/car_content_view/bodyScroll/body/status/statusLED colour 14 25 219 255
expect //Page_B1001/car_content_view/bodyScroll/body/status/status_Hint text "Anstehender Termin. Bei Notfällen kontaktieren Sie den Service."
toggle //Page_B1001/car_content_view/bodyScroll/body/carContentToggles/Garantie
expect //Page_B1001/car_content_view/bodyScroll/body/contentHolders/row0/title text "Garantie erlischt."
expect //Page_B1001/car_content_view/bodyScroll/body/contentHolders/row1 active false
expect //Page_B1001/car_content_view/bodyScroll/body/status/status_Text text "Status: Warnung!"
tap //Page_B1001/car_content_view/closeButton
seconds 0.5
expect //Page_B1001/car_content_view y -2750
