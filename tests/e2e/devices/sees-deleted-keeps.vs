# Device A signs in again: its kept change is refused (device B deleted the page since);
# the page comes with the notice, and "Behalten" stores it anew.
include next-start.vsi
expect //Page_DV1001/pageNotice visible true
expect //Page_DV1001/pageNotice/noticeText text "Diese Seite wurde auf einem anderen Gerät gelöscht."
expect //Page_DV1001/pageNotice/noticeFirstButton/Label text "Behalten"
expect //Page_DV1001/pageNotice/noticeSecondButton/Label text "Entfernen"
expect //Page_DV1001/headerRow/saveState/Label text "Auf einem anderen Gerät gelöscht"
expect //Page_DV1001/pageScroll/mainBoxContainer children 5
tap //Page_DV1001/pageNotice/noticeFirstButton
frames 2
wait-idle
expect-log "[DV1001: ok (created)]"
expect //Page_DV1001/pageNotice visible false
