# Device A signs in again and finds the page with the layout device B kept (five tiles).
include next-start.vsi
expect //Page_DV1001/pageScroll/mainBoxContainer children 5
expect //Page_DV1001/pageNotice visible false
