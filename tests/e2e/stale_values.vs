# Values older than two car-data intervals (30 s by default) are dimmed with a clock
# mark on each tile that shows them; the next reply with values takes the mark away.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "OLD01"
tap //checkButton
toggle //agbToggle
tap //createButton
# Minimised, the interval asks nothing: the page's first requests are the last ones, and
# their replies are taken up in the one frame after the wait, so the values' age is known.
window hidden
frames 2
wait-idle
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[2]/staleMark visible false
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[0]/staleMark visible false
# After a minute the values count as old.
seconds 59.9
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[2]/staleMark visible false
seconds 0.2
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[2]/staleMark visible true
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[0]/staleMark visible true
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[3]/staleMark visible false
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[1]/staleMark visible false
# Shown again, the interval's next request (30 s shown) brings values.
window shown
seconds 30.5
wait-idle
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[2]/staleMark visible false
expect //Page_OLD01/pageScroll/mainBoxContainer/Box[0]/staleMark visible false
