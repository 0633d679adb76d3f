# The car's replies are kept in the history file of the data folder; the car panel's
# "Verlauf" opens the charts of them, which say what the demo car said, and Esc closes the
# history before the car panel.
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
expect //Page_B1001/car_content_view/bodyScroll/body/historyButton name "Verlauf"
expect //Page_B1001/car_content_view/bodyScroll/body/historyButton role button
tap //Page_B1001/car_content_view/bodyScroll/body/historyButton
wait-idle
seconds 0.5
expect //Page_B1001/history_content_view y -120
expect //Page_B1001/history_content_view/bodyScroll/body/historyStatus visible false
expect //Page_B1001/history_content_view/bodyScroll/body/spanToggles/span24h toggle on
expect //Page_B1001/history_content_view/bodyScroll/body/fuelChart role image
expect //Page_B1001/history_content_view/bodyScroll/body/fuelChart name "Tankinhalt 450 l"
expect //Page_B1001/history_content_view/bodyScroll/body/speedChart name "Geschwindigkeit 87 km/h"
expect //Page_B1001/history_content_view/bodyScroll/body/fuelChart/plotArea/latestLabel text "zuletzt 450 l"
expect //Page_B1001/history_content_view/bodyScroll/body/fuelChart/plotArea/latestMark visible true
toggle //Page_B1001/history_content_view/bodyScroll/body/spanToggles/span30d
wait-idle
expect //Page_B1001/history_content_view/bodyScroll/body/spanToggles/span24h toggle off
expect //Page_B1001/history_content_view/bodyScroll/body/distanceChart name "Strecke in 30 Tagen 0 km, heute 0 km"
key escape
seconds 0.5
expect //Page_B1001/history_content_view y -2750
expect //Page_B1001/car_content_view y -120
key escape
seconds 0.5
expect //Page_B1001/car_content_view y -2750
