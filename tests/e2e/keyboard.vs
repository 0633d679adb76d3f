# A product added with the keyboard alone (the number typed into its field), then the
# pages changed with the arrow keys; the whole run at twice the text size.
include fixtures/sign-in.vsi
key tab
expect-focus //signOutButton
key tab
expect-focus //addPageButton
expect //addPageButton state focused
key enter
seconds 0.5
expect //pageCreatorPanel state ""
# The focus moved into the panel, on its first control.
expect-focus //pageCreatorPanel/closeButton
key tab
expect-focus //serialInput
type //serialInput "VX-1001"
key tab
expect-focus //checkButton
key enter
expect-announce "Seriennummer 'VX-1001' ist verfügbar."
key tab
expect-focus //agbToggle
key space
expect //agbToggle toggle on
key tab
expect-focus //createButton
key enter
seconds 1
wait-idle
expect-log "Create page with serial: VX-1001"
expect //pageCreatorPanel state hidden
# The dashboard is in view; Right goes on past the last page to the add slide, Left back.
key right
seconds 0.5
expect //addPage_Toggle toggle on
key right
key left
seconds 0.5
expect //addPage_Toggle toggle off
expect //toggleParent/PageIndicator toggle on
key tab
expect-focus //Page_VX-1001/headerRow/editButton
