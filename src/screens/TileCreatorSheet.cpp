#include "screens/TileCreatorSheet.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/LayoutDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "screens/DashboardTemplate.h"
#include "screens/parts/TileCreatorSheetParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"
#include "screens/TileTemplate.h"

namespace vornik::screens {

namespace {

using ui::Element;
namespace names = sheet_parts;
using ui::Vec2;

constexpr int ClosedBelow = 350;
constexpr int Columns = 3;
constexpr Vec2 CellSize{320, 200};
constexpr float CellGap = 20;
constexpr float GridTop = 230;
// A ready-made tile (980 wide) drawn at this scale fits its cell: 294 x 120 at most.
constexpr float PreviewScale = 0.3f;
constexpr float CaptionHeight = 56;

// What each ready-made tile is, in the order of the dashboard's ready-made list.
constexpr std::array<const char*, 9> PremadeCaptions{"Navigation",      "Dein Auto", "Unterhaltung",
                                                     "Tank klein",      "Status",    "Vornik Score",
                                                     "Karte & Termine", "Tank groß", "E-Fuel"};

using build::Pinned;

// The real tile template with the record's values, scaled down. It takes no presses (the
// cell's button gets them) and never shows the edit overlay.
void DrawPreview(Element& cell, const dashboard::BoxLoaded& record) {
  Element& holder = Pinned(cell, names::Preview, {0.5f, 1}, {0, -12}, {record.width, record.height});
  holder.SetScale({PreviewScale, PreviewScale});
  holder.AddFadeGroup().SetBlocksInput(false);
  ui::Runtime& runtime = cell.GetRuntime();
  Element& tile = runtime.Instantiate(TileTemplate(), holder, names::PreviewTile);
  tile.SetAnchors({0, 1}, {0, 1});
  tile.SetPivot({0, 1});
  tile.SetSizeDelta({record.width, record.height});
  dashboard::Box* box = tile.GetComponent<dashboard::Box>();
  if (box == nullptr) return;
  box->SetBoxName(record.boxName);
  box->SetSpritePath(record.spritePath);
  std::copy_n(record.boxData->begin(), dashboard::SlotCount, box->BoxDataArray()->begin());
  box->SetTypeInt(record.type);
  box->SetColorInt(record.color);
  // Edit mode shows a tile's overlay; a preview's overlay stands under an inactive
  // element, so it never shows.
  if (Element* overlay = box->GetParts().boxEdit) {
    Element& shelf = holder.CreateChild(names::HiddenOverlay);
    shelf.SetActive(false);
    overlay->SetParent(shelf);
  }
  box->InitBox({record.width, record.height});
}

void BuildPremadeGrid(Element& sheet) {
  const auto records = dashboard::MakePremadeBoxes();
  const float rowWidth = Columns * CellSize.x + (Columns - 1) * CellGap;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto column = static_cast<float>(i % Columns);
    const auto row = static_cast<float>(i / Columns);
    Vec2 position{-rowWidth / 2 + column * (CellSize.x + CellGap), -(GridTop + row * (CellSize.y + CellGap))};
    Element& cell = Pinned(sheet, names::PremadeButtonPrefix + std::to_string(i), {0.5f, 1}, position, CellSize);
    cell.SetPivot({0, 1});
    ui::Image& background = cell.AddImage();
    background.SetColor(theme::Background);
    background.SetKind(ui::Image::Kind::Sliced);
    background.SetOutline(theme::Outline, theme::OutlineWidth);
    cell.AddButton();

    DrawPreview(cell, *records[i]);
    Element& caption = Pinned(cell, names::Caption, {0.5f, 0}, {0, 4}, {CellSize.x, CaptionHeight});
    build::Label(caption, i < PremadeCaptions.size() ? PremadeCaptions[i] : "",
                 {.size = theme::SmallSize * 0.8f, .color = theme::TextPrimary});
    // Named by its caption, not by the first text of the preview inside it.
    if (i < PremadeCaptions.size()) cell.SetAccessibleName(PremadeCaptions[i]);
  }
}

}  // namespace

void BuildTileCreatorSheet(Element& page) {
  const int height = page.GetRuntime().ScreenHeight();
  Element& sheet = page.CreateChild(names::Sheet);
  sheet.Stretch();
  sheet.SetAnchoredY(static_cast<float>(-height - ClosedBelow));
  ui::Image& background = sheet.AddImage();
  background.SetColor(theme::Surface);
  background.SetKind(ui::Image::Kind::Sliced);

  build::Label(Pinned(sheet, names::Title, {0.5f, 1}, {0, -90}, {800, 100}), "Kachel hinzufügen",
               {.size = theme::TitleSize, .color = theme::TextPrimary, .bold = true});
  Element& close =
      Pinned(sheet, names::CloseSheetButton, {1, 1}, {-40, -74}, {theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close);

  BuildPremadeGrid(sheet);

  const float actionsTop = GridTop + 3 * (CellSize.y + CellGap) + 30;
  Element& custom = Pinned(sheet, names::CustomButton, {0.5f, 1}, {-250, -actionsTop}, {460, 140});
  build::BoldButton(custom, "Eigene Kachel", theme::AccentDark, theme::BodySize);
  Element& random = Pinned(sheet, names::RandomButton, {0.5f, 1}, {250, -actionsTop}, {460, 140});
  build::BoldButton(random, "Zufällige Kachel", theme::AccentDark, theme::BodySize);

  Element& limit = Pinned(sheet, names::TileLimitInfo, {0.5f, 1}, {0, -(actionsTop + 170)}, {940, 150});
  build::Label(limit,
               "Diese Seite hat die größte Zahl an Kacheln (" + std::to_string(dashboard::MaxTilesPerPage) +
                   "). Entferne eine Kachel, um eine neue hinzuzufügen.",
               {.size = theme::SmallSize, .color = theme::Danger});
  limit.SetActive(false);
  // The grid and the actions scroll below the title row, ending above the indicator band
  // (the open sheet stands H / 40 lower than the screen).
  build::ScrollingBody(sheet, {names::Title, names::CloseSheetButton}, GridTop - 20,
                       IndicatorBandHeight + static_cast<float>(height / 40));

  sheet.SetActive(false);  // closed; opening the sheet activates it
}

}  // namespace vornik::screens
