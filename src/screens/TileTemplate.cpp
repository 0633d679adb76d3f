#include "screens/TileTemplate.h"

#include <algorithm>
#include <string>
#include <utility>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LongPress.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "screens/parts/TileTemplateParts.h"
#include "screens/ScreenBuilder.h"
#include "screens/Theme.h"
#include "screens/TileMainButtonArea.h"

namespace vornik::screens {

namespace {

using build::Label;
using build::Picture;
using build::Region;
using ui::Element;
namespace names = tile_parts;

// Inner margin of a tile's parts; small enough for a 207.5 x 200 tile.
constexpr float Inset = 32;
constexpr float IconSize = 88;
constexpr float StaleMarkSize = 56;
constexpr float ArrowSize = 72;
// The static tile's greeting, and its name alone on a compact face.
constexpr const char* Greeting = "<b>Vornik</b><br>Willkommen auf deinem Dashboard";
constexpr const char* GreetingName = "<b>Vornik</b>";
// The edit mode's delete control: a finger wide, this far from the tile's top right corner.
constexpr float DeleteMargin = 16;
constexpr float DeleteCorner = DeleteMargin + theme::MinTarget + 6;
// A caption keeps this far from its button's sides.
constexpr float CaptionInset = 4;
constexpr float HintWidth = 300;
constexpr float SlotIconRoom = 80;  // a slot's text begins right of its icon
// Below this width a slot holds its value alone, without the channel's icon.
constexpr float SlotIconMinTileWidth = 400;
constexpr float FuelRange = 750;
constexpr ui::Color SlotBackground = theme::Surface.WithAlpha(150 / 255.0f);
// Holding a tile this long switches its page into edit mode.
constexpr float EditHoldSeconds = 0.8f;

constexpr auto Left = ui::Text::HAlign::Left;
constexpr auto Centre = ui::Text::HAlign::Center;

// A filled button with a small bold caption.
ui::Button& TileButton(Element& e, std::string text, ui::Color fill, ui::Color textColor) {
  return build::TextButton(e, std::move(text), fill, {theme::SmallSize, textColor, true, Centre}, CaptionInset);
}

void FuelGauge(Element& e) {
  ui::Image& track = e.AddImage();
  track.SetColor(theme::Disabled);
  track.SetRaycastTarget(false);
  e.AddSlider().SetRange(0, FuelRange);
}

Element& Face(Element& types, int kind) {
  Element& face = types.CreateChild(names::TypePrefix + std::to_string(kind));
  face.Stretch();
  face.SetActive(false);
  return face;
}

// The hint stands on a white plate of its own: the map picture under it is too busy for
// a text to keep its contrast everywhere.
void BuildNavigationFace(Element& face) {
  Element& hint = build::Pinned(face, names::Hint, {1, 0}, {-Inset, Inset / 2}, {300, 72});
  ui::Image& plate = hint.AddImage();
  plate.SetColor(theme::Surface);
  plate.SetKind(ui::Image::Kind::Sliced);
  plate.SetRaycastTarget(false);
  Label(hint, "Karte öffnen", {theme::SmallSize, theme::TextPrimary, false, Centre});
}

// Two rows of buttons under the icon, each a finger high: on a 400-unit tile the large
// row spans 128..256 units from the top and the small row 266..394.
void BuildEntertainmentFace(Element& face) {
  const char* big[dashboard::Box::EntertainButtonsBig] = {"Musik", "Podcasts"};
  for (int i = 0; i < dashboard::Box::EntertainButtonsBig; ++i) {
    Element& e = Region(face, names::EntertainButtonBigPrefix + std::to_string(i), {0.5f * i, 0.36f},
                        {0.5f * (i + 1), 0.68f}, {i == 0 ? Inset : Inset / 2, 0, i == 0 ? Inset / 2 : Inset, 0});
    TileButton(e, big[i], theme::Surface, theme::TextPrimary);
    build::Outlined(e);
  }
  const char* small[dashboard::Box::EntertainButtons] = {"Bluetooth", "Handy", "Sync"};
  for (int i = 0; i < dashboard::Box::EntertainButtons; ++i) {
    Element& e = Region(face, names::EntertainButtonPrefix + std::to_string(i), {i / 3.0f, 0.015f},
                        {(i + 1) / 3.0f, 0.335f}, {i == 0 ? Inset : Inset / 2, 0, i == 2 ? Inset : Inset / 2, 0});
    TileButton(e, small[i], theme::AccentDark, theme::OnFill);
  }
}

void BuildStaticFace(Element& face) {
  Element& text = Region(face, names::StatusText, {0, 0}, {1, 1}, {Inset + IconSize + Inset, Inset, Inset, Inset});
  // A greeting of its own: the tile says nothing about the car or the connection.
  Label(text, Greeting, {.horizontal = Left});
}

// The large face stacks amount and gauge below the title; the small one sits beside the
// icon. The small face's parts carry the suffixes of their tile fields.
void BuildFuelFace(Element& face, bool small) {
  float textLeft = small ? Inset + IconSize + Inset : Inset;
  Element& amount = small
                        ? Region(face, names::FuelAmountTextSmall, {0, 0.45f}, {0.62f, 1}, {textLeft, 0, 0, Inset / 2})
                        : Region(face, names::FuelAmountText, {0, 0.36f}, {0.62f, 0.68f}, {textLeft});
  Label(amount, "0/750 km", {small ? theme::HeadingSize : theme::ValueSize, theme::TextPrimary, true, Left});
  FuelGauge(small ? Region(face, names::FuelSliderSmall, {0, 0.15f}, {0.62f, 0.33f}, {Inset})
                  : Region(face, names::FuelSlider, {0, 0.1f}, {1, 0.22f}, {Inset, 0, Inset}));
  Element& button = small ? Region(face, names::FuelButtonSmall, {0.65f, 0.17f}, {1, 0.83f}, {0, 0, Inset})
                          : Region(face, names::FuelButton, {0.65f, 0.34f}, {1, 0.675f}, {0, 0, Inset});
  TileButton(button, small ? "Tanken" : "Tankstellen", theme::AccentDark, theme::OnFill);
}

void BuildScoreFace(Element& face) {
  Label(Region(face, names::ScoreText, {0, 0.22f}, {1, 0.7f}), "0", {140, theme::AccentDark, true, Centre});
  Label(Region(face, names::ScoreCaption, {0, 0.04f}, {1, 0.22f}), "Punkte", {theme::SmallSize, theme::TextSecondary});
}

void BuildMapAppointmentFace(Element& face) {
  Element& map = Region(face, names::MapButton, {0, 0.15f}, {0.57f, 0.85f}, {Inset + IconSize + Inset, 0, Inset / 2});
  TileButton(map, "Karte", theme::AccentDark, theme::OnFill);
  Element& appointment = Region(face, names::AppointmentButton, {0.57f, 0.15f}, {1, 0.85f}, {Inset / 2, 0, Inset});
  TileButton(appointment, "Termine", theme::Surface, theme::TextPrimary);
  build::Outlined(appointment);
}

void BuildEFuelFace(Element& face) {
  Element& button = Region(face, names::EFuelButtonSmall, {0, 0.17f}, {1, 0.83f}, {Inset + IconSize + Inset, 0, Inset});
  TileButton(button, "E-Fuel laden", theme::Success, theme::OnFill);
}

// Four slot boxes in a 2 x 2 grid over the lower part of the tile.
void BuildSlots(Element& root) {
  Element& group = root.CreateChild(names::DataImages);
  group.Stretch();
  for (int i = 0; i < dashboard::SlotCount; ++i) {
    float column = static_cast<float>(i % 2);
    float row = static_cast<float>(1 - i / 2);  // slots 0 and 1 on the upper line
    Element& slot = Region(group, names::DataImagePrefix + std::to_string(i), {0.5f * column, 0.04f + 0.31f * row},
                           {0.5f * (column + 1), 0.04f + 0.31f * (row + 1)},
                           {column == 0 ? Inset : Inset / 4, 6, column == 0 ? Inset / 4 : Inset, 6});
    ui::Image& background = slot.AddImage();
    background.SetColor(SlotBackground);
    background.SetRaycastTarget(false);
    Element& icon = slot.CreateChild(names::DataImagesIcon);
    icon.SetAnchors({0, 0.5f}, {0, 0.5f});
    icon.SetPivot({0, 0.5f});
    icon.SetAnchoredPosition({12, 0});
    icon.SetSizeDelta({56, 56});
    Picture(icon, "Sprites/channel_" + std::to_string(i));
    Label(Region(slot, names::DataText, {0, 0}, {1, 1}, {SlotIconRoom, 2, 8, 2}), "",
          {theme::SmallSize, theme::TextPrimary, true, Left});
  }
}

// A small clock over the icon's lower right corner while the car values are old.
void BuildStaleMark(Element& root) {
  Element& mark = root.CreateChild(names::StaleMark);
  mark.SetAnchors({0, 1}, {0, 1});
  mark.SetPivot({0.5f, 0.5f});
  mark.SetAnchoredPosition({Inset + IconSize - 8, -(Inset + IconSize - 8)});
  mark.SetSizeDelta({StaleMarkSize, StaleMarkSize});
  Picture(mark, "Sprites/clock");
  mark.SetActive(false);
}

void BuildEditOverlay(Element& root) {
  Element& overlay = root.CreateChild(names::BoxEdit);
  overlay.Stretch();
  // Rounded as the tile beneath it, so that no shaded corner stands past the tile's.
  ui::Image& shade = overlay.AddImage();
  shade.SetColor(theme::Shade);
  shade.SetKind(ui::Image::Kind::Sliced);
  Element& remove = overlay.CreateChild(names::DeleteButton);
  remove.SetAnchors({1, 1}, {1, 1});
  remove.SetPivot({1, 1});
  remove.SetAnchoredPosition({-DeleteMargin, -DeleteMargin});
  remove.SetSizeDelta({theme::MinTarget + 6, theme::MinTarget + 6});
  TileButton(remove, "×", theme::Danger, theme::OnFill);
  remove.GetImage()->SetOutline(theme::OnScrim, theme::OutlineWidth);
  remove.SetAccessibleName("Kachel löschen");
  overlay.SetActive(false);
}

// A text or gauge across the tile's inner width, between two heights (shares of the tile
// from its bottom); the icon's row is above the top.
void Across(Element& e, float bottom, float top, float margin = Inset) {
  e.SetAnchors({0, bottom}, {1, top});
  e.SetOffsetMin({margin, 0});
  e.SetOffsetMax({-margin, 0});
}

// The face of the kind, and an element the tile template built below it.
Element& FaceOf(const Element& root, int kind) {
  return *root.Find(std::string(names::Types) + "/" + names::TypePrefix + std::to_string(kind));
}
Element& On(const Element& parent, const std::string& name) { return *parent.Find(name); }

// The compact face of a ready-made tile narrower than the faces are built for: no buttons
// of its own (the whole tile takes the first action, Box), the greeting's name alone, the
// fuel amount and gauge across the tile below the icon. `narrow` switches between the two.
void FitFaces(Element& root, bool narrow) {
  const Element& entertainment = FaceOf(root, dashboard::KindEntertainment);
  const Element& mapAppointment = FaceOf(root, dashboard::KindMapAppointment);
  Element* buttons[] = {&On(entertainment, names::EntertainButtonBigPrefix + std::string("0")),
                        &On(entertainment, names::EntertainButtonBigPrefix + std::string("1")),
                        &On(entertainment, names::EntertainButtonPrefix + std::string("0")),
                        &On(entertainment, names::EntertainButtonPrefix + std::string("1")),
                        &On(entertainment, names::EntertainButtonPrefix + std::string("2")),
                        &On(FaceOf(root, dashboard::KindFuelLarge), names::FuelButton),
                        &On(mapAppointment, names::MapButton),
                        &On(mapAppointment, names::AppointmentButton),
                        &On(FaceOf(root, dashboard::KindFuelSmall), names::FuelButtonSmall),
                        &On(FaceOf(root, dashboard::KindEFuel), names::EFuelButtonSmall)};
  for (Element* button : buttons) button->SetActive(!narrow);
  Element& status = On(FaceOf(root, dashboard::KindStatic), names::StatusText);
  status.GetText()->SetText(narrow ? GreetingName : Greeting);
  if (!narrow) return;
  // Below the icon's row: from the bottom up to the share of the tile the row leaves.
  const float below = 1 - (Inset + IconSize + 8) / dashboard::BoxData::YSize()[0];
  for (const bool large : {true, false}) {
    const Element& face = FaceOf(root, large ? dashboard::KindFuelLarge : dashboard::KindFuelSmall);
    // The amount in the size of a caption, so that all of "750/750 km" holds on one line.
    Element& amount = On(face, large ? names::FuelAmountText : names::FuelAmountTextSmall);
    Across(amount, 0.16f, below, Inset / 2);
    amount.GetText()->SetFontSize(theme::SmallSize);
    Across(On(face, large ? names::FuelSlider : names::FuelSliderSmall), 0.06f, 0.13f);
  }
  Across(status, 0.08f, below);
}

// What a narrow tile changes of its face: the map hint never wider than the tile's inner
// width, the slots' values without their icons, so that they have the slot to themselves,
// and the compact faces of the ready-made kinds.
void FitToWidth(Element& root, float width) {
  FitFaces(root, width < SlotIconMinTileWidth);
  Element& hint = On(FaceOf(root, dashboard::KindNavigation), names::Hint);
  hint.SetSizeDelta({std::min(HintWidth, width - 2 * Inset), hint.SizeDelta().y});
  const bool icons = width >= SlotIconMinTileWidth;
  for (int i = 0; i < dashboard::SlotCount; ++i) {
    Element& slot = On(root, std::string(names::DataImages) + "/" + names::DataImagePrefix + std::to_string(i));
    // Narrow, the slots reach closer to the tile's sides.
    const float outer = icons ? Inset : Inset / 2;
    if (i % 2 == 0) {
      slot.SetOffsetMin({outer, slot.OffsetMin().y});
    } else {
      slot.SetOffsetMax({-outer, slot.OffsetMax().y});
    }
    On(slot, names::DataImagesIcon).SetActive(icons);
    Element& text = On(slot, names::DataText);
    text.SetOffsetMin({icons ? SlotIconRoom : 4, text.OffsetMin().y});
    text.SetOffsetMax({icons ? -8.0f : -4.0f, text.OffsetMax().y});
  }
}

void BuildTile(Element& root) {
  // Named by its title (or its face's first text); its tile-wide button takes that name.
  root.SetAccessibleRole(ui::Role::Tile);
  root.SetAnchors({0, 1}, {0, 1});
  root.SetPivot({0, 1});
  ui::Runtime& runtime = root.GetRuntime();

  Element& background = root.CreateChild(names::BackgroundImage);
  background.Stretch();
  ui::Image& backgroundImage = background.AddImage();
  backgroundImage.SetColor(theme::Surface);
  // Sliced without a picture: a rounded tile in the background colour.
  backgroundImage.SetKind(ui::Image::Kind::Sliced);
  backgroundImage.SetRaycastTarget(false);

  Element& main = root.CreateChild(names::GenerellButton);
  main.Stretch();
  main.AddButton();
  main.SetActive(false);

  Element& icon = root.CreateChild(names::SpriteIcon);
  icon.SetAnchors({0, 1}, {0, 1});
  icon.SetPivot({0, 1});
  icon.SetAnchoredPosition({Inset, -Inset});
  icon.SetSizeDelta({IconSize, IconSize});
  Picture(icon, "Sprites/icon_1");

  // It ends left of the edit mode's delete control, which stands in the same corner.
  Element& title =
      Region(root, names::BoxNameTxt, {0, 1}, {1, 1}, {Inset + IconSize + Inset, 0, DeleteCorner + 8, Inset});
  title.SetOffsetMin({title.OffsetMin().x, -(Inset + IconSize)});
  Label(title, "", {theme::HeadingSize, theme::TextPrimary, true, Left});

  Element& types = root.CreateChild(names::Types);
  types.Stretch();
  BuildNavigationFace(Face(types, dashboard::KindNavigation));
  BuildEntertainmentFace(Face(types, dashboard::KindEntertainment));
  BuildStaticFace(Face(types, dashboard::KindStatic));
  BuildFuelFace(Face(types, dashboard::KindFuelLarge), false);
  BuildScoreFace(Face(types, dashboard::KindScore));
  BuildMapAppointmentFace(Face(types, dashboard::KindMapAppointment));
  BuildFuelFace(Face(types, dashboard::KindFuelSmall), true);
  BuildEFuelFace(Face(types, dashboard::KindEFuel));

  BuildSlots(root);

  Element& arrow = root.CreateChild(names::NextArrow);
  arrow.SetAnchors({1, 1}, {1, 1});
  arrow.SetPivot({1, 1});
  arrow.SetAnchoredPosition({-Inset, -Inset});
  arrow.SetSizeDelta({ArrowSize, ArrowSize});
  Picture(arrow, "Sprites/arrow");
  arrow.SetActive(false);

  BuildStaleMark(root);
  BuildEditOverlay(root);

  dashboard::Box::Looks looks;
  looks.valueColor = theme::TextPrimary;
  looks.staleValueColor = theme::TextSecondary;
  looks.faceColor = theme::TileGrey;
  looks.mapTint = theme::MapTint;
  // The navigation background fills its tile: a natural size of zero under stretching
  // anchors is the tile's own size.
  ui::Sprite navigation = runtime.LoadSprite("Sprites/nav_background");
  navigation.naturalSize = {0, 0};
  looks.typeSprites.push_back(navigation);
  for (int k = 0; k < dashboard::ChannelCount; ++k) {
    looks.dataImagesSprites.push_back(runtime.LoadSprite("Sprites/channel_" + std::to_string(k)));
  }
  // The arrow stands in the title row's right corner: a tile narrower than icon, arrow and
  // their margins, or too low to keep its upper slot row below the arrow, shows none.
  looks.arrowMinSize = {Inset + IconSize + Inset + ArrowSize + Inset, dashboard::BoxData::YSize()[1]};
  looks.layOut = [&root](ui::Vec2 size) { FitToWidth(root, size.x); };
  looks.compactBelowWidth = SlotIconMinTileWidth;

  ui::LongPress& hold = root.AddLongPress();
  hold.SetSeconds(EditHoldSeconds);
  ui::AttachController<dashboard::Box>(root, root, "Box", std::move(looks), hold);
  ui::AttachController<TileMainButtonArea>(root, root, "TileMainButtonArea");
}

}  // namespace

ui::Template TileTemplate() { return BuildTile; }

}  // namespace vornik::screens
