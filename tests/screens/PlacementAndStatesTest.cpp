// Where our own symbols stand and what the controls say of their state: the indicator
// row centred as a group on its band, the current page by shape as well as colour, the
// save symbol over a header nothing scrolls under, the terms' label toggling them, and
// the create button saying why it cannot be pressed.

#include "MainScreenStates.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "screens/MainScreen.h"
#include "screens/Theme.h"

namespace vornik::screens::testing {
namespace {

float CentreX(const ui::Element& e) { return e.WorldBounds().x + e.WorldBounds().width / 2; }

TEST_F(MainScreenStates, TheIndicatorRowIsCentredAsAGroupForEveryNumberOfPages) {
  ui::Element& add = At("toggleGroup/addPage_Toggle");
  for (int pages = 0; pages <= 5; ++pages) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    if (pages > 0) AddProduct("VX" + std::to_string(1000 + pages));
    Frames(1);
    float first = pages > 0 ? CentreX(manager->allToggles.front()->GetElement()) : CentreX(add);
    EXPECT_NEAR((first + CentreX(add)) / 2, W / 2, 0.5f);
    // The page indicators keep their own places, one pitch apart from -65.
    for (int k = 0; k < pages; ++k) EXPECT_FLOAT_EQ(IndicatorX(static_cast<std::size_t>(k)), 65.0f * (k - 1));
    if (pages > 0) {
      EXPECT_NEAR(CentreX(add) - CentreX(manager->allToggles.back()->GetElement()), 65, 0.01f);
    }
  }
  manager->RemovePage(0);
  Settle();
  float first = CentreX(manager->allToggles.front()->GetElement());
  EXPECT_NEAR((first + CentreX(add)) / 2, W / 2, 0.5f) << "after a page is removed";
}

TEST_F(MainScreenStates, TheCurrentPageIsMarkedByShapeAsWellAsColour) {
  AddProduct("VX1001");
  AddProduct("VX2002");
  auto dot = [this](std::size_t k) -> ui::Element& { return *manager->allToggles.at(k)->GetElement().Find("dot"); };
  auto isCurrent = [&](std::size_t k) {
    const ui::Element& d = dot(k);
    return d.SizeDelta().x > 1.5f * d.SizeDelta().y && d.GetImage()->GetColor() == theme::AccentDark;
  };
  auto isOther = [&](std::size_t k) {
    const ui::Element& d = dot(k);
    return d.SizeDelta().x == d.SizeDelta().y && d.GetImage()->GetColor() == theme::TextSecondary;
  };
  EXPECT_TRUE(isCurrent(1));
  EXPECT_TRUE(isOther(0));
  Tap(manager->allToggles.at(0)->GetElement());
  Settle();
  EXPECT_TRUE(isCurrent(0));
  EXPECT_TRUE(isOther(1));
  // Seen the same way on the screen: the current dot covers about twice the pixels.
  Enter({"two pages", [this](MainScreenStates&) {
           AddProduct("VX1001");
           AddProduct("VX2002");
         }});
  auto darkPixels = [this](const ui::Element& d) {
    ui::Rect b = d.WorldBounds();
    int n = 0;
    for (float y = b.y - 10; y < b.yMax() + 10; y += 1) {
      for (float x = b.x - 20; x < b.xMax() + 20; x += 1) {
        render::Rgba p = renderer->PixelAtLogical({x, y});
        if (p.r < 160) ++n;
      }
    }
    return n;
  };
  int current = darkPixels(dot(1));
  int other = darkPixels(dot(0));
  EXPECT_GT(current, other * 3 / 2) << current << " against " << other;
}

TEST_F(MainScreenStates, TilesScrollBeneathTheHeaderAndTheIndicatorBandNeverOverTheSaveSymbol) {
  AddProduct("VX1001");
  ui::Element& page = Page(0);
  ui::Element& header = *page.Find("headerRow");
  ui::Element& band = *page.Find("pageScroll/indicatorBand");
  ui::Element& save = *page.Find("saveSymbolFade");
  ui::Rect h = header.WorldBounds();
  ui::Rect s = save.WorldBounds();
  EXPECT_TRUE(s.x >= h.x && s.xMax() <= h.xMax() && s.y >= h.y && s.yMax() <= h.yMax()) << "inside the header band";
  ui::Element& scroll = *page.Find("pageScroll");
  EXPECT_GT(header.SiblingIndex(), scroll.SiblingIndex()) << "drawn over the scrolling page";
  EXPECT_GT(band.SiblingIndex(), page.Find("pageScroll/mainBoxContainer")->SiblingIndex()) << "over the tiles";
  EXPECT_GT(save.SiblingIndex(), header.SiblingIndex());

  // Scrolled halfway, with the save symbol and the indicators hidden, the header and the
  // band show nothing but their own colour: the tiles pass beneath them.
  Enter({"scrolled", [this](MainScreenStates&) {
           AddProduct("VX1001");
           ScrollTo(0.5f);
           Page(0).Find("saveSymbolFade")->SetActive(false);
           At("toggleGroup").SetActive(false);
         }});
  for (const char* part : {"headerRow", "pageScroll/indicatorBand"}) {
    ui::Rect r = Page(0).Find(part)->WorldBounds();
    ui::Element& edit = *Page(0).Find("headerRow/editButton");
    int foreign = 0;
    for (float y = r.y + 1; y < r.yMax() - 1; y += 3) {
      for (float x = r.x + 1; x < r.xMax() - 1; x += 3) {
        if (edit.WorldBounds().Contains({x, y}) || Page(0).Find("carDataAge")->WorldBounds().Contains({x, y})) continue;
        if (!(renderer->PixelAtLogical({x, y}) == render::Rgba{244, 246, 250, 255})) ++foreign;
      }
    }
    EXPECT_EQ(foreign, 0) << part;
  }
}

// The car header scrolls with the tiles as a header: at every place of the page, what it
// draws (found by drawing the page with and without it) lies above the first row of
// tiles, never between the tiles or through the see-through entertainment tile; at the
// top it shows, and scrolled by 300 units it has moved up by as much.
TEST_F(MainScreenStates, TheCarHeaderScrollsWithTheTilesAndNeverShowsBetweenThem) {
  struct Place {
    const char* name;
    float normalised;  // of the page's scroll view; below 0: scrolled by 300 units
  };
  const Place places[] = {{"top", 1}, {"by 300", -1}, {"middle", 0.5f}, {"end", 0}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    Enter({"car header", [&](MainScreenStates&) {
             AddProduct("VX1001");
             if (place.normalised >= 0) {
               ScrollTo(place.normalised);
             } else {
               ui::ScrollView& view = *Page(0).Find("pageScroll")->GetScrollView();
               ScrollTo(1 - 300 / view.Range());
             }
           }});
    ui::Element& header = *Page(0).Find("pageScroll/carHeader");
    ui::Element& container = *Page(0).Find("pageScroll/mainBoxContainer");
    float firstRowTop = -1e9f;
    for (std::size_t i = 0; i < container.ChildCount(); ++i) {
      firstRowTop = std::max(firstRowTop, container.Child(i).WorldBounds().yMax());
    }
    EXPECT_NEAR(header.WorldBounds().y - firstRowTop, 0, 40) << "the header ends where the first row begins";
    EXPECT_NEAR(container.WorldBounds().yMax(), header.WorldBounds().yMax(), 0.01f) << "both move as one";

    auto picture = [this] {
      std::vector<render::Rgba> out;
      for (int y = 0; y < renderer->Height(); ++y) {
        for (int x = 0; x < renderer->Width(); ++x) out.push_back(renderer->PixelAt(x, y));
      }
      return out;
    };
    std::vector<render::Rgba> with = picture();
    header.SetActive(false);
    renderer->Render(runtime->Root());
    std::vector<render::Rgba> without = picture();
    header.SetActive(true);
    renderer->Render(runtime->Root());
    int shown = 0;
    int belowFirstRow = 0;
    for (std::size_t i = 0; i < with.size(); ++i) {
      if (with[i] == without[i]) continue;
      ++shown;
      float y = static_cast<float>(renderer->Height()) - static_cast<float>(i / renderer->Width()) - 0.5f;
      if (y < firstRowTop) ++belowFirstRow;
    }
    EXPECT_EQ(belowFirstRow, 0) << "pixels of the header between or through the tiles";
    if (std::string(place.name) == "top") {
      EXPECT_GT(shown, 20000) << "the car and its name show at the top";
    }
  }
}

// One look. Every panel's close control is the same rounded grey button with the same
// "×"; every button with a face of its own and every field is rounded; the edit mode's
// delete control clears each tile's title; and beneath an open panel or question nothing
// shows undimmed, the page indicators' band included: every point of the screen outside
// the panel is taken by a scrim or shade and drawn dark.
TEST_F(MainScreenStates, OneCloseSymbolOneCornerRuleAndDimmingOverTheWholeScreen) {
  struct Layer {
    const char* state;
    const char* panel;  // the open layer, found below the root
    const char* close;  // its close control, below the panel (empty: none)
  };
  const Layer layers[] = {
      {"panel open", "pageCreatorPanel", "closeButton"},
      {"tile creator sheet", "boxCreator", "closeSheetButton"},
      {"custom tile creator", "customBoxCreatorPanel", "closeCreatorButton"},
      {"car panel", "car_content_view", "closeButton"},
      {"fuel panel", "fuel_content_view", "closeButton"},
      {"entertainment panel", "ent_content_view", "closeButton"},
      {"maps panel", "maps_content_view", "closeButton"},
      {"score panel", "scorePanel", "closeButton"},
      {"terms panel", "agbPanel", ""},
      {"dashboard, delete question", "card", ""},
  };
  std::string firstLook;
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.state);
    Enter(Named(layer.state));
    ui::Element* panel = runtime->Root().FindDescendant(layer.panel);
    ASSERT_NE(panel, nullptr);
    if (*layer.close != 0) {
      ui::Element* close = panel->FindDescendant(layer.close);
      ASSERT_NE(close, nullptr);
      const ui::Image& face = *close->GetImage();
      const ui::Text& caption = *close->Find("Label")->GetText();
      const std::string look = caption.GetText() + " " + std::to_string(caption.FontSize()) +
                               (caption.Bold() ? " bold " : " ") + std::to_string(close->LocalRect().width) + "x" +
                               std::to_string(close->LocalRect().height) +
                               (face.GetKind() == ui::Image::Kind::Sliced ? " rounded" : " square") +
                               (face.GetColor() == theme::TextSecondary ? " grey" : " other");
      if (firstLook.empty()) firstLook = look;
      EXPECT_EQ(look, firstLook) << "one close symbol";
      EXPECT_EQ(caption.GetText(), "\xc3\x97");
    }
    // Every control with a face of its own on the screen is rounded.
    std::function<void(const ui::Element&)> corners = [&](const ui::Element& e) {
      if (!e.ActiveSelf()) return;
      const ui::Image* image = e.GetImage();
      const bool control = e.GetButton() != nullptr || e.GetTextInput() != nullptr;
      if (control && image != nullptr && image->GetColor().a > 0 && image->GetSprite().path.empty() && ui::IsShown(e) &&
          e.WorldBounds().yMax() > 0) {
        EXPECT_EQ(image->GetKind(), ui::Image::Kind::Sliced) << ScreenAudit::PathOf(e) << " has square corners";
      }
      for (std::size_t i = 0; i < e.ChildCount(); ++i) corners(e.Child(i));
    };
    corners(runtime->Root());
    // The whole screen beneath the layer is dimmed.
    int dimmed = 0;
    for (float y = 5; y < static_cast<float>(screenHeight); y += 45) {
      for (float x = 5; x < 1080; x += 45) {
        std::vector<ui::Element*> hits = runtime->Input().TargetsAt({x, y});
        if (!hits.empty() && (hits.front() == panel || panel->IsAncestorOf(*hits.front()))) continue;
        if (!hits.empty() && panel->Parent() != nullptr && hits.front() == panel->Parent() &&
            std::string(layer.panel) == "card") {
          ++dimmed;  // the question's own shade around its card
          continue;
        }
        const render::Rgba p = renderer->PixelAtLogical({x, y});
        EXPECT_LE(std::max({p.r, p.g, p.b}), 140)
            << "undimmed at " << x << ", " << y << " ("
            << (hits.empty() ? "nothing" : ScreenAudit::PathOf(*hits.front())) << ")";
        if (std::max({p.r, p.g, p.b}) <= 140) ++dimmed;
      }
    }
    EXPECT_EQ(runtime->Input().ControlAt({540, 90}), nullptr) << "the page indicators beneath the layer";
  }

  // The edit mode's delete control stands clear of every title.
  Enter(Named("dashboard, edit mode"));
  int titles = 0;
  for (std::size_t i = 0; i < Page(0).Find("pageScroll/mainBoxContainer")->ChildCount(); ++i) {
    ui::Element& tile = Page(0).Find("pageScroll/mainBoxContainer")->Child(i);
    ui::Element* title = tile.Find("boxName_Txt");
    ui::Element* remove = tile.Find("boxEdit/deleteButton");
    if (title == nullptr || remove == nullptr || !title->ActiveInHierarchy()) continue;
    ++titles;
    const ui::Rect a = title->WorldBounds();
    const ui::Rect b = remove->WorldBounds();
    EXPECT_FALSE(a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax())
        << ScreenAudit::PathOf(*title) << " under the delete control";
  }
  EXPECT_GT(titles, 0);
}

TEST_F(MainScreenStates, TheTermsLabelTogglesTheTerms) {
  OpenPanel();
  ui::Toggle& agb = *manager->GetParts().agbToggle;
  ASSERT_FALSE(agb.IsOn());
  Tap("pageCreatorPanel/bodyScroll/body/terms/agbLabel");
  EXPECT_TRUE(agb.IsOn());
  Tap("pageCreatorPanel/bodyScroll/body/terms/agbLabel");
  EXPECT_FALSE(agb.IsOn());
  // The box shows it with a mark, not by colour alone.
  Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle/box");
  EXPECT_TRUE(At("pageCreatorPanel/bodyScroll/body/terms/agbToggle/box/check").ActiveSelf());
}

TEST_F(MainScreenStates, TheDisabledCreateButtonSaysWhy) {
  OpenPanel();
  const ui::Text& hint = *At("pageCreatorPanel/bodyScroll/body/createHint").GetText();
  auto& create = *manager->GetParts().createButton;
  struct Step {
    const char* what;
    std::function<void()> act;
    bool enabled;
  };
  const Step steps[] = {
      {"opened", [] {}, false},
      {"checked, terms not yet accepted", [this] { Check("VX2002"); }, false},
      {"terms accepted", [this] { Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"); }, true},
      {"number edited again", [this] { manager->GetParts().serialInput->SetText("VX20029"); }, false},
      {"checked again", [this] { Tap("pageCreatorPanel/bodyScroll/body/checkButton"); }, true},
      {"terms withdrawn", [this] { Tap("pageCreatorPanel/bodyScroll/body/terms/agbToggle"); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_EQ(create.Interactable(), step.enabled);
    EXPECT_EQ(hint.GetText(), step.enabled ? "" : CreateBlockedText);
  }
}

}  // namespace
}  // namespace vornik::screens::testing
