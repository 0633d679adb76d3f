# After five products the add slide shows the limit text and the plus button is off.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "SN0001"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
swipe //Page_SN0001/pageScroll left 400
seconds 0.5
tap //addPageButton
seconds 0.5
type //serialInput "SN0002"
tap //checkButton
tap //createButton
seconds 1
swipe //Page_SN0002/pageScroll left 400
seconds 0.5
tap //addPageButton
seconds 0.5
type //serialInput "SN0003"
tap //checkButton
tap //createButton
seconds 1
swipe //Page_SN0003/pageScroll left 400
seconds 0.5
tap //addPageButton
seconds 0.5
type //serialInput "SN0004"
tap //checkButton
tap //createButton
seconds 1
swipe //Page_SN0004/pageScroll left 400
seconds 0.5
expect //pageMaxInfo text "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen."
tap //addPageButton
seconds 0.5
type //serialInput "SN0005"
tap //checkButton
tap //createButton
seconds 1
expect //pageParent children 5
swipe //Page_SN0005/pageScroll left 400
seconds 0.5
expect //addSlide x 0
expect //pageMaxInfo text "Du hast die maximale Anzahl an verfügbaren Produkten erreicht. (5)"
expect //addPageButton interactable false
