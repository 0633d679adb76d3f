/*
 * Forwards to the element's runtime; element_ is still null during construction, so these calls
 * must wait until it is set.
 */
#include "platform/ui/Component.h"

#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"

namespace vornik::ui {

Runtime& Component::GetRuntime() const { return element_->GetRuntime(); }

void Component::StartRoutine(Routine routine) { GetRuntime().StartRoutine(std::move(routine), this); }

void Component::StopAllRoutines() { GetRuntime().StopRoutines(this); }

}  // namespace vornik::ui
