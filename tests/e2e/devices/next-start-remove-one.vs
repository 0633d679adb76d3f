# Device A removes one tile and quits within a second.
include next-start.vsi
include remove-one.vsi
