# A custom tile built in the tile editor: a long press on a tile enters edit mode, the
# sheet's custom tile creator makes a half-width tile with two channels, and the tile
# shows the demo car's live values; it is stored with the page ten seconds later.
include fixtures/sign-in.vsi
frames 2
tap //addPageButton
seconds 0.5
type //serialInput "VX2001"
tap //checkButton
toggle //agbToggle
tap //createButton
seconds 1
wait-idle
expect //Page_VX2001/editControls/doneButton visible false
hold //Page_VX2001/pageScroll/mainBoxContainer/Box[1] 0.9
expect //Page_VX2001/editControls/doneButton visible true
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[1]/boxEdit visible true
tap //Page_VX2001/editControls/addButton
seconds 0.5
expect //Page_VX2001/boxCreator y -60
tap //Page_VX2001/boxCreator/bodyScroll/body/customButton
seconds 0.5
expect //Page_VX2001/customBoxCreatorPanel alpha 1
tap //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/xButton_1
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/xButton_1 interactable false
tap //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/iconButton_7
type //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/customBoxNameInputField "Live"
tap //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataButton
toggle //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_1
toggle //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_5
toggle //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_0
# A half-width tile holds two channels: the third switches back off.
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_0 toggle off
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_5 toggle on
tap //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataDoneButton
seconds 0.5
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/customBoxPreview/customBoxPreviewImage sprite "Sprites/icon_8"
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/customBoxPreview/previewDataBackground_0/previewDataImage_0 sprite "Sprites/channel_1"
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/customBoxPreview/previewDataBackground_1/previewDataImage_1 sprite "Sprites/channel_5"
expect //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/customBoxPreview/previewDataBackground_2 visible false
tap //Page_VX2001/customBoxCreatorPanel/bodyScroll/body/createCustomBoxButton
seconds 0.5
expect //Page_VX2001/customBoxCreatorPanel alpha 0
expect //Page_VX2001/boxCreator y -2750
expect //Page_VX2001/pageScroll/mainBoxContainer children 7
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/boxName_Txt text "Live"
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/dataImages/dataImage_0/dataText text "86033<br> km"
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/dataImages/dataImage_1/dataText text "87<br> km/h"
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/dataImages/dataImage_2 visible false
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/boxEdit visible true
tap //Page_VX2001/editControls/doneButton
expect //Page_VX2001/pageScroll/mainBoxContainer/Box[6]/boxEdit visible false
expect-no-log "Save Icon 7"
seconds 10.5
wait-idle
expect-log "Save Icon 7" 1
