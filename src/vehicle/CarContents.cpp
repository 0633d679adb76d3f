/*
 * Collects a row's texts and icon by element name; FindParts is static because the constructor
 * needs its result before a component exists.
 */
#include "vehicle/CarContents.h"

#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Text.h"

namespace vornik::vehicle {

CarContents::Parts CarContents::FindParts(const ui::Element& row) {
  Parts found;
  found.date = ui::FindPart<ui::Text>(row, "date");
  found.title = ui::FindPart<ui::Text>(row, "title");
  found.mainIcon = ui::FindPart<ui::Image>(row, "mainIcon");
  return found;
}

}  // namespace vornik::vehicle
