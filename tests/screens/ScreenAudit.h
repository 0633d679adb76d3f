#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"

// Measures a screen as a person meets it, from its offscreen picture and the runtime's
// own hit test: how far every shown text and every control's edge stands out from what is
// drawn behind it, whether texts stay inside their boxes, and which control a finger
// reaches where. The screen is drawn at one pixel a logical unit.
namespace vornik::screens::testing {

// 1 dp in logical units on the 1080-unit-wide screen (a 412 dp wide phone).
inline constexpr float UnitsPerDp = 2.62f;
inline constexpr float MinTargetUnits = 48 * UnitsPerDp;
// The page indicators stand 65 units apart: their areas may be no wider.
inline constexpr float IndicatorPitch = 65;

// One shown text: its lowest contrast over the pixels its glyphs cover, against what is
// drawn there without it, and how many of its pixels lie outside its box.
struct TextContrast {
  std::string path;
  std::string text;
  float ratio = 0;
  float required = 0;  // 4.5, or 3 for large text; 0 inside a disabled control (exempt)
  int pixels = 0;
  int outside = 0;
};

// One control's edge (or the picture it is drawn as): the median contrast of its edge's
// pixels against the same pixels without it.
struct BoundaryContrast {
  std::string path;
  std::string visual;  // the element whose image draws the control
  float ratio = 0;
};

// One control a finger can reach: its size, how much of its area goes to it and how much
// to another control.
struct HitArea {
  std::string path;
  std::string role;
  float width = 0;
  float height = 0;
  int reached = 0;  // sample points delivered to it
  int stolen = 0;   // sample points of its box that another control, laid over it, takes
  std::string stolenBy;
  float minWidth = MinTargetUnits;
  bool Fits() const;
};

// A control of a panel that no scrolling brings wholly under a finger: scrolled into
// view as far as its scroll views go, some of its points are still off the screen or
// reach something else (a band laid over it, another control).
struct OutOfReach {
  std::string path;
  int missed = 0;             // of 81 points over its box
  std::string firstMissedAt;  // what a press at the first missed point reaches
};

class ScreenAudit {
 public:
  ScreenAudit(ui::Runtime& runtime, render::OffscreenRenderer& renderer) : runtime_(runtime), renderer_(renderer) {}

  std::vector<TextContrast> Texts();
  std::vector<BoundaryContrast> Boundaries();
  std::vector<HitArea> HitAreas() const;
  // Every shown control inside `panel` that stays partly out of reach; scrolls the
  // panel's scroll views to each control in turn. `checked` counts the controls looked at.
  std::vector<OutOfReach> OutOfReachIn(ui::Element& panel, int* checked) const;
  // The same for a page whose scroll view runs beneath bands laid over it (the header and
  // the indicator band of a dashboard): the view is stepped from its top to its end, and
  // a control counts as reached when at some step every press over its box reaches it.
  std::vector<OutOfReach> OutOfReachWhileScrolling(ui::Element& page, ui::ScrollView& view, int* checked) const;

  // Whether a layer drawn after the element (a panel, band or overlay) takes the presses
  // at its centre, so that it is beneath that layer rather than in view.
  bool UnderLayer(const ui::Element& element) const;

  // The path of an element from the runtime's root, for tables.
  static std::string PathOf(const ui::Element& element);

 private:
  struct Region {
    int x0, y0, x1, y1;  // pixels, half-open
  };
  Region PixelRegion(ui::Rect logical, float marginX, float marginY) const;
  std::vector<std::uint32_t> Grab(Region r) const;
  render::Rgba Unpack(std::uint32_t pixel) const;
  // Whether something drawn after the element takes the presses at its centre: a panel,
  // band or overlay laid over it. Texts beneath one are not measured (a modal layer dims
  // them on purpose; an opaque one hides them).
  bool UnderOverlay(const ui::Element& e, const std::map<const ui::Element*, int>& order) const;
  // Whether any press on the control reaches it; whether every one over `box` does.
  bool Reached(const ui::Element& control) const;
  bool ReachedEverywhere(const ui::Element& control, ui::Rect box) const;
  void Draw() { renderer_.Render(runtime_.Root()); }

  ui::Runtime& runtime_;
  render::OffscreenRenderer& renderer_;
};

void PrintTo(const TextContrast& row, std::ostream* os);
void PrintTo(const BoundaryContrast& row, std::ostream* os);
void PrintTo(const HitArea& row, std::ostream* os);
void PrintTo(const OutOfReach& row, std::ostream* os);

}  // namespace vornik::screens::testing
