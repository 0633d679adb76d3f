/*
 * Checks how an element's anchors, pivot, size, position, scale and rotation become a rectangle on
 * the screen, and how elements are found and switched off in the tree. Rectangles are given by
 * their lower left corner, width and height, with y growing upwards, so a tile hung from the top
 * has a negative position. A table covers single elements below the root; the tests after it cover
 * offsets, nesting, a change of screen height and lookups.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/ui/Runtime.h"
#include "support/CaseName.h"

namespace vornik::ui {
namespace {

// Cases fill this by position, and most fields are Vec2, so swapped values or reordered fields
// would still compile.
struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Vec2 scale;
  float rotation;
  Rect expected;  // world bounds on the 1080 × 2400 screen
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectCase; failures then show the case's name.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectTransformTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectTransformTest, WorldBoundsFollowAnchorsPivotAndOffsets) {
  const RectCase& c = GetParam();
  Runtime runtime(2400);
  Element& e = runtime.Root().CreateChild("e");
  e.SetAnchors(c.anchorMin, c.anchorMax);
  e.SetPivot(c.pivot);
  e.SetSizeDelta(c.size);
  e.SetAnchoredPosition(c.position);
  e.SetScale(c.scale);
  e.SetRotationZ(c.rotation);
  Rect r = e.WorldBounds();
  // Compared with a tolerance because a quarter turn's sine and cosine are not exact in float.
  EXPECT_NEAR(r.x, c.expected.x, 0.01f) << c.name;
  EXPECT_NEAR(r.y, c.expected.y, 0.01f) << c.name;
  EXPECT_NEAR(r.width, c.expected.width, 0.01f) << c.name;
  EXPECT_NEAR(r.height, c.expected.height, 0.01f) << c.name;
}

// The size is added to the span between the anchors: stretched over 1080 × 2400, a size of (-80,
// -400) gives 1000 × 2000. The position places the pivot relative to the anchors: for the tile
// from the top left, the top edge is at 2400 - 680 = 1720 and the bottom at 1320. Scale and
// rotation leave the pivot where it is, so the quarter turn swaps 200 × 100 to 100 × 200 about
// (540, 1200).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformTest,
    ::testing::Values(
        RectCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {1, 1}, 0, {490, 1150, 100, 100}},
        RectCase{
            "tile from the top left", {0, 1}, {0, 1}, {0, 1}, {50, -680}, {980, 400}, {1, 1}, 0, {50, 1320, 980, 400}},
        RectCase{
            "stretch across the top", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 200}, {1, 1}, 0, {0, 2190, 1080, 200}},
        RectCase{"stretch with a narrower size",
                 {0, 0},
                 {1, 1},
                 {.5f, .5f},
                 {0, 0},
                 {-80, -400},
                 {1, 1},
                 0,
                 {40, 200, 1000, 2000}},
        RectCase{
            "pivot at the lower right", {1, 0}, {1, 0}, {1, 0}, {-20, 30}, {200, 100}, {1, 1}, 0, {860, 30, 200, 100}},
        RectCase{"scale about the pivot",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {0, 0},
                 {100, 100},
                 {2, 2},
                 0,
                 {440, 1100, 200, 200}},
        RectCase{"scale about a corner pivot",
                 {0, 0},
                 {0, 0},
                 {0, 0},
                 {100, 100},
                 {100, 50},
                 {3, 2},
                 0,
                 {100, 100, 300, 100}},
        RectCase{
            "quarter turn", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {1, 1}, 90, {490, 1100, 100, 200}}),
    vornik::testing::ByName{});

TEST(RectTransform, OffsetsSetTheCornersRelativeToTheAnchors) {
  Runtime runtime(2400);
  Element& e = runtime.Root().CreateChild("e");
  e.SetAnchors({0, 0}, {1, 1});
  e.SetPivot({0.5f, 0.5f});
  e.SetOffsetMin({10, 20});
  e.SetOffsetMax({-30, -40});
  // The right edge is 1080 - 30 = 1050 and the top 2400 - 40 = 2360, hence 1040 × 2340 from (10,
  // 20).
  EXPECT_EQ(e.WorldBounds(), (Rect{10, 20, 1040, 2340}));
  EXPECT_EQ(e.OffsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(e.OffsetMax(), (Vec2{-30, -40}));
  // Zeroing both offsets covers the parent exactly, whatever the pivot.
  e.SetPivot({0, 1});
  e.SetOffsetMin({0, 0});
  e.SetOffsetMax({0, 0});
  EXPECT_EQ(e.WorldBounds(), (Rect{0, 0, 1080, 2400}));
  EXPECT_EQ(e.AnchoredPosition(), (Vec2{0, 0}));
}

TEST(RectTransform, ChildrenFollowTheirParentsRectangleScaleAndMove) {
  Runtime runtime(2400);
  Element& parent = runtime.Root().CreateChild("parent");
  parent.SetAnchors({0, 1}, {0, 1});
  parent.SetPivot({0, 1});
  parent.SetSizeDelta({1080, 3810});
  parent.SetAnchoredPosition({0, 0});
  Element& child = parent.CreateChild("child");
  child.SetAnchors({0, 1}, {0, 1});
  child.SetPivot({0, 1});
  child.SetSizeDelta({465, 200});
  child.SetAnchoredPosition({565, -680});
  // The parent's top left is the screen's, at y 2400: 2400 - 680 - 200 = 1520. The parent reaches
  // far below the screen, which doesn't matter to the child.
  EXPECT_EQ(child.WorldBounds(), (Rect{565, 1520, 465, 200}));
  EXPECT_EQ(parent.LocalRect().width, 1080);

  parent.SetAnchoredPosition({-1080, 500});  // slide the parent out to the left, scrolled up
  // The child shifts by the parent's move alone: 565 - 1080 = -515 and 1520 + 500 = 2020.
  EXPECT_EQ(child.WorldBounds(), (Rect{-515, 2020, 465, 200}));

  parent.SetScale({0.5f, 0.5f});  // about the parent's pivot, its top-left corner
  Rect r = child.WorldBounds();
  // The pivot stays at x -1080, and the child's distance from it halves from 565 to 282.5, as its
  // width does from 465 to 232.5.
  EXPECT_NEAR(r.x, -1080 + 282.5f, 0.01f);
  EXPECT_NEAR(r.width, 232.5f, 0.01f);
}

TEST(RectTransform, ScreenHeightSetsTheRootRectangle) {
  Runtime runtime(1920);
  EXPECT_EQ(runtime.ScreenHeight(), 1920);
  Element& e = runtime.Root().CreateChild("full");
  e.Stretch();
  EXPECT_EQ(e.WorldBounds(), (Rect{0, 0, 1080, 1920}));
  // Nothing is set on the element itself: its stretched rectangle has to follow the root, whose
  // width stays 1080.
  runtime.SetScreenHeight(2400);
  EXPECT_EQ(e.WorldBounds(), (Rect{0, 0, 1080, 2400}));
}

TEST(ElementTree, FindsByNameAndByPathWithIndices) {
  Runtime runtime;
  Element& a = runtime.Root().CreateChild("a");
  Element& tile0 = a.CreateChild("Tile");
  Element& tile1 = a.CreateChild("Tile");
  Element& text = tile1.CreateChild("boxName_Txt");
  // Without an index a name means the first child so called; an index counts from 0 among the
  // children of that name, and one past the last gives null.
  EXPECT_EQ(runtime.Root().Find("a/Tile"), &tile0);
  EXPECT_EQ(runtime.Root().Find("a/Tile[1]/boxName_Txt"), &text);
  EXPECT_EQ(runtime.Root().Find("a/Tile[2]"), nullptr);
  EXPECT_EQ(runtime.Root().Find("a/missing/boxName_Txt"), nullptr);
  EXPECT_EQ(runtime.Root().FindDescendant("boxName_Txt"), &text);
  // The path leaves out the root and any index, so it doesn't tell the two tiles apart.
  EXPECT_EQ(text.Path(), "a/Tile/boxName_Txt");
  // Lookups follow the current sibling order, not the order of creation.
  tile1.SetSiblingIndex(0);
  EXPECT_EQ(runtime.Root().Find("a/Tile"), &tile1);
}

TEST(ElementTree, ActiveInHierarchyNeedsEveryAncestorActive) {
  Runtime runtime;
  Element& a = runtime.Root().CreateChild("a");
  Element& b = a.CreateChild("b");
  EXPECT_TRUE(b.ActiveInHierarchy());
  a.SetActive(false);
  // Switching the parent off leaves the child's own flag alone; only the combined answer changes.
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
}

}  // namespace
}  // namespace vornik::ui
