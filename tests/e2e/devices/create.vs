# Device A: registers, makes the page DV1001 (six tiles) and waits until it is stored.
include ../fixtures/sign-in.vsi
tap //addPageButton
seconds 0.5
type //serialInput "DV1001"
tap //checkButton
seconds 0.5
toggle //agbToggle
tap //createButton
seconds 1
expect //Page_DV1001/pageScroll/mainBoxContainer children 6
seconds 10
wait-idle
expect-log "[DV1001: ok (created)]"
