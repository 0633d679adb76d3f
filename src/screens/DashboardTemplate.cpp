#include "screens/DashboardTemplate.h"

#include "dashboard/BoxManager.h"
#include "dashboard/CarDataAge.h"
#include "pages/PageNotice.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "screens/CarPanels.h"
#include "screens/CustomTileCreatorPanel.h"
#include "screens/EditControls.h"
#include "screens/PageNoticeView.h"
#include "screens/parts/DashboardTemplateParts.h"
#include "screens/parts/EditControlsParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"
#include "screens/TileCreatorSheet.h"
#include "screens/TileTemplate.h"

namespace vornik::screens {

namespace {

using build::Picture;
using ui::Element;
namespace names = dashboard_parts;

constexpr float SaveSymbolSize = 88;
constexpr float SyncSpinnerSize = 220;
// The header band (the edit controls' header row, 170 high) holds, level with the edit
// button on the left, the age line and the save symbol in the right corner; the tiles
// scroll beneath it.
constexpr ui::Vec2 CarDataAgeCorner{-140, -61};  // its top-right corner from the page's
constexpr ui::Vec2 CarDataAgeSize{560, 48};
constexpr ui::Vec2 SaveSymbolCorner{-40, -41};

// How old the car values are; the dashboard writes it as replies come in and fail.
void BuildCarDataAge(Element& page) {
  Element& line = build::Pinned(page, names::CarDataAge, {1, 1}, CarDataAgeCorner, CarDataAgeSize);
  build::Label(line, dashboard::CarDataAgeText({}),
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Right});
}

// The page indicators, which the main screen draws over it, stand on it. It lies over the
// tiles inside the scroller: a press on it goes to no tile, a drag from it still moves
// the page.
void BuildIndicatorBand(Element& scroll) {
  Element& band = scroll.CreateChild(names::IndicatorBand);
  band.SetAnchors({0, 0}, {1, 0});
  band.SetPivot({0.5f, 0});
  band.SetSizeDelta({0, IndicatorBandHeight});
  band.AddImage().SetColor(theme::Background);
}

void BuildScroll(Element& root) {
  Element& scroll = root.CreateChild(names::PageScroll);
  scroll.Stretch();
  scroll.AddImage().SetColor(theme::Background);
  ui::ScrollView& view = scroll.AddScrollView();
  view.SetVertical(true);
  // In the space above the tiles' first row, scrolling with them, so that nothing of it
  // shows between the tiles or through a see-through one.
  view.AddFollower(&BuildCarHeader(scroll));

  // Spans the page's width with its reference point on the top-left corner, so its
  // rectangle's x is 0 and its width the page's width; the layout sets its height.
  Element& container = scroll.CreateChild(names::MainBoxContainer);
  container.SetAnchors({0, 1}, {1, 1});
  container.SetPivot({0, 1});
  container.SetAnchoredPosition({0, 0});
  container.SetSizeDelta({0, 0});
  view.SetContent(&container);
  BuildIndicatorBand(scroll);
}

void BuildSaveSymbol(Element& root) {
  Element& fade = root.CreateChild(names::SaveSymbolFade);
  fade.SetAnchors({1, 1}, {1, 1});
  fade.SetPivot({1, 1});
  fade.SetAnchoredPosition(SaveSymbolCorner);
  fade.SetSizeDelta({SaveSymbolSize, SaveSymbolSize});
  fade.AddFadeGroup().SetBlocksInput(false);

  Element& symbol = fade.CreateChild(names::SaveSymbol);
  symbol.Stretch();
  Picture(symbol, "Sprites/save");
  symbol.SetAccessibleName("Layout wird gespeichert");
}

void BuildSyncOverlay(Element& root) {
  Element& overlay = root.CreateChild(names::SyncPage);
  overlay.Stretch(0, IndicatorBandHeight, 0, 0);
  overlay.AddImage().SetColor(theme::Scrim);
  overlay.AddFadeGroup().SetAlpha(0);

  Element& spinner = overlay.CreateChild(names::SyncLoad);
  spinner.SetSizeDelta({SyncSpinnerSize, SyncSpinnerSize});
  Picture(spinner, "Sprites/sync");
  overlay.SetAccessibleRole(ui::Role::Dialog);
  overlay.SetAccessibleName("Synchronisiere mit dem Auto");

  Element& caption = overlay.CreateChild(names::SyncText);
  caption.SetAnchors({0, 0.5f}, {1, 0.5f});
  caption.SetAnchoredPosition({0, -SyncSpinnerSize});
  caption.SetSizeDelta({0, 80});
  build::Label(caption, "Synchronisiere mit dem Auto …", {.color = theme::OnScrim});

  overlay.SetActive(false);
}

// Beneath the page's panels, over everything else of the page while one is open: it dims
// the page and takes every press beneath the panel (BoxManager shows it).
void BuildPanelScrim(Element& root) {
  Element& scrim = root.CreateChild(names::PanelScrim);
  scrim.Stretch();
  scrim.AddImage().SetColor(theme::Scrim);
  scrim.SetActive(false);
}

void BuildDashboard(Element& root) {
  root.Stretch();
  BuildScroll(root);
  BuildEditControls(root);
  BuildCarDataAge(root);
  BuildSaveSymbol(root);
  BuildSaveState(*root.Find(edit_parts::HeaderRow));
  BuildPageNotice(root);
  BuildSyncOverlay(root);
  BuildPanelScrim(root);
  BuildTileCreatorSheet(root);
  BuildCustomTileCreatorPanel(root);
  BuildCarPanels(root);
  // The delete confirmation stands above everything else of the page.
  root.Find(edit_parts::DeleteConfirm)->SetAsLastSibling();
  ui::AttachController<dashboard::BoxManager>(root, root, "BoxManager", TileTemplate(), theme::Surface);
  ui::AttachController<pages::PageNotice>(root, root, "PageNotice");
}

}  // namespace

ui::Template DashboardTemplate() { return BuildDashboard; }

}  // namespace vornik::screens
