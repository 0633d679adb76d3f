/*
 * Copies the leader's ActiveSelf flag onto the follower at each step.
 */
#include "screens/ShownWith.h"

#include "platform/ui/Element.h"

namespace vornik::screens {

void ShownWith::Follow() { follower_.SetActive(leader_.ActiveSelf()); }

}  // namespace vornik::screens
