#include "screens/ScreenBuilder.h"

#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Toggle.h"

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

ui::Toggle& CheckBox(ui::Element& element, float boxSide) {
  ui::Toggle& toggle = element.AddToggle();
  ui::Element& box = element.CreateChild("box");
  box.SetAnchors({0, 0.5f}, {0, 0.5f});
  box.SetPivot({0, 0.5f});
  box.SetSizeDelta({boxSide, boxSide});
  ui::Image& boxImage = box.AddImage();
  boxImage.SetColor(theme::Surface);
  boxImage.SetOutline(theme::Outline, theme::OutlineWidth);
  boxImage.SetRaycastTarget(false);
  ui::Element& mark = box.CreateChild("check");
  mark.Stretch();
  Label(mark, "\xe2\x9c\x93", {.size = boxSide * 0.75f, .color = theme::Surface, .bold = true});
  mark.SetActive(false);
  toggle.OnValueChanged.Add([&boxImage, &mark](bool isOn) {
    boxImage.SetColor(isOn ? theme::AccentDark : theme::Surface);
    boxImage.SetOutline(isOn ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
    mark.SetActive(isOn);
  });
  return toggle;
}

void Outlined(ui::Element& element) {
  if (ui::Image* image = element.GetImage()) image->SetOutline(theme::Outline, theme::OutlineWidth);
}

}  // namespace vornik::screens::build
