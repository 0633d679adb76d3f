# Device B signs in again: its kept change is refused (device A changed the page since),
# the notice says so, and "Meine behalten" stores B's layout on A's version.
include next-start.vsi
expect-log "Sending the layout DV1001 kept from the last run"
include changed-notice.vsi
tap //Page_DV1001/pageNotice/noticeFirstButton
frames 2
wait-idle
expect //Page_DV1001/pageNotice visible false
expect-log "[DV1001: ok (replaced)]"
expect //Page_DV1001/pageScroll/mainBoxContainer children 5
expect //Page_DV1001/headerRow/saveState visible false
