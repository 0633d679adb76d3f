/*
 * Measures a built screen by the pixels it draws and by what a press would meet. Contrast is found
 * by drawing the screen with one text or control shape made transparent, drawing it again
 * restored, and comparing the two grabs, so each colour changed for a measurement must be put back
 * before the next one. Reach is found by asking the input dispatcher for the targets at sample
 * points and climbing from the topmost one to the control that owns it. The same hit lists tell
 * which elements lie beneath a panel and are left out. The measurements share the live element
 * tree and the renderer's surface, and return rows for the caller to judge.
 */
#include "ScreenAudit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <map>
#include <ostream>

#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "support/InView.h"

namespace vornik::screens::testing {
namespace {

// A scrim, band or panel that takes presses is not a control by this test; the hit tests below
// rely on that to tell a cover from a competing control.
bool IsControl(const ui::Element& e) { return e.GetButton() || e.GetToggle() || e.GetTextInput(); }

// An element that is no control counts as interactable, so callers that look for disabled controls
// pair this with IsControl. With several parts on one element the button decides first, then the
// toggle.
bool Interactable(const ui::Element& e) {
  if (const ui::Button* b = e.GetButton()) return b->Interactable();
  if (const ui::Toggle* t = e.GetToggle()) return t->Interactable();
  if (const ui::TextInput* in = e.GetTextInput()) return in->Interactable();
  return true;
}

// The walk starts at the element itself, so this holds for a disabled control as well as for the
// label or icon inside it.
bool InsideDisabledControl(const ui::Element& e) {
  for (const ui::Element* up = &e; up != nullptr; up = up->Parent()) {
    if (IsControl(*up) && !Interactable(*up)) return true;
  }
  return false;
}

// The alpha the renderer draws the element with: its fade groups, and 0.45 for every
// control on the way that cannot be used.
float DrawnAlpha(const ui::Element& e) {
  // The factors multiply up to the root: a label in a group faded to 0.5 on a disabled button is
  // drawn with 0.5 * 0.45 = 0.225.
  float alpha = 1;
  for (const ui::Element* up = &e; up != nullptr; up = up->Parent()) {
    if (const ui::FadeGroup* fade = up->GetFadeGroup()) alpha *= fade->Alpha();
    if (IsControl(*up) && !Interactable(*up)) alpha *= 0.45f;
  }
  return alpha;
}

// The scale gathered from all ancestors, read off the heights: 200 units high locally and 60 in
// the world gives 0.3. A box without height gives 1, which avoids dividing by zero.
float WorldScale(const ui::Element& e) {
  float local = e.LocalRect().height;
  return local > 0 ? e.WorldBounds().height / local : 1;
}

// Only the space character counts as blank; an empty string has no visible words.
bool HasVisibleWords(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c != ' '; });
}

// Parents come before children, and an inactive element cuts off its whole subtree, so f is not
// called for anything below it.
void Visit(ui::Element& e, const std::function<void(ui::Element&)>& f) {
  if (!e.ActiveSelf()) return;
  f(e);
  for (std::size_t i = 0; i < e.ChildCount(); ++i) Visit(e.Child(i), f);
}

// The element itself is the first candidate, so a hit on a button's caption and a hit on its face
// both lead to the same button. Null comes back when nothing up to the root is a control.
ui::Element* ControlAbove(ui::Element* e) {
  for (; e != nullptr; e = e->Parent()) {
    if (IsControl(*e)) return e;
  }
  return nullptr;
}

// Inside a fade group that lets presses through (a preview drawn on a button): part of a
// picture, not a control of its own.
bool PressesPassThrough(const ui::Element& e) {
  // One such group anywhere on the way up is enough, even if a nearer group blocks input.
  for (const ui::Element* up = &e; up != nullptr; up = up->Parent()) {
    if (const ui::FadeGroup* fade = up->GetFadeGroup(); fade != nullptr && !fade->BlocksInput()) return true;
  }
  return false;
}

ui::Color ToColor(render::Rgba p) { return ui::Color::Rgba8(p.r, p.g, p.b); }

// Takes its own copy because nth_element reorders the values. With an even count the upper of the
// two middle values is returned: 1, 2, 3, 4 gives 3.
float Median(std::vector<float> values) {
  if (values.empty()) return 0;
  auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

// The element that draws a control: the control itself when it has an image, else the
// first image inside it (a check box's box, a page indicator's dot); none for a control
// drawn as words only.
ui::Element* VisualOf(ui::Element& control) {
  // A transparent fill with an outline still draws something, so the outline's width alone is
  // enough.
  auto draws = [](const ui::Element& e) {
    const ui::Image* image = e.GetImage();
    return image != nullptr && (image->GetColor().a > 0 || image->OutlineWidth() > 0);
  };
  if (draws(control)) return &control;
  ui::Element* found = nullptr;
  std::function<void(ui::Element&)> search = [&](ui::Element& e) {
    for (std::size_t i = 0; i < e.ChildCount() && found == nullptr; ++i) {
      ui::Element& child = e.Child(i);
      // Another control nested inside keeps its images to itself; otherwise its face would be
      // measured as the outer control's.
      if (!child.ActiveSelf() || IsControl(child)) continue;
      if (draws(child)) {
        found = &child;
        return;
      }
      search(child);
    }
  };
  search(control);
  return found;
}

// Drawing order: each element's place in a walk of the tree, parents before children.
std::map<const ui::Element*, int> DrawingOrder(ui::Element& root) {
  // Inactive elements are numbered too, so a lookup with at() succeeds for every element of the
  // tree. The map holds only as long as no element is added, removed or moved.
  std::map<const ui::Element*, int> order;
  int next = 0;
  std::function<void(ui::Element&)> walk = [&](ui::Element& e) {
    order[&e] = next++;
    for (std::size_t i = 0; i < e.ChildCount(); ++i) walk(e.Child(i));
  };
  walk(root);
  return order;
}

}  // namespace

// Half a unit of tolerance absorbs rounding in the world bounds, but a single sample point taken
// by another control fails the area.
bool HitArea::Fits() const { return width >= minWidth - 0.5f && height >= MinTargetUnits - 0.5f && stolen == 0; }

// The root's name is left out. Siblings with the same name are told apart by how many come before
// them: three called "tile" become tile, tile[1] and tile[2].
std::string ScreenAudit::PathOf(const ui::Element& element) {
  std::string path;
  for (const ui::Element* e = &element; e != nullptr && e->Parent() != nullptr; e = e->Parent()) {
    std::string part = e->Name();
    const ui::Element& parent = *e->Parent();
    int index = 0;
    for (std::size_t i = 0; i < parent.ChildCount() && &parent.Child(i) != e; ++i) {
      if (parent.Child(i).Name() == e->Name()) ++index;
    }
    if (index > 0) part += "[" + std::to_string(index) + "]";
    path = path.empty() ? part : part + "/" + path;
  }
  return path;
}

// The region is half open and rounded outwards, so partly covered pixels are included. On a
// surface 1920 high, logical y 100 to 150 without margin becomes rows 1770 to 1820. One unit is
// taken as one pixel.
ScreenAudit::Region ScreenAudit::PixelRegion(ui::Rect logical, float marginX, float marginY) const {
  int width = renderer_.Width();
  int height = renderer_.Height();
  // Logical y grows upwards, pixel rows downwards.
  Region r{static_cast<int>(std::floor(logical.x - marginX)),
           static_cast<int>(std::floor(height - logical.yMax() - marginY)),
           static_cast<int>(std::ceil(logical.xMax() + marginX)),
           static_cast<int>(std::ceil(height - logical.y + marginY))};
  // Clamping makes a box that lies wholly off the surface collapse to an empty region, which
  // callers test for before they grab.
  r.x0 = std::clamp(r.x0, 0, width);
  r.x1 = std::clamp(r.x1, 0, width);
  r.y0 = std::clamp(r.y0, 0, height);
  r.y1 = std::clamp(r.y1, 0, height);
  return r;
}

// Pixels come row by row from the top left, so index i stands for column i % width and row i /
// width of the region. Two grabs of one region can therefore be compared index by index.
std::vector<std::uint32_t> ScreenAudit::Grab(Region r) const {
  const SDL_Surface* s = renderer_.Surface();
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(std::max(0, (r.x1 - r.x0) * (r.y1 - r.y0))));
  for (int y = r.y0; y < r.y1; ++y) {
    // The pitch counts bytes and may include padding, so the row offset is added to a byte pointer
    // before the cast to 32-bit pixels.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row + r.x0, row + r.x1);
  }
  return out;
}

// The surface's own format decides which bits are which channel, so no channel order is assumed
// here.
render::Rgba ScreenAudit::Unpack(std::uint32_t pixel) const {
  render::Rgba p;
  SDL_GetRGBA(pixel, renderer_.Surface()->format, &p.r, &p.g, &p.b, &p.a);
  return p;
}

// Judged at one point, the element's centre, pulled onto the 1080-unit-wide screen when it lies
// outside. The order map must come from the current tree.
bool ScreenAudit::UnderOverlay(const ui::Element& e, const std::map<const ui::Element*, int>& order) const {
  ui::Rect b = e.WorldBounds();
  float h = static_cast<float>(renderer_.Mapping().screenHeight);
  ui::Vec2 centre{std::clamp(b.x + b.width / 2, 0.0f, 1079.0f), std::clamp(b.y + b.height / 2, 0.0f, h - 1)};
  int own = order.at(&e);
  for (ui::Element* hit : runtime_.Input().TargetsAt(centre)) {
    // The element's own family being hit first means nothing lies over it; a caption is usually
    // met through the button that holds it.
    if (hit == &e || hit->IsAncestorOf(e) || e.IsAncestorOf(*hit)) return false;
    // A text may take no presses itself, so the hit can also be something drawn before it. That
    // lies behind the text and does not cover it, and the search goes on.
    if (order.at(hit) > own) return true;
  }
  return false;
}

// Numbers the whole tree anew for each call; Texts builds the map once and shares it among its
// elements.
bool ScreenAudit::UnderLayer(const ui::Element& element) const {
  return UnderOverlay(element, DrawingOrder(runtime_.Root()));
}

// One hit among 81 points is enough. The points are the centres of a 9 by 9 grid, so none falls on
// the border: a width of 90 is sampled at 5, 15 and so on to 85.
bool ScreenAudit::Reached(const ui::Element& control) const {
  ui::Rect b = control.WorldBounds();
  constexpr int samples = 9;
  for (int i = 0; i < samples; ++i) {
    for (int j = 0; j < samples; ++j) {
      ui::Vec2 p{b.x + b.width * (i + 0.5f) / samples, b.y + b.height * (j + 0.5f) / samples};
      std::vector<ui::Element*> hits = runtime_.Input().TargetsAt(p);
      if (!hits.empty() && ControlAbove(hits.front()) == &control) return true;
    }
  }
  return false;
}

// The strict counterpart of Reached: each of the 81 points must belong to the control, and a point
// that meets nothing fails too. The box is passed separately because the image drawing a control
// may have other bounds than the control.
bool ScreenAudit::ReachedEverywhere(const ui::Element& control, ui::Rect box) const {
  constexpr int samples = 9;
  for (int i = 0; i < samples; ++i) {
    for (int j = 0; j < samples; ++j) {
      ui::Vec2 p{box.x + box.width * (i + 0.5f) / samples, box.y + box.height * (j + 0.5f) / samples};
      std::vector<ui::Element*> hits = runtime_.Input().TargetsAt(p);
      if (hits.empty() || ControlAbove(hits.front()) != &control) return false;
    }
  }
  return true;
}

// Candidates are gathered first and measured afterwards, one at a time, each with its colours
// restored before the next. The row keeps the worst contrast found over the text's changed pixels.
std::vector<TextContrast> ScreenAudit::Texts() {
  std::vector<ui::Element*> texts;
  Visit(runtime_.Root(), [&](ui::Element& e) {
    if (!ui::IsShown(e)) return;
    if (const ui::Text* t = e.GetText(); t != nullptr && HasVisibleWords(t->GetText()) && t->GetColor().a > 0) {
      texts.push_back(&e);
    }
    if (const ui::TextInput* in = e.GetTextInput()) {
      std::string shown = in->DisplayText().empty() ? in->Placeholder() : in->DisplayText();
      if (HasVisibleWords(shown)) texts.push_back(&e);
    }
  });
  // Brings the surface up to date before anything is erased, so that changes still waiting to be
  // drawn do not mix with the first text's difference.
  Draw();
  const auto order = DrawingOrder(runtime_.Root());
  std::vector<TextContrast> rows;
  for (ui::Element* e : texts) {
    if (UnderOverlay(*e, order)) continue;  // beneath a panel, band or overlay laid over it
    ui::Rect box = e->WorldBounds();
    // The margins reach well past the box so that letters spilling out of it are caught and can be
    // counted as outside.
    Region region = PixelRegion(box, 160, std::max(box.height, 80.0f));
    if (region.x0 >= region.x1 || region.y0 >= region.y1) continue;

    // Both pictures come from a redraw of the same damaged area (the text's), so they
    // differ by the text alone.
    ui::Color colour;
    // A field has two colours and both are made transparent below, so both are kept for restoring,
    // not just the one now showing.
    ui::Color savedText;
    ui::Color savedHint;
    float size = 0;
    bool bold = false;
    std::string words;
    if (ui::Text* t = e->GetText()) {
      colour = t->GetColor();
      size = t->FontSize();
      bold = t->Bold();
      words = t->GetText();
      // Only the alpha changes; the words and size stay, so nothing but the letters' ink leaves
      // the picture.
      t->SetColor({colour.r, colour.g, colour.b, 0});
      Draw();
    } else {
      ui::TextInput& in = *e->GetTextInput();
      bool placeholder = in.DisplayText().empty();
      ui::Color text = in.TextColor();
      ui::Color hint = in.PlaceholderColor();
      savedText = text;
      savedHint = hint;
      colour = placeholder ? hint : text;
      size = in.FontSize();
      words = placeholder ? in.Placeholder() : in.DisplayText();
      in.SetTextColor({text.r, text.g, text.b, 0});
      in.SetPlaceholderColor({hint.r, hint.g, hint.b, 0});
      Draw();
    }
    std::vector<std::uint32_t> without = Grab(region);
    if (ui::Text* t = e->GetText()) {
      t->SetColor(colour);
    } else {
      ui::TextInput& in = *e->GetTextInput();
      in.SetTextColor(savedText);
      in.SetPlaceholderColor(savedHint);
    }
    Draw();
    std::vector<std::uint32_t> with = Grab(region);

    // Done after the element has its own colour back: the resolved and faded colour serves the
    // calculation only and must not be written to the element.
    colour = runtime_.GetPalette().Resolve(colour);  // as the theme draws it
    colour.a *= DrawnAlpha(*e);
    // 21 is the highest contrast ratio there is, black on white, so the first measured pixel
    // replaces it or equals it.
    TextContrast row{PathOf(*e), words, 21, 0, 0, 0};
    int width = region.x1 - region.x0;
    int screenHeight = renderer_.Height();
    for (std::size_t i = 0; i < with.size(); ++i) {
      if (with[i] == without[i]) continue;
      ++row.pixels;
      ui::Color behind = ToColor(Unpack(without[i]));
      // The text's colour is laid over the background by calculation instead of read from the
      // drawn pixel, because antialiased edge pixels are mixtures and would make every text look
      // weaker than it is.
      row.ratio = std::min(row.ratio, ui::ContrastRatio(ui::Composite(colour, behind), behind));
      // From pixel index back to logical units, at the pixel's centre: with width 400, x0 100, y0
      // 50 and height 1920, index 805 is column 5 of row 2, giving x 105.5 and y 1867.5.
      float x = static_cast<float>(region.x0 + static_cast<int>(i) % width) + 0.5f;
      float y = static_cast<float>(screenHeight - (region.y0 + static_cast<int>(i) / width)) - 0.5f;
      constexpr float slack = 2;  // antialiased edge pixels
      if (x < box.x - slack || x > box.xMax() + slack || y < box.y - slack || y > box.yMax() + slack) ++row.outside;
    }
    if (row.pixels == 0) continue;  // covered or off the screen
    // Text in a disabled control still gets a row, but its required ratio stays 0.
    if (!InsideDisabledControl(*e)) {
      // The size that counts is the one on the screen: 40 units in a tile drawn at 0.3 are judged
      // as 12.
      bool large = ui::IsLargeText(size * WorldScale(*e), bold, UnitsPerDp);
      row.required = large ? ui::LargeTextContrastMinimum : ui::TextContrastMinimum;
    }
    rows.push_back(row);
  }
  return rows;
}

// Pairs each usable, reachable control with the image that draws it, then compares the picture
// with and without that image. Disabled controls and those drawn as words only give no row.
std::vector<BoundaryContrast> ScreenAudit::Boundaries() {
  std::vector<std::pair<ui::Element*, ui::Element*>> controls;
  const ui::Rect screen{0, 0, static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height())};
  Visit(runtime_.Root(), [&](ui::Element& e) {
    if (!IsControl(e) || !ui::IsShown(e) || InsideDisabledControl(e)) return;
    ui::Rect b = e.WorldBounds();
    if (b.xMax() <= screen.x || b.x >= screen.xMax() || b.yMax() <= screen.y || b.y >= screen.yMax()) return;
    if (!Reached(e)) return;  // covered by a panel or an overlay
    if (ui::Element* visual = VisualOf(e)) controls.emplace_back(&e, visual);
  });
  Draw();
  std::vector<BoundaryContrast> rows;
  for (auto [control, visual] : controls) {
    ui::Rect box = visual->WorldBounds();
    Region region = PixelRegion(box, 0, 0);
    if (region.x0 >= region.x1 || region.y0 >= region.y1) continue;
    ui::Image& image = *visual->GetImage();
    ui::Color fill = image.GetColor();
    ui::Color line = image.OutlineColor();
    float lineWidth = image.OutlineWidth();
    // Fill and outline vanish together, since either may be what marks the control's edge. The
    // outline keeps its width.
    image.SetColor({fill.r, fill.g, fill.b, 0});
    image.SetOutline({line.r, line.g, line.b, 0}, lineWidth);
    Draw();
    std::vector<std::uint32_t> without = Grab(region);
    image.SetColor(fill);
    image.SetOutline(line, lineWidth);
    Draw();
    std::vector<std::uint32_t> with = Grab(region);

    // A picture is measured where it draws; a plain shape along its edge, where the eye
    // finds where the control ends.
    bool picture = !image.GetSprite().Empty();
    // A coarse test decides whether each pixel needs its own hit test further down, which would be
    // slow for every control. An image reaching beyond its control also counts as partly covered.
    bool partlyCovered = !ReachedEverywhere(*control, box);
    // Pixels inward from each side: in a region 100 by 50, columns 0 to 3 and 96 to 99 and rows 0
    // to 3 and 46 to 49 form the edge.
    constexpr int band = 4;
    int width = region.x1 - region.x0;
    int height = region.y1 - region.y0;
    std::vector<float> ratios;
    for (std::size_t i = 0; i < with.size(); ++i) {
      int x = static_cast<int>(i) % width;
      int y = static_cast<int>(i) / width;
      bool edge = x < band || y < band || x >= width - band || y >= height - band;
      // A picture skips pixels it leaves unchanged; a plain shape skips its interior. Unchanged
      // pixels on a shape's edge, as outside a rounded corner, stay in with a ratio of 1.
      if (picture ? with[i] == without[i] : !edge) continue;
      // Only where the control shows: a panel laid over part of it hides that part.
      if (partlyCovered) {
        ui::Vec2 at{static_cast<float>(region.x0 + x) + 0.5f,
                    static_cast<float>(renderer_.Height() - region.y0 - y) - 0.5f};
        std::vector<ui::Element*> hits = runtime_.Input().TargetsAt(at);
        if (hits.empty() || ControlAbove(hits.front()) != control) continue;
      }
      ratios.push_back(ui::ContrastRatio(ToColor(Unpack(with[i])), ToColor(Unpack(without[i]))));
    }
    if (ratios.empty()) continue;
    // The median lets the bulk of the edge decide, so a few corner or antialiased pixels do not
    // pull the result down.
    rows.push_back({PathOf(*control), PathOf(*visual), Median(std::move(ratios))});
  }
  return rows;
}

// Works from hit tests alone and draws nothing. Width and height are those of the full box, while
// the sample points cover only its part on the screen.
std::vector<HitArea> ScreenAudit::HitAreas() const {
  const ui::Rect screen{0, 0, static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height())};
  std::vector<ui::Element*> controls;
  Visit(runtime_.Root(), [&](ui::Element& e) {
    if (IsControl(e) && ui::IsShown(e)) controls.push_back(&e);
  });
  std::vector<HitArea> rows;
  for (ui::Element* control : controls) {
    ui::Rect b = control->WorldBounds();
    HitArea row;
    row.path = PathOf(*control);
    row.role = ui::RoleName(ui::AccessibleRole(*control));
    row.width = b.width;
    row.height = b.height;
    // Page indicators stand side by side at a fixed pitch, so that pitch is the width asked of
    // them.
    if (control->Accessible().role == ui::Role::PageIndicator || row.role == std::string("page-indicator")) {
      row.minWidth = IndicatorPitch;
    }
    if (b.xMax() <= screen.x || b.x >= screen.xMax() || b.yMax() <= screen.y || b.y >= screen.yMax()) continue;
    if (!Reached(*control)) continue;  // covered everywhere (a coarse look first: it is cheaper)
    // Every 10 units, or a twelfth of the shorter side of a large control: a control laid
    // over part of another is at least a finger wide, so it is still met many times.
    const float step = std::max(10.0f, std::min(b.width, b.height) / 12);
    // The step above is 10 for a control 300 by 120 and 40 for one 600 by 480. Points begin half a
    // step inside the visible part.
    float x0 = std::max(b.x, screen.x), x1 = std::min(b.xMax(), screen.xMax());
    float y0 = std::max(b.y, screen.y), y1 = std::min(b.yMax(), screen.yMax());
    for (float y = y0 + step / 2; y < y1; y += step) {
      for (float x = x0 + step / 2; x < x1; x += step) {
        // Topmost first: the point is the control's if it comes first, another control's
        // if only controls lie above it, and nobody's (the control is clipped there) if
        // something that is not a control covers it: a band, a panel, an overlay.
        ui::Element* other = nullptr;
        for (ui::Element* hit : runtime_.Input().TargetsAt({x, y})) {
          ui::Element* owner = ControlAbove(hit);
          if (owner == control) {
            if (other == nullptr) {
              ++row.reached;
            } else {
              // The point lies on this control, but a press there would go to the other one. Only
              // the last such control's path is kept.
              ++row.stolen;
              row.stolenBy = PathOf(*other);
            }
            break;
          }
          if (owner == nullptr) break;
          // Keeps the topmost competing control; those further down would not get the press
          // either.
          if (other == nullptr) other = owner;
        }
      }
    }
    // A control that wins no sample point gives no row, even if other controls took some.
    if (row.reached > 0) rows.push_back(row);
  }
  return rows;
}

// Requires all 81 points of each control to be its own. The count in checked lets a caller tell a
// panel where everything is reachable from one where no control was found.
std::vector<OutOfReach> ScreenAudit::OutOfReachIn(ui::Element& panel, int* checked) const {
  std::vector<ui::Element*> controls;
  Visit(panel, [&](ui::Element& e) {
    if (IsControl(e) && ui::IsShown(e) && !PressesPassThrough(e)) controls.push_back(&e);
  });
  if (checked != nullptr) *checked = static_cast<int>(controls.size());
  const ui::Rect screen{0, 0, static_cast<float>(renderer_.Width()), static_cast<float>(renderer_.Height())};
  std::vector<OutOfReach> rows;
  for (ui::Element* control : controls) {
    // The box is read through InView for one control at a time, directly before its hit tests, so
    // that bounds and hits belong to the same state of the screen.
    ui::Rect b = vornik::testing::InView(*control).WorldBounds();
    OutOfReach row{PathOf(*control), 0, ""};
    constexpr int samples = 9;
    for (int i = 0; i < samples; ++i) {
      for (int j = 0; j < samples; ++j) {
        ui::Vec2 p{b.x + b.width * (i + 0.5f) / samples, b.y + b.height * (j + 0.5f) / samples};
        std::vector<ui::Element*> hits;
        // A point off the screen is not asked for; its empty hit list makes it count as missed.
        if (screen.Contains(p)) hits = runtime_.Input().TargetsAt(p);
        if (!hits.empty() && ControlAbove(hits.front()) == control) continue;
        // The old count is tested, so only the first miss records what was met there.
        if (row.missed++ == 0)
          row.firstMissedAt = !screen.Contains(p) ? "off the screen" : hits.empty() ? "nothing" : PathOf(*hits.front());
      }
    }
    if (row.missed > 0) rows.push_back(row);
  }
  return rows;
}

// A control passes if at some scroll position all 81 of its points are reachable at once; parts
// reached at different positions do not add up. Only controls inside the view's content are looked
// at.
std::vector<OutOfReach> ScreenAudit::OutOfReachWhileScrolling(ui::Element& page, ui::ScrollView& view,
                                                              int* checked) const {
  std::vector<ui::Element*> controls;
  Visit(page, [&](ui::Element& e) {
    if (IsControl(e) && ui::IsShown(e) && !PressesPassThrough(e) && view.Content()->IsAncestorOf(e)) {
      controls.push_back(&e);
    }
  });
  if (checked != nullptr) *checked = static_cast<int>(controls.size());
  std::vector<bool> reached(controls.size(), false);
  const float range = std::max(view.Range(), 0.0f);
  constexpr float step = 40;  // units a step: no control is thinner than three of them
  // Rounded up so that the stride never exceeds 40 units: a range of 410 gives 11 steps, thus 12
  // positions about 37.3 units apart, both ends included.
  const int steps = static_cast<int>(std::ceil(range / step));
  for (int k = 0; k <= steps; ++k) {
    // 1 is the top and 0 the end. A page that cannot scroll has no steps and is tested once at the
    // top, which also avoids dividing zero by zero.
    view.SetVerticalNormalizedPosition(steps == 0 ? 1 : 1 - static_cast<float>(k) / static_cast<float>(steps));
    for (std::size_t i = 0; i < controls.size(); ++i) {
      // Once reached, a control is not tested again. The bounds are read afresh at each position
      // because scrolling moves them.
      if (!reached[i]) reached[i] = ReachedEverywhere(*controls[i], controls[i]->WorldBounds());
    }
  }
  // Leaves the page at its top, wherever it stood before the call.
  view.SetVerticalNormalizedPosition(1);
  std::vector<OutOfReach> rows;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // 81 is the full grid, not a count taken: no single position passed, so the whole control is
    // reported as missed.
    if (!reached[i]) rows.push_back({PathOf(*controls[i]), 81, "no place of the page"});
  }
  return rows;
}

// GoogleTest finds PrintTo by the row's type and uses it in failure messages, so a failed check
// reads as a sentence instead of raw bytes.
void PrintTo(const TextContrast& row, std::ostream* os) {
  *os << row.path << " \"" << row.text.substr(0, 40) << "\" " << std::fixed << std::setprecision(2) << row.ratio
      << ":1 (needs " << row.required << "), " << row.outside << " of " << row.pixels << " pixels outside its box";
}

void PrintTo(const BoundaryContrast& row, std::ostream* os) {
  *os << row.path << " drawn by " << row.visual << " " << std::fixed << std::setprecision(2) << row.ratio << ":1";
}

// Sizes are turned from units into dp for reading. The total counts points won or lost to another
// control, not those covered by something that is no control.
void PrintTo(const HitArea& row, std::ostream* os) {
  *os << row.path << " (" << row.role << ") " << std::fixed << std::setprecision(1) << row.width / UnitsPerDp << " x "
      << row.height / UnitsPerDp << " dp, " << row.stolen << " of " << (row.reached + row.stolen) << " points taken by "
      << (row.stolenBy.empty() ? "none" : row.stolenBy);
}

}  // namespace vornik::screens::testing

namespace vornik::screens::testing {

// The fixed 81 matches the 9 by 9 grid of the reach tests and must change along with it.
void PrintTo(const OutOfReach& row, std::ostream* os) {
  *os << row.path << ": " << row.missed << " of 81 points out of reach, the first at " << row.firstMissedAt;
}

}  // namespace vornik::screens::testing
