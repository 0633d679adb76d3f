# Device A signs in again and finds the page with its own layout (four tiles).
include next-start.vsi
expect //Page_DV1001/pageScroll/mainBoxContainer children 4
expect //Page_DV1001/pageNotice visible false
