# Two product pages: swiping right on the second brings the first back, swiping left
# goes forward again; the indicators follow.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "AAA111"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
expect //Page_AAA111 x 0
swipe //Page_AAA111/pageScroll left 400
seconds 0.5
expect //Page_AAA111 x -1080
expect //addSlide x 0
tap //addPageButton
seconds 0.5
type //serialInput "BBB222"
tap //checkButton
expect //agbToggle toggle on
tap //createButton
seconds 1
expect //Page_BBB222 x 0
expect //Page_AAA111 x -1080
expect //toggleParent/PageIndicator[1] toggle on
swipe //Page_BBB222/pageScroll right 400
seconds 0.5
expect //Page_AAA111 x 0
expect //Page_BBB222 x 1080
expect //toggleParent/PageIndicator[0] toggle on
swipe //Page_AAA111/pageScroll left 300
seconds 0.5
expect //Page_AAA111 x 0
swipe //Page_AAA111/pageScroll left 301
seconds 0.5
expect //Page_AAA111 x -1080
expect //Page_BBB222 x 0
expect //toggleParent/PageIndicator[1] toggle on
