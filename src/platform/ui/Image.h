#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Sprite.h"

namespace vornik::ui {

// A picture or a plain colour filling the element's rectangle.
class Image : public Facet {
 public:
  enum class Kind { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  using Facet::Facet;

  const Sprite& GetSprite() const { return sprite_; }
  void SetSprite(Sprite sprite);
  void ClearSprite() { SetSprite(Sprite{}); }
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  Kind GetKind() const { return kind_; }
  void SetKind(Kind kind);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to 0..1
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool preserve);
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }
  // A border drawn inside the rectangle of a plain colour (a simple image, or a sliced
  // one without a picture), so a control's edge stands out from what lies around it;
  // width 0 draws none.
  Color OutlineColor() const { return outlineColor_; }
  float OutlineWidth() const { return outlineWidth_; }
  void SetOutline(Color color, float width);
  // Sizes the element to the picture's natural size.
  void SetNativeSize();
  // Whether the picture follows the theme's picture colours (Palette.h); off, it is drawn
  // in its own colours, for a picture on a ground that keeps its colour in every theme.
  bool ThemedPicture() const { return themedPicture_; }
  void SetThemedPicture(bool themed);

 private:
  Sprite sprite_;
  Color color_{};
  Kind kind_ = Kind::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1;
  bool preserveAspect_ = false;
  bool raycastTarget_ = true;
  bool themedPicture_ = true;
  Color outlineColor_{};
  float outlineWidth_ = 0;
};

}  // namespace vornik::ui
