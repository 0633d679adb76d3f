# Device B deletes the page DV1001 through the edit controls' confirmation.
include first-start.vsi
tap //Page_DV1001/headerRow/editButton
tap //Page_DV1001/editControls/deleteButton
tap //Page_DV1001/deleteConfirm/card/confirmDeleteButton
wait-idle
seconds 0.5
expect-log "Delete response: [DV1001: ok (deleted)]"
expect //pageParent children 0
