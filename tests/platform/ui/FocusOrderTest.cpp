// The focus order's rules (FocusOrder.h) on small trees: which controls are in it, and
// the reading order of rows that do not line up exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {
namespace {

// A control of 200 × 100 with its lower-left corner at (x, y) on the 1080 × 2400 screen.
Element& Control(Element& parent, const std::string& name, float x, float y) {
  Element& e = parent.CreateChild(name);
  // With anchors and pivot all at the lower left, the position is the plain offset of the
  // control's lower-left corner from that of its parent.
  e.SetAnchors({0, 0}, {0, 0});
  e.SetPivot({0, 0});
  e.SetAnchoredPosition({x, y});
  e.SetSizeDelta({200, 100});
  // Makes the element a control that can take focus.
  e.AddButton();
  return e;
}

// Names instead of pointers make a wrong order readable in the failure message.
std::vector<std::string> Names(const std::vector<Element*>& elements) {
  std::vector<std::string> names;
  for (const Element* e : elements) names.push_back(e->Name());
  return names;
}

TEST(FocusOrder, RowsTopToBottomEachLeftToRightThoughTheyDoNotLineUp) {
  Runtime runtime;
  Element& root = runtime.Root();
  // Row 1: three controls whose tops differ by less than half a control's height.
  Control(root, "r1c3", 800, 2000);
  // The controls are created out of reading order, so simply walking the tree would fail. The tops
  // of this row are at 2100, 2130 and 2090, at most 40 apart, where half a height is 50.
  Control(root, "r1c1", 40, 2030);
  Control(root, "r1c2", 420, 1990);
  // Row 2: its top is below the middle of row 1's first control.
  Control(root, "r2c2", 600, 1850);
  // The tops of this row are at 1950 and 1940, well below the middle of r1c1 at 2030 + 50 = 2080.
  Control(root, "r2c1", 100, 1840);
  // A tall control at the left beside two stacked small ones: all start in one row.
  Element& tall = Control(root, "tallLeft", 40, 1000);
  // The taller size puts its top at 1000 + 600 = 1600, level with the top of upperRight;
  // lowerRight has its top at 1200.
  tall.SetSizeDelta({200, 600});
  Control(root, "upperRight", 600, 1500);
  Control(root, "lowerRight", 600, 1100);
  EXPECT_EQ(Names(runtime.Input().FocusOrder()),
            (std::vector<std::string>{"r1c1", "r1c2", "r1c3", "r2c1", "r2c2", "tallLeft", "upperRight", "lowerRight"}));
}

struct ReachCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything; what they need
  // comes in as the control and the screen, its parent.
  void (*setUp)(Element& control, Element& screen);
  bool inOrder;
};

TEST(FocusOrder, OnlyWhatATapCouldReachIsInIt) {
  const ReachCase cases[] = {
      {"a plain button on the screen", [](Element&, Element&) {}, true},
      {"a toggle", [](Element& c, Element&) { c.AddToggle(); }, true},
      {"an inactive one", [](Element& c, Element&) { c.SetActive(false); }, false},
      {"one under an inactive parent", [](Element&, Element& s) { s.SetActive(false); }, false},
      {"one not interactable", [](Element& c, Element&) { c.GetButton()->SetInteractable(false); }, false},
      {"one under a fade group at 0", [](Element&, Element& s) { s.AddFadeGroup().SetAlpha(0); }, false},
      {"one under a fade group at 0.5", [](Element&, Element& s) { s.AddFadeGroup().SetAlpha(0.5f); }, true},
      {"one off the screen to the right (another page)", [](Element&, Element& s) { s.SetAnchoredX(1080); }, false},
      {"one below the screen (a closed panel)", [](Element&, Element& s) { s.SetAnchoredY(-2750); }, false},
      {"one half off the screen", [](Element&, Element& s) { s.SetAnchoredX(-100); }, true},
      {"one covered by a panel drawn above it",
       [](Element&, Element& s) {
         // A sibling of the screen, not a child. Being created later it is drawn above the screen
         // and everything in it, and stretched it covers all of the control.
         Element& panel = s.Parent()->CreateChild("panel");
         panel.Stretch();
         panel.AddImage();
       },
       false},
      {"one covered only at its centre (a button inside a button)",
       [](Element& c, Element&) {
         Element& inner = c.CreateChild("inner");
         // Covers just 60 × 40 in the 200 × 100 control. The rim still takes taps, so looking only
         // at the point in the centre would wrongly drop the outer button.
         inner.SetSizeDelta({60, 40});
         inner.AddButton();
       },
       true},
      {"one scaled to nothing",
       [](Element& c, Element&) {
         c.SetScale({0, 0});
       },
       false},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    Element& screen = runtime.Root().CreateChild("screen");
    screen.Stretch();
    // Sits at x = 100 and y = 1000 in the screen and moves with it: shifting the screen by 1080
    // puts it at x = 1180, past the right edge, and by -2750 at y = -1750, below the bottom.
    Element& control = Control(screen, "control", 100, 1000);
    c.setUp(control, screen);
    const std::vector<Element*> order = runtime.Input().FocusOrder();
    // Looks for this one control by its address, since a case may add others to the order, as the
    // inner button does.
    EXPECT_EQ(std::find(order.begin(), order.end(), &control) != order.end(), c.inOrder);
  }
}

TEST(FocusOrder, AControlOutsideItsScrollViewsViewportIsOutOfIt) {
  Runtime runtime;
  Element& viewport = runtime.Root().CreateChild("viewport");
  viewport.SetSizeDelta({1080, 600});
  ScrollView& scroll = viewport.AddScrollView();
  scroll.SetVertical(true);
  Element& content = viewport.CreateChild("content");
  // The content hangs from the top edge of the viewport and reaches 2000 down, so positions
  // measured from its top are negative.
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0, 1});
  content.SetSizeDelta({0, 2000});
  scroll.SetContent(&content);
  Element& visible = Control(content, "visible", 100, 0);
  // Control anchors to the lower left; here the anchor moves to the top of the content, and the
  // position is set anew to match.
  visible.SetAnchors({0, 1}, {0, 1});
  // The control's lower edge is 200 below the top and its upper edge 100 below, inside the
  // viewport's 600. The other one, at -1500, lies between 1400 and 1500 below and can only be
  // reached by scrolling.
  visible.SetAnchoredPosition({100, -200});
  Element& below = Control(content, "below", 100, 0);
  below.SetAnchors({0, 1}, {0, 1});
  below.SetAnchoredPosition({100, -1500});
  EXPECT_EQ(Names(runtime.Input().FocusOrder()), (std::vector<std::string>{"visible"}));
}

}  // namespace
}  // namespace vornik::ui
