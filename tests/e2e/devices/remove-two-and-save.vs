# Device A removes two tiles of DV1001 and waits until the layout is stored (version 2).
include next-start.vsi
expect //Page_DV1001/pageScroll/mainBoxContainer children 6
# A loaded page holds back its saves for two seconds.
seconds 2
tap //Page_DV1001/headerRow/editButton
tap //Page_DV1001/pageScroll/mainBoxContainer/Box[0]/boxEdit/deleteButton
seconds 0.5
tap //Page_DV1001/pageScroll/mainBoxContainer/Box[0]/boxEdit/deleteButton
seconds 0.5
tap //Page_DV1001/editControls/doneButton
expect //Page_DV1001/pageScroll/mainBoxContainer children 4
seconds 10.5
wait-idle
expect-log "[DV1001: ok (replaced)]"
