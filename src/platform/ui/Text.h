#pragma once

#include <string>

#include "platform/ui/Facet.h"
#include "platform/ui/Geometry.h"

namespace vornik::ui {

// Rich text: "<br>" breaks the line, "<b>...</b>" is bold. The text is kept exactly
// as given; the renderer interprets the tags.
class Text : public Facet {
 public:
  enum class HAlign { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };

  using Facet::Facet;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  float FontSize() const { return fontSize_; }
  void SetFontSize(float size);
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  HAlign GetHAlign() const { return hAlign_; }
  VAlign GetVAlign() const { return vAlign_; }
  void SetAlignment(HAlign h, VAlign v);
  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap);
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

 private:
  std::string text_;
  float fontSize_ = 40;
  Color color_{0.1f, 0.1f, 0.12f, 1};
  bool bold_ = false;
  HAlign hAlign_ = HAlign::Left;
  VAlign vAlign_ = VAlign::Middle;
  bool wrap_ = true;
  bool raycastTarget_ = false;
};

}  // namespace vornik::ui
