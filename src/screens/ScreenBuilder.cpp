/*
 * Creates and places child elements and fits elements with text, images, buttons and toggles. The
 * placement functions make the child, and the part functions then add to an element that already
 * exists, so a typical call wraps one in the other. The filled buttons all go through TextButton,
 * so a change there reaches every one of them. ScrollingBody rearranges finished children and
 * therefore belongs after the calls that add them.
 */
#include "screens/ScreenBuilder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/ScreenBuilderParts.h"

namespace vornik::screens::build {

namespace names = builder_parts;

// Offsets grow upwards, hence the negated y. For y 90 and height 100 the default pivot gives a
// span from 90 to 190 below the parent's top, while a pivot of {0.5, 0.5} gives 40 to 140.
ui::Element& TopCentred(ui::Element& parent, std::string name, float y, ui::Vec2 size, ui::Vec2 pivot) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors({0.5f, 1}, {0.5f, 1});
  element.SetPivot(pivot);
  element.SetAnchoredPosition({0, -y});
  element.SetSizeDelta(size);
  return element;
}

// Because the anchor doubles as the pivot, an inward offset changes sign with the corner: positive
// from {0, 0}, but negative on both axes from {1, 1}.
ui::Element& Pinned(ui::Element& parent, std::string name, ui::Vec2 anchor, ui::Vec2 position, ui::Vec2 size) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors(anchor, anchor);
  element.SetPivot(anchor);
  element.SetAnchoredPosition(position);
  element.SetSizeDelta(size);
  return element;
}

// The right and top insets are negated so that a positive value moves each of the four edges
// inwards.
ui::Element& Region(ui::Element& parent, std::string name, ui::Vec2 anchorMin, ui::Vec2 anchorMax, Insets insets) {
  ui::Element& element = parent.CreateChild(std::move(name));
  element.SetAnchors(anchorMin, anchorMax);
  element.SetOffsetMin({insets.left, insets.bottom});
  element.SetOffsetMax({-insets.right, -insets.top});
  return element;
}

// The children to move are gathered before the viewport is created and before the first is
// reparented, so the viewport is not moved into itself and the index loop does not run over a
// changing list. Children added to the panel afterwards stay outside the scroll view.
ui::Element& ScrollingBody(ui::Element& panel, std::initializer_list<std::string_view> fixed, float top, float bottom) {
  std::vector<ui::Element*> moving;
  for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
    ui::Element& child = panel.Child(i);
    if (std::find(fixed.begin(), fixed.end(), child.Name()) == fixed.end()) moving.push_back(&child);
  }
  ui::Element& viewport = panel.CreateChild(names::BodyScroll);
  viewport.Stretch(0, bottom, 0, top);
  ui::ScrollView& view = viewport.AddScrollView();
  view.SetVertical(true);
  ui::Element& body = viewport.CreateChild(names::Body);
  body.SetAnchors({0, 1}, {1, 1});
  body.SetPivot({0, 1});
  body.SetAnchoredPosition({0, 0});
  view.SetContent(&body);
  // The body's top edge lies `top` below the panel's: every child moves up by as much
  // within it. The body ends a margin below its lowest child (hidden ones included).
  constexpr float margin = 24;
  // Tracks the lowest bottom edge, measured down from the body's top. With top 215, a child 100
  // high that hung 715 below the panel's top now starts at 500 and ends at 600, so the body
  // becomes 624 high. With nothing to move it stays 0 and the body is just the margin.
  float depth = 0;
  for (ui::Element* child : moving) {
    child->SetParent(body);
    child->SetAnchoredY(child->AnchoredPosition().y + top);
    depth = std::max(depth, -child->OffsetMin().y);
  }
  body.SetSizeDelta({0, depth + margin});
  return body;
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

// The fill and the button sit on the element itself and the caption on a child, so captionInset
// narrows the text without shrinking the area that can be pressed.
ui::Button& TextButton(ui::Element& element, std::string caption, ui::Color fill, TextStyle style, float captionInset) {
  // One corner rule for every control: rounded by theme::CornerRadius (a pill when lower).
  ui::Image& image = element.AddImage();
  image.SetColor(fill);
  image.SetKind(ui::Image::Kind::Sliced);
  ui::Button& button = element.AddButton();
  ui::Element& label = element.CreateChild(names::Label);
  label.Stretch(captionInset, 0, captionInset, 0);
  Label(label, std::move(caption), style);
  return button;
}

ui::Button& BoldButton(ui::Element& element, std::string caption, ui::Color fill, float size) {
  return TextButton(element, std::move(caption), fill, {.size = size, .color = theme::OnFill, .bold = true});
}

void ScrimAbove(ui::Element& panel) {
  ui::Element& scrim = panel.CreateChild(names::ScrimAbove);
  scrim.SetAnchors({0, 1}, {1, 1});
  scrim.SetPivot({0.5f, 0});
  // The division drops the remainder and the 2 extra units cover it: a height of 1919 gives 95 + 2
  // = 97, above the exact 95.95. The height is read once, when the panel is built.
  scrim.SetSizeDelta({0, static_cast<float>(panel.GetRuntime().ScreenHeight() / 20 + 2)});
  scrim.AddImage().SetColor(theme::Scrim);
}

ui::Button& CloseButton(ui::Element& element) {
  ui::Button& button = TextButton(element, "\xc3\x97", theme::TextSecondary,
                                  {.size = theme::TitleSize, .color = theme::OnFill, .bold = true});
  element.SetAccessibleName("Schließen");
  return button;
}

ui::Toggle& CheckBox(ui::Element& element, float boxSide) {
  ui::Toggle& toggle = element.AddToggle();
  ui::Element& box = element.CreateChild(names::CheckBoxBox);
  box.SetAnchors({0, 0.5f}, {0, 0.5f});
  box.SetPivot({0, 0.5f});
  box.SetSizeDelta({boxSide, boxSide});
  ui::Image& boxImage = box.AddImage();
  boxImage.SetColor(theme::Surface);
  boxImage.SetOutline(theme::Outline, theme::OutlineWidth);
  boxImage.SetRaycastTarget(false);
  ui::Element& mark = box.CreateChild(names::CheckMark);
  mark.Stretch();
  Label(mark, "\xe2\x9c\x93", {.size = boxSide * 0.75f, .color = theme::OnFill, .bold = true});
  mark.SetActive(false);
  // The parts above are built in their off look and repainted only when this event fires. The
  // listener holds references to the box image and the mark, so neither may be destroyed while the
  // toggle can still change.
  toggle.OnValueChanged.Add([&boxImage, &mark](bool isOn) {
    boxImage.SetColor(isOn ? theme::AccentDark : theme::Surface);
    boxImage.SetOutline(isOn ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
    mark.SetActive(isOn);
  });
  return toggle;
}

// Without an image on the element this does nothing, so call it after the button or picture has
// been added.
void Outlined(ui::Element& element) {
  if (ui::Image* image = element.GetImage()) image->SetOutline(theme::Outline, theme::OutlineWidth);
}

}  // namespace vornik::screens::build
