/*
 * Stores how an element's picture is drawn; the setters go through Change, so setting an equal
 * value does not notify the renderer.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/Element.h"

namespace vornik::ui {

void Image::SetSprite(Sprite sprite) { Change(sprite_, sprite); }
void Image::SetColor(Color color) { Change(color_, color); }
void Image::SetKind(Kind kind) { Change(kind_, kind); }
void Image::SetFillMethod(FillMethod method) { Change(fillMethod_, method); }
// Clamping comes before the comparison, so 1.5 on an image already at 1 is no change.
void Image::SetFillAmount(float amount) { Change(fillAmount_, std::clamp(amount, 0.0f, 1.0f)); }
void Image::SetPreserveAspect(bool preserve) { Change(preserveAspect_, preserve); }
void Image::SetThemedPicture(bool themed) { Change(themedPicture_, themed); }
void Image::SetOutline(Color color, float width) {
  Change(outlineColor_, color);
  Change(outlineWidth_, std::max(width, 0.0f));
}

void Image::SetNativeSize() {
  // Without a sprite the element keeps its present size.
  if (!sprite_.Empty()) {
    GetElement().SetSizeDelta(sprite_.naturalSize);
  }
}

}  // namespace vornik::ui
