// The rect transform's results are kept between queries; these tests change a value after
// the results were read and compare with a tree that never answered a query before, and
// check that hit tests and the focus order skip only subtrees that hold nothing there.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"

namespace vornik::ui {
namespace {

// root → page → tile → label, with a second page beside the first.
struct Chain {
  explicit Chain(Runtime& runtime) {
    page = &runtime.Root().CreateChild("page");
    page->SetAnchors({0, 1}, {0, 1});
    page->SetPivot({0, 1});
    page->SetSizeDelta({1080, 3000});
    other = &runtime.Root().CreateChild("other");
    other->SetAnchors({0, 0}, {0, 0});
    other->SetPivot({0, 0});
    other->SetAnchoredPosition({1080, 0});
    other->SetSizeDelta({1080, 2400});
    tile = &page->CreateChild("tile");
    tile->SetAnchors({0, 1}, {1, 1});
    tile->SetPivot({0.5f, 1});
    tile->SetSizeDelta({-100, 400});
    tile->SetAnchoredPosition({0, -300});
    label = &tile->CreateChild("label");
    label->SetAnchors({0, 0}, {1, 0.5f});
    label->SetPivot({0, 0});
    label->SetSizeDelta({-20, 0});
    label->SetAnchoredPosition({10, 5});
  }
  Element* page;
  Element* other;
  Element* tile;
  Element* label;
};

struct ChangeCase {
  const char* name;
  std::function<void(Runtime&, Chain&)> change;
};

void ExpectSameTransform(const Affine& a, const Affine& b) {
  EXPECT_EQ(a.a, b.a);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.c, b.c);
  EXPECT_EQ(a.d, b.d);
  EXPECT_EQ(a.tx, b.tx);
  EXPECT_EQ(a.ty, b.ty);
}

TEST(Placement, AChangeAfterAQueryGivesWhatAFreshTreeGives) {
  const ChangeCase cases[] = {
      {"the page slides",
       [](Runtime&, Chain& c) {
         c.page->SetAnchoredPosition({-540, 120});
       }},
      {"the page grows",
       [](Runtime&, Chain& c) {
         c.page->SetSizeDelta({900, 3400});
       }},
      {"the page's pivot",
       [](Runtime&, Chain& c) {
         c.page->SetPivot({0.5f, 0.5f});
       }},
      {"the tile's anchors",
       [](Runtime&, Chain& c) {
         c.tile->SetAnchors({0.25f, 0.5f}, {0.75f, 1});
       }},
      {"the tile's offsets",
       [](Runtime&, Chain& c) {
         c.tile->SetOffsetMin({30, -900});
       }},
      {"the tile scales",
       [](Runtime&, Chain& c) {
         c.tile->SetScale({0.5f, 2});
       }},
      {"the tile turns", [](Runtime&, Chain& c) { c.tile->SetRotationZ(30); }},
      {"the tile turns back to 0",
       [](Runtime&, Chain& c) {
         c.tile->SetRotationZ(45);
         (void)c.label->LocalToWorld();
         c.tile->SetRotationZ(0);
       }},
      {"the label moves itself", [](Runtime&, Chain& c) { c.label->SetAnchoredY(-700); }},
      {"the tile goes to the other page", [](Runtime&, Chain& c) { c.tile->SetParent(*c.other); }},
      {"the screen gets taller", [](Runtime& r, Chain&) { r.SetScreenHeight(3200); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime queried;
    Chain a(queried);
    (void)a.label->WorldBounds();  // everything along the chain is computed and kept
    (void)a.tile->SubtreeMayContain({540, 2000});
    c.change(queried, a);

    Runtime fresh;
    Chain b(fresh);
    c.change(fresh, b);
    for (auto [x, y] : {std::pair{a.page, b.page}, {a.tile, b.tile}, {a.label, b.label}}) {
      SCOPED_TRACE(x->Name());
      EXPECT_EQ(x->RectInParent(), y->RectInParent());
      EXPECT_EQ(x->LocalRect(), y->LocalRect());
      ExpectSameTransform(x->LocalToParent(), y->LocalToParent());
      ExpectSameTransform(x->LocalToWorld(), y->LocalToWorld());
      EXPECT_EQ(x->WorldBounds(), y->WorldBounds());
    }
  }
}

TEST(Placement, WithoutARotationTheTransformIsTranslationTimesScale) {
  Runtime runtime;
  Chain c(runtime);
  c.tile->SetScale({0.5f, 3});
  const Affine m = c.tile->LocalToParent();
  const Rect r = c.tile->RectInParent();
  EXPECT_EQ(m.a, 0.5f);
  EXPECT_EQ(m.b, 0);
  EXPECT_EQ(m.c, 0);
  EXPECT_EQ(m.d, 3);
  EXPECT_EQ(m.tx, r.x + r.width * 0.5f);
  EXPECT_EQ(m.ty, r.y + r.height);
}

// A button of 100 × 100 centred on `at`, in the parent's space.
Element& ButtonAt(Element& parent, const char* name, Vec2 at) {
  Element& e = parent.CreateChild(name);
  e.SetAnchors({0, 0}, {0, 0});
  e.SetAnchoredPosition(at);
  e.AddButton();
  return e;
}

// Hit tests and the focus order skip a subtree only where none of its rectangles lies,
// also after the subtree changed since the last query: children may lie outside their
// parent's rectangle, and a parent of no size may carry children that are hit.
TEST(Placement, HitTestsFindWhatLiesOutsideItsParentAfterEveryChange) {
  Runtime runtime;
  Element& holder = runtime.Root().CreateChild("holder");  // 100 × 100 at the screen's middle
  Element& empty = holder.CreateChild("empty");
  empty.SetSizeDelta({0, 0});
  Element& far = ButtonAt(empty, "far", {-400, 900});
  InputDispatcher& input = runtime.Input();
  const Vec2 farAt{540 - 400, 1200 + 900};
  EXPECT_EQ(input.ControlAt(farAt), &far);
  EXPECT_EQ(input.ControlAt({540, 1200}), nullptr);

  far.SetAnchoredPosition({300, -1000});  // moved after it was found
  EXPECT_EQ(input.ControlAt(farAt), nullptr);
  EXPECT_EQ(input.ControlAt({840, 200}), &far);

  Element& late = ButtonAt(empty, "late", {-450, -1100});  // made after the bounds were known
  EXPECT_EQ(input.ControlAt({90, 100}), &late);

  holder.SetAnchoredPosition({100, 0});  // an ancestor moves the whole subtree
  EXPECT_EQ(input.ControlAt({940, 200}), &far);
  EXPECT_EQ(input.ControlAt({840, 200}), nullptr);

  Element& elsewhere = runtime.Root().CreateChild("elsewhere");
  elsewhere.SetSizeDelta({0, 0});
  elsewhere.SetAnchoredPosition({-300, 0});
  (void)input.ControlAt({0, 0});
  far.SetAnchoredPosition({0, 0});
  far.SetParent(elsewhere);  // into a subtree whose bounds were known without it
  EXPECT_EQ(input.ControlAt({240, 1200}), &far);
  (void)input.ControlAt({0, 0});
  far.SetAnchoredPosition({0, 10});
  EXPECT_EQ(input.ControlAt({240, 1255}), &far);

  std::vector<Element*> order = input.FocusOrder();
  EXPECT_EQ(order, (std::vector<Element*>{&far, &late}));
  late.SetAnchoredPosition({2000, 0});  // off the screen: out of the order
  EXPECT_EQ(input.FocusOrder(), (std::vector<Element*>{&far}));
  runtime.Destroy(far);
  runtime.Step(1.0f / 60);
  EXPECT_EQ(input.ControlAt({240, 1200}), nullptr);
  EXPECT_TRUE(input.FocusOrder().empty());
}

// A full-screen viewport with content taller than it, pulled down past its top and
// released: the spring runs only while the view is active in the tree.
struct Pulled {
  explicit Pulled(Element& parent) {
    Element& view = parent.CreateChild("view");
    view.Stretch();
    view.AddImage();
    scroll = &view.AddScrollView();
    Element& content = view.CreateChild("content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0, 1});
    content.SetSizeDelta({0, 4000});
    scroll->SetContent(&content);
  }
  ScrollView* scroll;
};

TEST(Placement, EveryScrollViewSpringsBackWhileActiveAndGoneOnesAreNotStepped) {
  Runtime runtime;
  Element& shown = runtime.Root().CreateChild("shown");
  shown.Stretch();
  Element& hidden = runtime.Root().CreateChild("hidden");
  hidden.Stretch();
  Pulled a(shown);
  Pulled b(hidden);
  Element& doomed = runtime.Root().CreateChild("doomed");
  doomed.Stretch();
  Pulled c(doomed);
  hidden.SetActive(false);
  for (const Pulled* p : {&a, &b, &c}) p->scroll->ScrollBy(0);
  for (const Pulled* p : {&a, &b, &c}) {
    p->scroll->GetElement().Child(0).SetAnchoredY(-300);  // the content pulled down past its top
  }
  runtime.Destroy(doomed);
  for (int frame = 0; frame < 60; ++frame) runtime.Step(1.0f / 60);
  EXPECT_EQ(a.scroll->Offset(), 0);
  EXPECT_EQ(b.scroll->Offset(), -300);
  hidden.SetActive(true);
  for (int frame = 0; frame < 60; ++frame) runtime.Step(1.0f / 60);
  EXPECT_EQ(b.scroll->Offset(), 0);

  Pulled late(shown);  // made after the others
  late.scroll->GetElement().Child(0).SetAnchoredY(-200);
  for (int frame = 0; frame < 60; ++frame) runtime.Step(1.0f / 60);
  EXPECT_EQ(late.scroll->Offset(), 0);
}

}  // namespace
}  // namespace vornik::ui
