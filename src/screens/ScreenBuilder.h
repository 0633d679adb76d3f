#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/Element.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"
#include "screens/Theme.h"

namespace vornik::ui {
class Button;
class Image;
class Toggle;
}  // namespace vornik::ui

// The words every screen description is written in: a few placements and the common
// kinds of part. Each builds one named element (or one facet on a given element) and
// returns it, so a description reads as a list of its parts.
namespace vornik::screens::build {

// How a label looks; the default is body text, centred both ways.
struct TextStyle {
  float size = theme::BodySize;
  ui::Color color = theme::TextPrimary;
  bool bold = false;
  ui::Text::HAlign horizontal = ui::Text::HAlign::Center;
  ui::Text::VAlign vertical = ui::Text::VAlign::Middle;
};

// Distances of an element's edges from its anchor region's edges, inwards.
struct Insets {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
};

// ---- placements ----

// A child anchored at the parent's top centre, its pivot `y` units below the top edge.
ui::Element& TopCentred(ui::Element& parent, std::string name, float y, ui::Vec2 size, ui::Vec2 pivot = {0.5f, 1});

// A child of the given size pinned to one point of the parent: anchor and pivot are both
// `anchor` (fractions of the parent, {0, 1} the top-left corner), and its pivot stands
// `position` units from that point.
ui::Element& Pinned(ui::Element& parent, std::string name, ui::Vec2 anchor, ui::Vec2 position, ui::Vec2 size);

// A child spanning the anchor region anchorMin..anchorMax (fractions of the parent),
// shrunk by the insets.
ui::Element& Region(ui::Element& parent, std::string name, ui::Vec2 anchorMin, ui::Vec2 anchorMax, Insets insets = {});

// Moves a panel's body, every child but the `fixed` ones (its title and close button),
// into a vertical scroll view from `top` units below the panel's top edge to `bottom`
// units above its bottom edge, so that all of it can be reached on a screen of any
// height. The children keep their places while the body fits; each must hang from the
// panel's top edge. Returns the scroll view's content ("bodyScroll/body").
ui::Element& ScrollingBody(ui::Element& panel, std::initializer_list<std::string_view> fixed, float top, float bottom);

// ---- parts ----

// A text on the element.
ui::Text& Label(ui::Element& element, std::string text, TextStyle style = {});

// A picture loaded by path ("Sprites/..."), kept in proportion; it takes no presses.
ui::Image& Picture(ui::Element& element, const std::string& path);

// A filled button with its caption on a child "Label" (inset `captionInset` on the left
// and right), its corners rounded as every control's. The caption defaults to body text
// in the surface colour.
ui::Button& TextButton(ui::Element& element, std::string caption, ui::Color fill,
                       TextStyle style = {.color = theme::OnFill}, float captionInset = 0);

// The tile editor's buttons (the edit controls, the tile creator sheet, the custom tile
// creator): a TextButton whose caption is bold, of `size`, in the surface colour.
ui::Button& BoldButton(ui::Element& element, std::string caption, ui::Color fill, float size = theme::SmallSize);

// A panel that opens H / 20 below the screen's top (and waits 350 below the screen when
// closed) dims and covers the band above it with this child, "scrimAbove", which moves
// with it; closed, the band lies below the screen with the panel.
void ScrimAbove(ui::Element& panel);

// The one close control of every panel and sheet: a rounded grey button a finger wide
// with a white "×", named "Schließen" for a reader.
ui::Button& CloseButton(ui::Element& element);

// A check box over the whole of `element`: the element takes the presses (so its label,
// laid over it, toggles it too) and shows an outlined box of `boxSide` at its left edge,
// filled with a check mark while on.
ui::Toggle& CheckBox(ui::Element& element, float boxSide);

// Gives a light button an outline, so its edge stands out from a light ground.
void Outlined(ui::Element& element);

}  // namespace vornik::screens::build
