# Without GeoClue on the bus the desktop's location service is not enabled: 5 s after start
# the app says so once and keeps the default position.
seconds 4.9
expect-no-log "Location service is not enabled!"
seconds 0.2
expect-log "Location service is not enabled!" 1
seconds 25
expect-no-log "Timed out"
