/*
 * Builds the page's panel for composing a custom tile as a tree of named elements: preview, title
 * field, size, colour and icon buttons, and a card of channel toggles. Apart from the colours a
 * toggle gives itself, nothing here reacts to a press; the dashboard finds the controls by name
 * and binds them. The public function at the end passes a running distance from the panel's top
 * through the section builders, so each advance must match the height the section before it takes.
 * The scrolling body comes last, because it gathers the children already present, except the title
 * and the close button.
 */
#include "screens/CustomTileCreatorPanel.h"

#include <array>
#include <string>

#include "dashboard/BoxData.h"
#include "dashboard/LayoutDocument.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/DashboardTemplate.h"
#include "screens/parts/CustomTileCreatorPanelParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using ui::Element;
namespace names = creator_parts;
using ui::Vec2;

constexpr int ClosedBelow = 350;
constexpr float PreviewTop = 210;
// Where the scrolling part begins: under the title and the close button.
constexpr float BodyTop = PreviewTop - 10;
constexpr Vec2 PreviewSize{860, 400};
// A preview slot per quarter of the preview's full width (215 of 860).
constexpr float SlotPitch = 215;
constexpr Vec2 SlotSize{191, 150};
// Every button row is a finger high; a section is its label and one row.
constexpr float RowHeight = theme::MinTarget + 6;
constexpr float LabelHeight = 45;
// A section's buttons start LabelHeight (45) below its label, and 13 units stay free between that
// row and the next label.
constexpr float SectionGap = LabelHeight + RowHeight + 13;  // from one section's label to the next
// The eleven icons in two rows of six (the last row one short), each a finger wide.
constexpr std::size_t IconsPerRow = 6;
constexpr float IconSide = theme::MinTarget + 6;

// The names of the data channels 0..7 as the data-select panel lists them.
constexpr std::array<const char*, dashboard::ChannelCount> ChannelNames{
    "Tankinhalt", "Geschwindigkeit", "Festwert 120",      "Position",
    "Temperatur", "Kilometerstand",  "Ø Geschwindigkeit", "Ø Geschwindigkeit (2)"};
// The size button loops run over XSize and YSize and index these captions, so each list needs one
// caption per size, in the same order.
constexpr std::array<const char*, 4> WidthNames{"¼ Breite", "½ Breite", "¾ Breite", "Volle Breite"};
constexpr std::array<const char*, 2> HeightNames{"Niedrig", "Hoch"};

using build::Picture;
using build::Pinned;

// A child pinned to the top-left corner, `top` units below the parent's top edge.
Element& AtTopLeft(Element& parent, std::string name, float left, float top, Vec2 size) {
  // Positions count upwards from the anchor, so a distance down goes in negated: `top` 120 becomes
  // y -120.
  return Pinned(parent, std::move(name), {0, 1}, {left, -top}, size);
}

void SectionLabel(Element& panel, const std::string& name, const std::string& text, float top) {
  build::Label(AtTopLeft(panel, name, 60, top, {600, LabelHeight}), text,
               {.size = theme::SmallSize, .color = theme::TextSecondary, .horizontal = ui::Text::HAlign::Left});
}

// The slot pictures start empty; the editor takes that picture as its empty-slot picture.
void BuildPreview(Element& panel) {
  // The preview only displays: its colour image and the slot shades are no raycast targets, so
  // they don't catch presses themselves.
  Element& preview = Pinned(panel, names::CustomBoxPreview, {0.5f, 1}, {0, -PreviewTop}, PreviewSize);
  ui::Image& colour = preview.AddImage();
  colour.SetColor(theme::Surface);
  colour.SetKind(ui::Image::Kind::Sliced);
  colour.SetRaycastTarget(false);

  Element& icon = AtTopLeft(preview, names::CustomBoxPreviewImage, 32, 32, {88, 88});
  Picture(icon, "Sprites/icon_1");
  for (int i = 0; i < dashboard::SlotCount; ++i) {
    // Slots stand on the preview's bottom edge, 12 units in. Their left edges are 12, 227, 442 and
    // 657; the last ends at 657 + 191 = 848, which leaves the same 12 on the right and 24 between
    // neighbours.
    Element& slot = Pinned(preview, names::PreviewDataBackgroundPrefix + std::to_string(i), {0, 0},
                           {12 + SlotPitch * static_cast<float>(i), 12}, SlotSize);
    ui::Image& slotImage = slot.AddImage();
    slotImage.SetColor(ui::Color::Rgba8(0, 0, 0, 18));  // a light shade on any colour
    slotImage.SetRaycastTarget(false);
    Element& image = Pinned(slot, names::PreviewDataImagePrefix + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {96, 96});
    Picture(image, "Sprites/slot_empty");
  }
}

ui::TextInput& BuildTitleInput(Element& panel, float top) {
  Element& field = Pinned(panel, names::CustomBoxNameInputField, {0.5f, 1}, {0, -top}, {860, RowHeight});
  ui::Image& background = field.AddImage();
  background.SetColor(theme::Surface);
  background.SetKind(ui::Image::Kind::Sliced);
  background.SetOutline(theme::Outline, theme::OutlineWidth);
  ui::TextInput& input = field.AddTextInput();
  input.SetPlaceholder("Titel der Kachel");
  input.SetFontSize(theme::BodySize);
  input.SetTextColor(theme::TextPrimary);
  input.SetPlaceholderColor(theme::TextSecondary);
  input.SetCharacterLimit(0);  // the byte limit is the one that matters
  // Counted in bytes, since a letter such as "ö" takes two in UTF-8: "Höhe" uses five of the
  // allowance, not four.
  input.SetByteLimit(static_cast<int>(dashboard::MaxTitleBytes));
  // A group separate from the panel's own, so the field can be faded while the rest of the panel
  // stays as it is.
  field.AddFadeGroup();
  return input;
}

// Four buttons of 200 in a row of 860, centred.
Vec2 RowPlace(std::size_t index, std::size_t count, float width, float top) {
  // The space left over in 860 is shared between the buttons: four of 200 give (860 - 800) / 3 =
  // 20, so they start at -430, -210, 10 and 230 and end at 430. A single button has no gap to
  // share, which would divide by zero; it starts at the left edge.
  const float gap = count > 1 ? (860 - width * static_cast<float>(count)) / static_cast<float>(count - 1) : 0;
  return {-430 + static_cast<float>(index) * (width + gap), -top};
}

void BuildSizeButtons(Element& panel, float top) {
  SectionLabel(panel, names::WidthLabel, "Breite", top);
  const auto& widths = dashboard::BoxData::XSize();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    Element& e = Pinned(panel, names::XButtonPrefix + std::to_string(i), {0.5f, 1},
                        RowPlace(i, widths.size(), 200, top + LabelHeight), {200, RowHeight});
    // RowPlace returns a button's top-left corner, measured from the panel's centre line, so the
    // pivot has to be that corner. With a centred pivot the whole row would sit half a button too
    // far left.
    e.SetPivot({0, 1});
    build::BoldButton(e, WidthNames[i], theme::AccentDark);
  }
  // The height section starts one section further down; the caller allows for both with 2 *
  // SectionGap.
  top += SectionGap;
  SectionLabel(panel, names::HeightLabel, "Höhe", top);
  const auto& heights = dashboard::BoxData::YSize();
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // Two buttons of 420 leave a gap of 20, so this row has the same outer edges as the width row
    // above it.
    Element& e = Pinned(panel, names::YButtonPrefix + std::to_string(i), {0.5f, 1},
                        RowPlace(i, heights.size(), 420, top + LabelHeight), {420, RowHeight});
    e.SetPivot({0, 1});
    build::BoldButton(e, HeightNames[i], theme::AccentDark);
  }
}

void BuildColourAndIconButtons(Element& panel, float top) {
  SectionLabel(panel, names::ColorLabel, "Farbe", top);
  const auto& colours = dashboard::BoxData::AColors();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // The width of 200 suits four colours; a fifth would turn RowPlace's gap negative (-35) and
    // the swatches would overlap.
    Element& e = Pinned(panel, names::ColorButtonPrefix + std::to_string(i), {0.5f, 1},
                        RowPlace(i, colours.size(), 200, top + LabelHeight), {200, RowHeight});
    e.SetPivot({0, 1});
    ui::Image& swatch = e.AddImage();
    swatch.SetColor(colours[i]);
    swatch.SetKind(ui::Image::Kind::Sliced);
    // The fixed tile colours include light ones: the edge keeps them apart from the ground.
    swatch.SetOutline(theme::Outline, theme::OutlineWidth);
    e.AddButton();
    // A swatch shows no text, so its spoken name carries a number. It counts from 1 while the
    // element's name counts from 0: "Farbe 1" is the button with suffix 0.
    e.SetAccessibleName("Farbe " + std::to_string(i + 1));
  }
  top += SectionGap;
  SectionLabel(panel, names::IconLabel, "Symbol", top);
  const auto& icons = dashboard::BoxData::SpriteNames();
  for (std::size_t k = 0; k < icons.size(); ++k) {
    // The count passed is the full row's, not the number of icons, so the short second row keeps
    // the columns of the first. Icon 8 gets column 8 % 6 = 2 and row 8 / 6 = 1, one IconSide + 10
    // further down.
    Vec2 place = RowPlace(k % IconsPerRow, IconsPerRow, IconSide, top + LabelHeight);
    place.y -= static_cast<float>(k / IconsPerRow) * (IconSide + 10);
    Element& e = Pinned(panel, names::IconButtonPrefix + std::to_string(k), {0.5f, 1}, place, {IconSide, IconSide});
    e.SetPivot({0, 1});
    ui::Image& background = e.AddImage();
    background.SetColor(theme::Surface);
    background.SetKind(ui::Image::Kind::Sliced);
    background.SetOutline(theme::Outline, theme::OutlineWidth);
    Element& picture = e.CreateChild(names::Icon);
    picture.Stretch(22, 22, 22, 22);
    Picture(picture, "Sprites/" + icons[k]);
    e.AddButton();
    e.SetAccessibleName("Symbol " + std::to_string(k + 1));
  }
}

// One toggle per data channel, in channel order: a toggle's position is its channel.
void BuildDataSelectPanel(Element& panel, float top) {
  Element& card = Pinned(panel, names::DataSelectPanel, {0.5f, 1}, {0, -top}, {1000, 900});
  ui::Image& background = card.AddImage();
  background.SetColor(theme::Background);
  background.SetKind(ui::Image::Kind::Sliced);
  build::Label(Pinned(card, names::Title, {0.5f, 1}, {0, -24}, {900, 80}), "Daten wählen (bis zu vier)",
               {.size = theme::BodySize, .color = theme::TextPrimary, .bold = true});
  for (int k = 0; k < dashboard::ChannelCount; ++k) {
    const auto column = static_cast<float>(k % 2);
    const auto row = static_cast<float>(k / 2);
    // Two columns, filled row by row: channel 5 is column 1, row 2, at 510 across and 412 down.
    // The right column ends at 970, leaving 30 at the card's edge as on the left.
    Element& e = AtTopLeft(card, names::DataTogglePrefix + std::to_string(k), 30 + column * 480, 120 + row * 146,
                           {460, RowHeight});
    ui::Image& box = e.AddImage();
    box.SetColor(theme::Surface);
    box.SetKind(ui::Image::Kind::Sliced);
    box.SetOutline(theme::Outline, theme::OutlineWidth);
    Element& icon = Pinned(e, names::Icon, {0, 0.5f}, {16, 0}, {72, 72});
    Picture(icon, "Sprites/channel_" + std::to_string(k));
    Element& label = e.CreateChild(names::Label);
    // The icon ends at 16 + 72 = 88, so the caption starts 16 units after it.
    label.Stretch(104, 0, 12, 0);
    build::Label(label, ChannelNames[static_cast<std::size_t>(k)],
                 {.size = theme::SmallSize, .color = theme::TextPrimary, .horizontal = ui::Text::HAlign::Left});
    ui::Toggle& toggle = e.AddToggle();
    ui::Image* shade = &box;
    ui::Text* caption = label.GetText();
    // The handler keeps plain pointers to the toggle's own image and to its child's text, so
    // neither may be removed while the toggle can still change. It runs only on a change; the
    // colours set above are the ones for "off", and both branches must set all three colours for a
    // toggle to return to them.
    toggle.OnValueChanged.Add([shade, caption](bool isOn) {
      shade->SetColor(isOn ? theme::AccentDark : theme::Surface);
      shade->SetOutline(isOn ? theme::AccentDark : theme::Outline, theme::OutlineWidth);
      caption->SetColor(isOn ? theme::OnFill : theme::TextPrimary);
    });
  }
  Element& done = Pinned(card, names::DataDoneButton, {0.5f, 0}, {0, 24}, {400, RowHeight});
  build::BoldButton(done, "Fertig", theme::Success);
  // The card starts hidden, since it lies over the controls built before it.
  card.SetActive(false);
}

}  // namespace

// The panel must exist before the dashboard's controller is attached, and BuildDashboard calls in
// that order.
void BuildCustomTileCreatorPanel(Element& page) {
  const int height = page.GetRuntime().ScreenHeight();
  Element& panel = page.CreateChild(names::Panel);
  panel.Stretch();
  // Closed means lower by the whole screen height plus 350: on a screen 2000 high, y is -2350. The
  // alpha of 0 below belongs to the same closed state, so opening has to change both.
  panel.SetAnchoredY(static_cast<float>(-height - ClosedBelow));
  panel.AddImage().SetColor(theme::Background);  // the white preview stands out on it
  panel.AddFadeGroup().SetAlpha(0);

  build::Label(Pinned(panel, names::Title, {0.5f, 1}, {0, -80}, {800, 100}), "Eigene Kachel",
               {.size = theme::TitleSize, .color = theme::TextPrimary, .bold = true});
  Element& close =
      Pinned(panel, names::CloseCreatorButton, {1, 1}, {-40, -64}, {theme::MinTarget + 6, theme::MinTarget + 6});
  build::CloseButton(close);

  BuildPreview(panel);
  // The first row under the preview starts at 210 + 400 + 24 = 634.
  float top = PreviewTop + PreviewSize.y + 24;
  BuildTitleInput(panel, top);
  top += RowHeight + 16;
  BuildSizeButtons(panel, top);
  top += 2 * SectionGap;
  BuildColourAndIconButtons(panel, top);
  // Covers the colour section, the icon label, two icon rows with 10 between them, and 20 of
  // space. A third icon row would need another IconSide + 10 here, or it would run into the
  // buttons below.
  top += SectionGap + LabelHeight + 2 * IconSide + 10 + 20;

  // Centred 220 to either side, the two buttons of 420 span -430 to -10 and 10 to 430, in line
  // with the rows above.
  Element& data = Pinned(panel, names::DataButton, {0.5f, 1}, {-220, -top}, {420, RowHeight});
  build::BoldButton(data, "Daten wählen", theme::AccentDark);
  Element& create = Pinned(panel, names::CreateCustomBoxButton, {0.5f, 1}, {220, -top}, {420, RowHeight});
  build::BoldButton(create, "Erstellen", theme::Success);

  // Starts at 790, while the preview ends at 610, so the preview stays uncovered while channels
  // are chosen. It is added after the rows it overlaps so that it is drawn over them.
  BuildDataSelectPanel(panel, PreviewTop + PreviewSize.y + 180);
  // Below the title row everything scrolls, and ends above the indicator band: on a short
  // screen the last row is pushed up into reach instead of under the band.
  build::ScrollingBody(panel, {names::Title, names::CloseCreatorButton}, BodyTop, IndicatorBandHeight);
}

}  // namespace vornik::screens
