# The location component asks once, 5 s after start: a fix that comes after two one-second
# waits is logged and becomes the position.
location status initialising initialising running
location fix 52.52 13.405 34 8 1700000000
seconds 6.9
expect-no-log "Location: 52.52 13.405 34 8 1700000000"
seconds 0.2
expect-log "Location: 52.52 13.405 34 8 1700000000"
expect-no-log "Location service is not enabled!"
