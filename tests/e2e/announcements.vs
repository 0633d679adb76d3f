# The add-product panel read as a screen reader reads it: the names of its word-less
# controls, the check result announced as it is shown, the page dot of the new page, the
# tiles.
include fixtures/sign-in.vsi
frames 2
expect //addPageButton name "Produkt hinzufügen"
expect //addPageButton role button
expect //pageCreatorPanel/closeButton state hidden
tap //addPageButton
seconds 0.5
expect //pageCreatorPanel/closeButton name "Schließen"
expect //pageCreatorPanel/closeButton state ""
expect //serialInput name "Seriennummer"
expect //createButton state disabled
type //serialInput "VX1001"
tap //checkButton
seconds 0.5
expect-announce "Seriennummer 'VX1001' ist verfügbar." 1
expect //agbToggle state unchecked
toggle //agbToggle
expect //agbToggle state checked
tap //createButton
seconds 1
expect //toggleParent/PageIndicator name "Seite 1 von 1"
expect //toggleParent/PageIndicator role page-indicator
expect //toggleParent/PageIndicator state checked
# A tile says what it is, then what it shows (the demo car's first reading, rich text read
# as plain words); its tile-wide button has the tile's name, the add slide's dot its own.
wait-idle
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2] role tile
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2] name "Mein Auto, 86033 km, 120, 87 km/h, 450 l"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[2]/generellButton name "Mein Auto, 86033 km, 120, 87 km/h, 450 l"
expect //Page_VX1001/pageScroll/mainBoxContainer/Box[0] name "Tank groß, 450/750 km"
expect //addPage_Toggle name "Seite: Produkt hinzufügen"
