# A pull-down refresh re-lays the page out (and so saves it 10 s later); a second pull
# within 10 s does nothing, one after more than 10 s refreshes again.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "LOCK01"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 12
wait-idle
expect-log "Save Icon 5" 1
expect //Page_LOCK01/saveSymbolFade alpha 0
pull //Page_LOCK01/pageScroll down 600
seconds 1
expect //Page_LOCK01/saveSymbolFade alpha 1
pull //Page_LOCK01/pageScroll down 600
seconds 11
expect-log "Save Icon 5" 2
pull //Page_LOCK01/pageScroll down 600
seconds 11
expect-log "Save Icon 5" 3
