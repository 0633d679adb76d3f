// Text scale on the real dashboard, laid out by the real renderer: at 2.0 every text of
// the page (scrolled in view or not) stays inside its box, and texts whose box has room
// really grow.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MainScreenFixture.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Accessible.h"

namespace vornik::pages::testing {
namespace {

void CollectTexts(const ui::Element& e, std::vector<const ui::Element*>& out) {
  if (!e.ActiveSelf()) return;
  if (const ui::Text* t = e.GetText(); t != nullptr && !t->GetText().empty() && ui::IsShown(e)) out.push_back(&e);
  for (std::size_t i = 0; i < e.ChildCount(); ++i) CollectTexts(e.Child(i), out);
}

class ScreenTextScale : public MainScreenTest {
 protected:
  ScreenTextScale() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  render::OffscreenRenderer renderer{2400, 1};
};

// Every shown text of the page: tiles, header, the closed panels and sheets below the
// screen (they are active, only moved away), scrolled in view or not.
TEST_F(ScreenTextScale, AtTwiceTheSizeEveryTextOfADashboardStaysInsideItsBox) {
  AddProduct("VX1001");
  std::vector<const ui::Element*> texts;
  CollectTexts(*manager->allPageViews.at(0), texts);
  ASSERT_GT(texts.size(), 50u);
  int doubled = 0;
  int grown = 0;
  for (const ui::Element* e : texts) {
    SCOPED_TRACE(e->Path() + " \"" + e->GetText()->GetText() + "\"");
    const auto base = renderer.Tree().TextLayoutOf(*e, 1);
    const auto scaled = renderer.Tree().TextLayoutOf(*e, 2);
    ASSERT_GT(scaled.pixelSize, 0);
    EXPECT_LE(scaled.width, scaled.box.width + 0.5f) << "px " << scaled.pixelSize;
    EXPECT_LE(scaled.height, scaled.box.height + 0.5f) << "px " << scaled.pixelSize << ", " << scaled.lines << " lines";
    EXPECT_GE(scaled.pixelSize, base.pixelSize) << "a larger preference never makes a text smaller";
    EXPECT_LE(scaled.pixelSize, 2 * base.pixelSize);
    if (scaled.pixelSize == 2 * base.pixelSize) ++doubled;
    if (scaled.pixelSize > base.pixelSize) ++grown;
  }
  // Where the box has room the text takes the whole factor, and nearly every text grows.
  EXPECT_GE(doubled, 10);
  EXPECT_GE(grown, static_cast<int>(texts.size()) - 5);
}

TEST_F(ScreenTextScale, ASmallerPreferenceShrinksEveryText) {
  AddProduct("VX1001");
  std::vector<const ui::Element*> texts;
  CollectTexts(*manager->allPageViews.at(0), texts);
  for (const ui::Element* e : texts) {
    SCOPED_TRACE(e->Path());
    const auto base = renderer.Tree().TextLayoutOf(*e, 1);
    const auto small = renderer.Tree().TextLayoutOf(*e, 0.85f);
    EXPECT_EQ(small.pixelSize, static_cast<int>(std::lround(0.85f * static_cast<float>(base.pixelSize))))
        << base.pixelSize;
  }
}

// The runtime's own setting is what a frame is drawn with: the dashboard drawn at 2.0
// differs from the one at 1.0, and drawing it again at 1.0 gives the first pixels back.
TEST_F(ScreenTextScale, TheRuntimesScaleIsDrawnAndAChangeRedrawsEverything) {
  AddProduct("VX1001");
  auto pixels = [this] {
    renderer.Render(runtime->Root());
    const SDL_Surface* s = renderer.Surface();
    const auto* bytes = static_cast<const std::uint8_t*>(s->pixels);
    return std::vector<std::uint8_t>(bytes,
                                     bytes + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
  };
  const auto normal = pixels();
  runtime->SetTextScale(2);
  EXPECT_FLOAT_EQ(runtime->TextScale(), 2);
  const auto large = pixels();
  EXPECT_NE(large, normal);
  runtime->SetTextScale(1);
  EXPECT_EQ(pixels(), normal);
}

}  // namespace
}  // namespace vornik::pages::testing
