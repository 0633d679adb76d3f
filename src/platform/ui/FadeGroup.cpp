#include "platform/ui/FadeGroup.h"

#include <algorithm>

namespace vornik::ui {

void FadeGroup::SetAlpha(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  if (alpha_ != alpha) {
    alpha_ = alpha;
    Touch();
  }
}

}  // namespace vornik::ui
