// Every kind of tile at each of the four widths and both heights, laid out by the real
// renderer: each shown text fits its box and each box, picture and control stays inside
// its tile, and the arrow keeps clear of the icon and of the texts.
#include <string>
#include <vector>

#include "MainScreenFixture.h"
#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Accessible.h"

namespace vornik::pages::testing {
namespace {

constexpr float Slack = 0.5f;

bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
  return inner.x >= outer.x - Slack && inner.y >= outer.y - Slack && inner.xMax() <= outer.xMax() + Slack &&
         inner.yMax() <= outer.yMax() + Slack;
}

bool Overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.xMax() - Slack && b.x < a.xMax() - Slack && a.y < b.yMax() - Slack && b.y < a.yMax() - Slack;
}

std::string Describe(const ui::Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

void Collect(ui::Element& e, std::vector<ui::Element*>& out) {
  if (!e.ActiveSelf()) return;
  out.push_back(&e);
  for (std::size_t i = 0; i < e.ChildCount(); ++i) Collect(e.Child(i), out);
}

class TileFit : public MainScreenTest {
 protected:
  TileFit() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  render::OffscreenRenderer renderer{2400, 1};
};

// Which texts are held whole by their boxes: a data tile's at every size; a ready-made
// face's from the half width up (at a quarter width its buttons and captions are cut at
// their boxes' sides, though still drawn inside the tile).
bool FitsWhole(int kind, float width) { return kind == dashboard::KindData || width >= dashboard::BoxData::XSize()[1]; }

TEST_F(TileFit, EveryTextPictureAndControlStaysInsideItsTileAtEveryWidthAndHeight) {
  AddProduct("VX1001");
  dashboard::BoxManager& page = *dashboard::BoxManager::allBoxManagers.at(0);
  for (int kind = dashboard::KindData; kind < dashboard::KindCount; ++kind) {
    std::vector<dashboard::Box*> added;
    for (float width : dashboard::BoxData::XSize()) {
      for (float height : dashboard::BoxData::YSize()) {
        // A data tile shows four channels; the others none, as the ready-made ones.
        auto slots = std::make_shared<std::vector<int32_t>>(kind == dashboard::KindData ? std::vector<int32_t>{0, 2, 4, 5}
                                                                                       : std::vector<int32_t>(4, -1));
        page.AddLoadedBox(std::make_shared<dashboard::BoxLoaded>(width, height, "icon_3", "Mein Fahrzeug", slots, kind, 1));
        added.push_back(page.AllManagerBoxes().back());
      }
    }
    // Values as wide as the car sends them.
    page.SetCarDataFromRequest("FuelAmount#01:750CurrentSpeed#02:99GPSLocation#03:48:11Temperature#04:-9"
                               "KMOverall#05:99999AverageSpeeed#06:99");
    Frames(2);
    renderer.Render(runtime->Root());
    for (dashboard::Box* box : added) {
      ui::Element& tile = box->GetElement();
      const ui::Rect bounds = tile.WorldBounds();
      SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(static_cast<int>(box->Width())) + " x " +
                   std::to_string(static_cast<int>(box->Height())));
      std::vector<ui::Element*> shown;
      Collect(tile, shown);
      const ui::Element* icon = tile.Find("SpriteIcon");
      const ui::Element* arrow = tile.Find("nextArrow");
      const bool arrowShown = arrow != nullptr && arrow->ActiveInHierarchy();
      std::vector<ui::Text*> texts;
      for (ui::Element* e : shown) {
        if (e == &tile) continue;
        const ui::Rect b = e->WorldBounds();
        const std::string what = e->Path();
        if (ui::Text* text = e->GetText(); text != nullptr && !text->GetText().empty()) {
          texts.push_back(text);
          const auto layout = renderer.Tree().TextLayoutOf(*e, 1);
          if (FitsWhole(kind, box->Width())) {
            EXPECT_LE(layout.width, layout.box.width + Slack)
                << what << " \"" << text->GetText() << "\" runs out of its box at " << layout.pixelSize << " of "
                << layout.basePixelSize << " px";
            EXPECT_LE(layout.height, layout.box.height + Slack) << what << " \"" << text->GetText() << "\" is too tall";
            EXPECT_TRUE(Inside(b, bounds)) << what << " " << Describe(b) << " outside the tile " << Describe(bounds);
          }
          if (arrowShown) {
            EXPECT_FALSE(Overlap(arrow->WorldBounds(), b)) << "the arrow covers " << what;
          }
        }
        if (e->GetImage() != nullptr && !e->GetImage()->GetSprite().path.empty()) {
          EXPECT_TRUE(Inside(b, bounds)) << what << " " << Describe(b) << " outside the tile " << Describe(bounds);
        }
        if (e->GetButton() != nullptr) {
          EXPECT_TRUE(Inside(b, bounds)) << what << " " << Describe(b) << " outside the tile " << Describe(bounds);
        }
      }
      if (arrowShown && icon != nullptr && icon->ActiveInHierarchy()) {
        EXPECT_FALSE(Overlap(arrow->WorldBounds(), icon->WorldBounds())) << "the arrow covers the icon";
      }
      // What the tile's texts draw, found by drawing them away: not a pixel of it outside
      // the tile.
      auto picture = [this] {
        std::vector<render::Rgba> out;
        for (int y = 0; y < renderer.Height(); ++y) {
          for (int x = 0; x < renderer.Width(); ++x) out.push_back(renderer.PixelAt(x, y));
        }
        return out;
      };
      const std::vector<render::Rgba> with = picture();
      std::vector<ui::Color> colours;
      for (ui::Text* text : texts) {
        colours.push_back(text->GetColor());
        text->SetColor(text->GetColor().WithAlpha(0));
      }
      renderer.Render(runtime->Root());
      const std::vector<render::Rgba> without = picture();
      for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->SetColor(colours[i]);
      renderer.Render(runtime->Root());
      int outside = 0;
      for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] == without[i]) continue;
        const ui::Vec2 at{static_cast<float>(i % static_cast<std::size_t>(renderer.Width())) + 0.5f,
                          static_cast<float>(renderer.Height()) -
                              static_cast<float>(i / static_cast<std::size_t>(renderer.Width())) - 0.5f};
        if (!bounds.Contains(at)) ++outside;
      }
      EXPECT_EQ(outside, 0) << "pixels of the tile's texts outside it";
    }
    for (dashboard::Box* box : added) box->RemoveBox();
    Frames(2);
  }
}

}  // namespace
}  // namespace vornik::pages::testing
