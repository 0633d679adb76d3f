# The standard dashboard of a new product, for the screenshot test.
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "VX1001"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
wait-idle
pull //Page_VX1001/pageScroll down 600
seconds 1
wait-idle
