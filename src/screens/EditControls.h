#pragma once

namespace vornik::ui {
class Element;
}  // namespace vornik::ui

namespace vornik::screens {

// The edit controls of a page view, children of the page root (the confirmation drawn
// last of the three groups; the caller puts it above whatever it builds later):
//
//   element                                   | role
//   ------------------------------------------|------------------------------------------
//   headerRow/editButton                      | "Bearbeiten": switches edit mode
//   editControls/deleteButton                 | edit mode only: asks deleteConfirm
//   editControls/addButton                    | edit mode only: opens the tile creator sheet
//   editControls/doneButton                   | edit mode only: leaves edit mode
//   editControls/undoButton                   | edit mode only, above the row: "Rückgängig",
//                                             | disabled with nothing to take back
//   deleteConfirm                             | inactive until asked: the serial number,
//                                             | "Seite wirklich löschen?", "Löschen" (leaves
//                                             | edit mode and removes the page), "Abbrechen"
//
// The dashboard (dashboard::BoxManager) finds them by these names
// (screens/parts/EditControlsParts.h) and binds them.
void BuildEditControls(ui::Element& page);

}  // namespace vornik::screens
