/*
 * Sets the group's alpha, clamped before the comparison so out-of-range repeats cause no redraw.
 */
#include "platform/ui/FadeGroup.h"

#include <algorithm>

namespace vornik::ui {

void FadeGroup::SetAlpha(float alpha) { Change(alpha_, std::clamp(alpha, 0.0f, 1.0f)); }

}  // namespace vornik::ui
