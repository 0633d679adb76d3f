# Device B, on its first start, removes one tile and quits within a second.
include first-start.vsi
include remove-one.vsi
