// Moving through the page strip: swipes on dashboards and on the add slide, the page
// indicators and the slide operations' edge cases.

#include "MainScreenFixture.h"
#include "platform/log/Log.h"

namespace vornik::pages::testing {
namespace {

class PageNavigation : public MainScreenTest {
 protected:
  void SetUp() override {
    MainScreenTest::SetUp();
    for (const char* serial : {"N0", "N1", "N2"}) AddProduct(serial);
  }

  // Brings the strip to a known state: page `index` in view, or the add slide (-1).
  void Show(int index) {
    if (index < 0) {
      Tap("toggleGroup/addPage_Toggle");
    } else {
      Tap(manager->allToggles.at(static_cast<std::size_t>(index))->GetElement());
    }
    Settle();
    ExpectStrip(index);
  }

  // Running slides of the strip (dashboards run tweens of their own).
  std::size_t StripTweens() const {
    std::size_t count = runtime->Tweens().ActiveCount(manager->GetParts().addSlide);
    for (ui::Element* view : manager->allPageViews) count += runtime->Tweens().ActiveCount(view);
    return count;
  }
};

struct SwipeCase {
  const char* name;
  int from;      // page in view before the swipe, -1 for the add slide
  float travel;  // leftward travel of the pointer; negative moves to the right
  int to;        // page in view afterwards
};

TEST_F(PageNavigation, SwipesMoveOnlyBeyondThreeHundredPixels) {
  const SwipeCase cases[] = {
      {"page 0, 300 left: nothing", 0, 300, 0},         {"page 0, 301 left: next page", 0, 301, 1},
      {"page 1, 301 left: next page", 1, 301, 2},       {"page 0, 301 right: nothing", 0, -301, 0},
      {"page 1, 300 right: nothing", 1, -300, 1},       {"page 1, 301 right: previous page", 1, -301, 0},
      {"last page, 301 left: add slide", 2, 301, -1},   {"last page, 300 left: nothing", 2, 300, 2},
      {"add slide, 301 left: nothing", -1, 301, -1},    {"add slide, 300 right: nothing", -1, -300, -1},
      {"add slide, 301 right: last page", -1, -301, 2},
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Show(c.from);
    float addSlideBefore = X(manager->GetParts().addSlide);
    Swipe(c.travel);
    Settle();
    if (c.from == -1 && c.to == 2) {
      // Leaving the add slide sends it to the right and leaves the panel closed.
      EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), W);
      EXPECT_FALSE(manager->isOpen());
      EXPECT_FLOAT_EQ(manager->GetParts().pageCreatorPanel->AnchoredPosition().y, -2400.0f - 350.0f);
    } else if (c.to >= 0) {
      EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), addSlideBefore);
    }
    ExpectStrip(c.to);
  }
}

TEST_F(PageNavigation, LeavingTheAddSlideClosesAnOpenPanel) {
  Show(-1);
  Tap("addSlide/addPageButton");
  Settle();
  ASSERT_TRUE(manager->isOpen());
  ASSERT_FLOAT_EQ(manager->GetParts().pageCreatorPanelAlpha->Alpha(), 1);
  manager->SlidePageRight(-1);
  Settle();
  EXPECT_FALSE(manager->isOpen());
  EXPECT_FLOAT_EQ(manager->GetParts().pageCreatorPanelAlpha->Alpha(), 0);
  ExpectStrip(2);
}

TEST_F(PageNavigation, IndicatorsStandInARowAndChoosePages) {
  AddProduct("N3");
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(IndicatorX(k), -65.0f + 65.0f * static_cast<float>(k));
    EXPECT_EQ(manager->allToggles[k]->Group(), manager->GetParts().toggleGroup);
  }
  EXPECT_EQ(manager->GetParts().addPage_Toggle->Group(), manager->GetParts().toggleGroup);

  // Choosing a page by its indicator leaves the add slide where it is.
  Show(-1);
  Tap(manager->allToggles[2]->GetElement());
  Settle();
  ExpectStrip(2);
  EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), 0);

  // Tapping the indicator that is on already changes nothing.
  Tap(manager->allToggles[2]->GetElement());
  EXPECT_EQ(StripTweens(), 0u);
  Settle();
  ExpectStrip(2);

  Tap(manager->allToggles[0]->GetElement());
  Settle();
  ExpectStrip(0);
}

TEST_F(PageNavigation, SlideOperationsAtTheEdges) {
  Show(1);
  // Past the last indicator: page 0 comes in.
  manager->SlidePageIn(7);
  Settle();
  EXPECT_EQ(manager->currentActivePageIndex(), 0);
  EXPECT_TRUE(manager->allToggles[0]->IsOn());
  EXPECT_FLOAT_EQ(ViewX(0), 0);

  // The add slide cannot be left to the left.
  Show(-1);
  LogCapture log;
  manager->SlidePageLeft(-1);
  EXPECT_TRUE(log.Contains("Error, cant slide addPage left"));
  EXPECT_EQ(StripTweens(), 0u);
  Settle();
  ExpectStrip(-1);
}

TEST_F(PageNavigation, SlideDistanceIsTheAddSlideWidthAtEveryMove) {
  Show(0);
  manager->GetParts().addSlide->Stretch(40, 0, 40, 0);  // now 1000 wide
  Tap(manager->allToggles[2]->GetElement());
  Settle();
  EXPECT_FLOAT_EQ(ViewX(0), -1000);
  EXPECT_FLOAT_EQ(ViewX(1), -1000);
  EXPECT_FLOAT_EQ(ViewX(2), 0);
}

using EmptyStrip = MainScreenTest;

TEST_F(EmptyStrip, SwipingRightOnTheAddSlideWithNoPagesKeepsItInView) {
  manager->CheckPageCount();
  Settle();
  Swipe(-400);
  Settle();
  EXPECT_FLOAT_EQ(X(manager->GetParts().addSlide), 0);
  EXPECT_TRUE(manager->GetParts().addPage_Toggle->IsOn());
  EXPECT_FALSE(manager->isOpen());
}

}  // namespace
}  // namespace vornik::pages::testing
