# Deleting a page through the edit controls' confirmation: cancelling keeps it; confirming
# deletes its stored layout at the backend, and once that is confirmed the page is gone
# and the remaining page is in view.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "KEEP01"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
swipe //Page_KEEP01/pageScroll left 400
seconds 0.5
tap //addPageButton
seconds 0.5
type //serialInput "GONE02"
tap //checkButton
tap //createButton
seconds 1
wait-idle
expect //Page_GONE02 x 0
# Both pages are stored ten seconds after they were made.
seconds 11
wait-idle
expect-log "[GONE02: ok (created)]"
tap //Page_GONE02/headerRow/editButton
expect //Page_GONE02/editControls/deleteButton visible true
tap //Page_GONE02/editControls/deleteButton
expect //Page_GONE02/deleteConfirm visible true
expect //Page_GONE02/deleteConfirm/card/question text "Seite wirklich löschen?"
expect //Page_GONE02/deleteConfirm/card/deleteConfirmSerial text "Seriennummer GONE02"
tap //Page_GONE02/deleteConfirm/card/cancelDeleteButton
expect //Page_GONE02/deleteConfirm visible false
expect //pageParent children 2
tap //Page_GONE02/editControls/deleteButton
tap //Page_GONE02/deleteConfirm/card/confirmDeleteButton
wait-idle
seconds 0.5
expect-log "Delete response: [GONE02: ok (deleted)]"
expect //pageParent children 1
expect //Page_GONE02 exists false
expect //Page_KEEP01 x 0
expect //toggleParent children 1
expect //toggleParent/PageIndicator[0] toggle on
expect //Page_KEEP01/editControls/doneButton visible false
