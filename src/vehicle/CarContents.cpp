/*
 * Gathers a service history row's date, title and icon by element name into the Parts value a
 * CarContents is constructed from.
 */
#include "vehicle/CarContents.h"

#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Text.h"
#include "screens/parts/CarPanelsParts.h"

namespace vornik::vehicle {

CarContents::Parts CarContents::FindParts(ui::PartFinder& find) {
  namespace names = screens::car_panel_parts;
  // All three pointers start null through their default initialisers.
  Parts found;
  found.date = find.Find<ui::Text>(names::Date);
  found.title = find.Find<ui::Text>(names::Title);
  found.mainIcon = find.Find<ui::Image>(names::MainIcon);
  return found;
}

}  // namespace vornik::vehicle
