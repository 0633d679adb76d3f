#pragma once

namespace vornik::ui {
class Element;
}  // namespace vornik::ui

namespace vornik::screens {

// The custom tile creator panel of a page view (`customBoxCreatorPanel`, fade group at 0,
// closed at -H - 350):
//
//   element                                   | role
//   ------------------------------------------|------------------------------------------
//   closeCreatorButton                        | hides the panel
//   bodyScroll/body                           | holds all the rest, scrolling above the
//                                             | indicator band when the screen is short
//   customBoxPreview                          | the live preview (its image: the colour)
//   customBoxPreview/customBoxPreviewImage    | the working icon
//   customBoxPreview/previewDataBackground_i  | channel slot i, with previewDataImage_i
//   customBoxNameInputField                   | the title (fade group; at most the bytes a
//                                             | layout document holds)
//   xButton_0 .. _3, yButton_0 .. _1          | the widths of XSize, the heights 200 and 400
//   colorButton_0 .. _3                       | the colours 0..3 of AColors
//   iconButton_0 .. _10                       | the icons of SpriteNames
//   dataButton                                | shows or hides dataSelectPanel
//   dataSelectPanel/dataToggle_0 .. _7        | channel k on or off, with its icon and name
//   createCustomBoxButton                     | "Erstellen": adds the tile
//
// The dashboard (dashboard::BoxManager) finds the controls by these names
// (screens/parts/CustomTileCreatorPanelParts.h) and binds them.
void BuildCustomTileCreatorPanel(ui::Element& page);

}  // namespace vornik::screens
