# A new dashboard asks the demo car's station page for the stations around the default
# position; its fuel panel lists them, and a row opens the station in the map service.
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
expect-log "Web Request" 1
expect-log "Request Done" 1
expect-no-log "Error in loading CarData"
expect //Page_B1001/fuel_content_view y -3400
tap //Page_B1001/pageScroll/mainBoxContainer/Box[0]/types/type_3/fuelButton
seconds 0.5
expect //Page_B1001/fuel_content_view y -120
# The nearest station first, ten of the twelve the page lists.
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos children 10
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/price text "1.69"
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/serviceName text "Freie Tankstelle"
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/km text "1,4 km"
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/street text "Waldstraße 41"
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/city text "85104 Pförring"
expect //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station9/serviceName text "JET"
expect //Page_B1001/efuel_content_view/stationScroll/allEFuelInfos/station9/city text "85077 Manching"
tap //Page_B1001/fuel_content_view/stationScroll/allFuelInfos/station0/mapButton
expect-log "Street Waldstraße  : 41"
expect-log "City 85104 : Pförring"
expect-url "https://www.google.com/maps/place/+Waldstra%C3%9Fe%20+41+85104+Pf%C3%B6rring" 1
tap //Page_B1001/fuel_content_view/closeButton
seconds 0.5
expect //Page_B1001/fuel_content_view y -3400
