# Device B signs in again: its kept change is refused, and "Andere übernehmen" rebuilds
# the page from device A's layout; nothing more is stored.
include next-start.vsi
include changed-notice.vsi
tap //Page_DV1001/pageNotice/noticeSecondButton
frames 2
wait-idle
expect //Page_DV1001/pageNotice visible false
expect //Page_DV1001/pageScroll/mainBoxContainer children 4
seconds 11
wait-idle
expect-no-log "[DV1001: ok (replaced)]"
