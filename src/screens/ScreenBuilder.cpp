#include "screens/ScreenBuilder.h"

#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"

namespace vornik::screens::build {

ui::Element& TopCentred(ui::Element& parent, std::string name, float y, ui::Vec2 size, ui::Vec2 pivot) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors({0.5f, 1}, {0.5f, 1});
  element.SetPivot(pivot);
  element.SetAnchoredPosition({0, -y});
  element.SetSizeDelta(size);
  return element;
}

ui::Element& Pinned(ui::Element& parent, std::string name, ui::Vec2 anchor, ui::Vec2 position, ui::Vec2 size) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors(anchor, anchor);
  element.SetPivot(anchor);
  element.SetAnchoredPosition(position);
  element.SetSizeDelta(size);
  return element;
}

ui::Element& Region(ui::Element& parent, std::string name, ui::Vec2 anchorMin, ui::Vec2 anchorMax, Insets insets) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors(anchorMin, anchorMax);
  element.SetOffsetMin({insets.left, insets.bottom});
  element.SetOffsetMax({-insets.right, -insets.top});
  return element;
}

ui::Text& Label(ui::Element& element, std::string text, TextStyle style) {
  ui::Text& label = element.AddText();
  label.SetText(std::move(text));
  label.SetFontSize(style.size);
  label.SetColor(style.color);
  label.SetBold(style.bold);
  label.SetAlignment(style.horizontal, style.vertical);
  return label;
}

ui::Image& Picture(ui::Element& element, const std::string& path) {
  ui::Image& image = element.AddImage();
  image.SetSprite(element.GetRuntime().LoadSprite(path));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  return image;
}

ui::Button& TextButton(ui::Element& element, std::string caption, ui::Color fill, TextStyle style,
                       float captionInset) {
  element.AddImage().SetColor(fill);
  ui::Button& button = element.AddButton();
  ui::Element& label = element.CreateChild("Label");
  label.Stretch(captionInset, 0, captionInset, 0);
  Label(label, std::move(caption), style);
  return button;
}

}  // namespace vornik::screens::build
