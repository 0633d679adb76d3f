#pragma once

namespace vornik::ui {
class Button;
class Element;
class Text;
}  // namespace vornik::ui
namespace vornik::dashboard {
class BoxManager;
}

namespace vornik::screens {

// The edit controls of a page view, children of the page root:
//
//   element                                   | role
//   ------------------------------------------|------------------------------------------
//   headerRow/editButton                      | "Bearbeiten": switches edit mode
//   editControls/deleteButton                 | edit mode only: asks deleteConfirm
//   editControls/addButton                    | edit mode only: opens the tile creator sheet
//   editControls/doneButton                   | edit mode only: leaves edit mode
//   deleteConfirm                             | inactive until asked: the serial number,
//                                             | "Seite wirklich löschen?", "Löschen" (leaves
//                                             | edit mode and removes the page), "Abbrechen"
struct EditControls {
  ui::Button* editButton = nullptr;
  ui::Button* deleteButton = nullptr;
  ui::Button* addButton = nullptr;
  ui::Button* doneButton = nullptr;
  ui::Element* deleteConfirm = nullptr;
  ui::Text* deleteConfirmSerial = nullptr;
  ui::Button* confirmDeleteButton = nullptr;
  ui::Button* cancelDeleteButton = nullptr;
};

// Builds the controls (the confirmation drawn last of the three groups; the caller puts
// it above whatever it builds later).
EditControls BuildEditControls(ui::Element& page);
// Binds them to the page's dashboard.
void BindEditControls(const EditControls& controls, dashboard::BoxManager& manager);

}  // namespace vornik::screens
