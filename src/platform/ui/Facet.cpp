/*
 * Passes a facet's change on to its element, which does the redraw bookkeeping.
 */
#include "platform/ui/Facet.h"

#include "platform/ui/Element.h"

namespace vornik::ui {

void Facet::Touch() const { owner_.Touch(); }

}  // namespace vornik::ui
