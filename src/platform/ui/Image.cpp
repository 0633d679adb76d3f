#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/Element.h"

namespace vornik::ui {

void Image::SetSprite(Sprite sprite) {
  if (!(sprite_ == sprite)) {
    sprite_ = std::move(sprite);
    Touch();
  }
}

void Image::SetColor(Color color) {
  if (!(color_ == color)) {
    color_ = color;
    Touch();
  }
}

void Image::SetKind(Kind kind) {
  if (kind_ != kind) {
    kind_ = kind;
    Touch();
  }
}

void Image::SetFillMethod(FillMethod method) {
  if (fillMethod_ != method) {
    fillMethod_ = method;
    Touch();
  }
}

void Image::SetFillAmount(float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (fillAmount_ != amount) {
    fillAmount_ = amount;
    Touch();
  }
}

void Image::SetPreserveAspect(bool preserve) {
  if (preserveAspect_ != preserve) {
    preserveAspect_ = preserve;
    Touch();
  }
}

void Image::SetNativeSize() {
  if (!sprite_.Empty()) {
    GetElement().SetSizeDelta(sprite_.naturalSize);
  }
}

}  // namespace vornik::ui
