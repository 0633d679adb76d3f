// Every kind of tile at each of the four widths and both heights, laid out by the real
// renderer: each shown text fits its box and each box, picture and control stays inside
// its tile, and the arrow keeps clear of the icon and of the texts.
#include <cstdlib>
#include <string>
#include <vector>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "MainScreenFixture.h"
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

TEST_F(TileFit, EveryTextPictureAndControlStaysInsideItsTileAtEveryWidthAndHeight) {
  AddProduct("VX1001");
  dashboard::BoxManager& page = *dashboard::BoxManager::allBoxManagers.at(0);
  for (int kind = dashboard::KindData; kind < dashboard::KindCount; ++kind) {
    std::vector<dashboard::Box*> added;
    for (float width : dashboard::BoxData::XSize()) {
      for (float height : dashboard::BoxData::YSize()) {
        // A data tile shows four channels; the others none, as the ready-made ones.
        auto slots = std::make_shared<std::vector<int32_t>>(
            kind == dashboard::KindData ? std::vector<int32_t>{0, 2, 4, 5} : std::vector<int32_t>(4, -1));
        page.AddLoadedBox(
            std::make_shared<dashboard::BoxLoaded>(width, height, "icon_3", "Mein Fahrzeug", slots, kind, 1));
        added.push_back(page.AllManagerBoxes().back());
      }
    }
    // Values as wide as the car sends them.
    page.SetCarDataFromRequest(
        "FuelAmount#01:750CurrentSpeed#02:99GPSLocation#03:48:11Temperature#04:-9"
        "KMOverall#05:99999AverageSpeeed#06:99");
    Frames(2);
    renderer.Render(runtime->Root());
    // VORNIK_SCREEN_SHOTS=FOLDER keeps a picture of the page with each kind's eight tiles.
    if (const char* folder = std::getenv("VORNIK_SCREEN_SHOTS")) {
      renderer.SavePng(std::string(folder) + "/tiles_of_kind_" + std::to_string(kind) + ".png");
    }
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
          {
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
      // What the tile's texts draw, found by drawing them away with the tile scrolled into
      // view: not a pixel of it outside the tile.
      // Scrolled (within the page's ends: a pull past them would open the tile sheet) to
      // the first place where the tile stands clear of the header and the indicator band.
      ui::ScrollView& scroll = *page.GetElement().Find("pageScroll")->GetScrollView();
      const float top = static_cast<float>(renderer.Height()) - 170;
      for (float position = 1; position >= 0; position -= 0.02f) {
        scroll.SetVerticalNormalizedPosition(position);
        Frames(1);
        if (tile.WorldBounds().y >= 180 && tile.WorldBounds().yMax() <= top) break;
      }
      renderer.Render(runtime->Root());
      const ui::Rect inView = tile.WorldBounds();
      ASSERT_GT(inView.yMax(), 0.0f);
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
        const ui::Color c = text->GetColor();
        text->SetColor({c.r, c.g, c.b, 0});  // without its palette role, which would give it back
      }
      renderer.Render(runtime->Root());
      const std::vector<render::Rgba> without = picture();
      for (std::size_t i = 0; i < texts.size(); ++i) texts[i]->SetColor(colours[i]);
      renderer.Render(runtime->Root());
      int outside = 0;
      int drawn = 0;
      for (std::size_t i = 0; i < with.size(); ++i) {
        if (with[i] == without[i]) continue;
        ++drawn;
        const ui::Vec2 at{static_cast<float>(i % static_cast<std::size_t>(renderer.Width())) + 0.5f,
                          static_cast<float>(renderer.Height()) -
                              static_cast<float>(i / static_cast<std::size_t>(renderer.Width())) - 0.5f};
        if (!inView.Contains(at)) ++outside;
      }
      EXPECT_EQ(outside, 0) << "pixels of the tile's texts outside it";
      // Clear of the page's header and indicator band, the texts must have drawn something.
      const bool clear = inView.y >= 180 && inView.yMax() <= top;
      if (!texts.empty() && clear) {
        EXPECT_GT(drawn, 0) << "the tile's texts drew nothing at " << Describe(inView) << " before "
                            << Describe(bounds);
      }
    }
    for (dashboard::Box* box : added) box->RemoveBox();
    page.GetElement().Find("pageScroll")->GetScrollView()->SetVerticalNormalizedPosition(1);
    Frames(2);
  }
}

// A compact face (a ready-made tile at a quarter width) has no buttons of its own: a tap
// anywhere on the tile does what the face's first button does at a larger width.
TEST_F(TileFit, ACompactFaceTakesItsFirstActionOnTheWholeTile) {
  struct Case {
    int kind;
    bool dashboard::BoxManager::PanelState::*open;
  };
  const Case cases[] = {{dashboard::KindEntertainment, &dashboard::BoxManager::PanelState::isEnterViewOpen},
                        {dashboard::KindFuelLarge, &dashboard::BoxManager::PanelState::isFuelViewOpen},
                        {dashboard::KindMapAppointment, &dashboard::BoxManager::PanelState::isMapViewOpen},
                        {dashboard::KindFuelSmall, &dashboard::BoxManager::PanelState::isFuelViewOpen},
                        {dashboard::KindEFuel, &dashboard::BoxManager::PanelState::isEFuelViewOpen}};
  AddProduct("VX1001");
  dashboard::BoxManager& page = *dashboard::BoxManager::allBoxManagers.at(0);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    page.AddLoadedBox(
        std::make_shared<dashboard::BoxLoaded>(dashboard::BoxData::XSize()[0], dashboard::BoxData::YSize()[0], "icon_3",
                                               " ", std::make_shared<std::vector<int32_t>>(4, -1), c.kind, -1));
    dashboard::Box* box = page.AllManagerBoxes().back();
    Frames(1);
    ui::Element& main = *box->GetElement().Find("generellButton");
    ASSERT_TRUE(main.ActiveInHierarchy());
    main.GetButton()->Click();
    Settle();
    EXPECT_TRUE(page.Inspect().panels.*c.open) << "the tile opened its face's panel";
    EXPECT_TRUE(runtime->Input().Back());
    Settle();
    EXPECT_FALSE(page.Inspect().panels.*c.open);
    box->RemoveBox();
    Frames(1);
  }
}

}  // namespace
}  // namespace vornik::pages::testing
