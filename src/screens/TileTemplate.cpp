#include "screens/TileTemplate.h"

#include <string>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "screens/Theme.h"

namespace vornik::screens {

namespace {

using ui::Element;
using ui::Vec2;

// Inner margin of a tile's parts; small enough for a 207.5 x 200 tile.
constexpr float Inset = 32;
constexpr float IconSize = 88;
constexpr float FuelRange = 750;
constexpr ui::Color SlotBackground = ui::Color::Rgba8(255, 255, 255, 150);

// Places an element by anchors (fractions of the parent) plus pixel insets from them.
Element& Region(Element& parent, std::string name, Vec2 anchorMin, Vec2 anchorMax, float left = 0,
                float bottom = 0, float right = 0, float top = 0) {
  Element& e = parent.CreateChild(std::move(name));
  e.SetAnchors(anchorMin, anchorMax);
  e.SetOffsetMin({left, bottom});
  e.SetOffsetMax({-right, -top});
  return e;
}

ui::Image& Picture(Element& e, const std::string& path) {
  ui::Image& image = e.AddImage();
  image.SetSprite(e.GetRuntime().LoadSprite(path));
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  return image;
}

ui::Text& Label(Element& e, std::string text, float size, ui::Color color, bool bold = false,
                ui::Text::HAlign h = ui::Text::HAlign::Left) {
  ui::Text& t = e.AddText();
  t.SetText(std::move(text));
  t.SetFontSize(size);
  t.SetColor(color);
  t.SetBold(bold);
  t.SetAlignment(h, ui::Text::VAlign::Middle);
  return t;
}

// A filled, labelled button.
ui::Button& LabelledButton(Element& e, std::string text, ui::Color fill, ui::Color textColor) {
  ui::Image& image = e.AddImage();
  image.SetColor(fill);
  ui::Button& button = e.AddButton();
  Element& label = e.CreateChild("label");
  label.Stretch(12, 0, 12, 0);
  Label(label, std::move(text), theme::SmallSize, textColor, true, ui::Text::HAlign::Center);
  return button;
}

ui::Slider& FuelGauge(Element& e) {
  ui::Image& track = e.AddImage();
  track.SetColor(theme::Disabled);
  track.SetRaycastTarget(false);
  ui::Slider& slider = e.AddSlider();
  slider.SetRange(0, FuelRange);
  return slider;
}

Element& Face(Element& types, int kind) {
  Element& face = types.CreateChild("type_" + std::to_string(kind));
  face.Stretch();
  face.SetActive(false);
  return face;
}

void BuildNavigationFace(Element& face) {
  Element& hint = Region(face, "hint", {0.5f, 0}, {1, 0.3f}, 0, Inset / 2, Inset, 0);
  Label(hint, "Karte öffnen", theme::SmallSize, theme::TextSecondary, false, ui::Text::HAlign::Right);
}

void BuildEntertainmentFace(Element& face, dashboard::Box& box) {
  const char* big[] = {"Musik", "Podcasts"};
  for (int i = 0; i < 2; ++i) {
    Element& e = Region(face, "entertainButtonBig_" + std::to_string(i), {0.5f * i, 0.36f}, {0.5f * (i + 1), 0.68f},
                        i == 0 ? Inset : Inset / 2, 8, i == 0 ? Inset / 2 : Inset, 8);
    box.entertainButtonsBig.push_back(&LabelledButton(e, big[i], theme::Surface, theme::TextPrimary));
  }
  const char* small[] = {"Bluetooth", "Handy", "Sync"};
  for (int i = 0; i < 3; ++i) {
    Element& e = Region(face, "entertainButton_" + std::to_string(i), {i / 3.0f, 0.05f}, {(i + 1) / 3.0f, 0.3f},
                        i == 0 ? Inset : Inset / 2, 8, i == 2 ? Inset : Inset / 2, 8);
    box.entertainButtons.push_back(&LabelledButton(e, small[i], theme::Accent, theme::Surface));
  }
}

void BuildStaticFace(Element& face) {
  Element& text = Region(face, "statusText", {0, 0}, {1, 1}, Inset + IconSize + Inset, Inset, Inset, Inset);
  Label(text, "<b>Vornik</b><br>Dein Auto ist verbunden", theme::BodySize, theme::TextPrimary);
}

void BuildFuelFace(Element& face, ui::Slider*& slider, ui::Text*& amount, ui::Button*& button, bool small) {
  // The large face stacks amount and gauge below the title; the small one sits beside the icon.
  float textLeft = small ? Inset + IconSize + Inset : Inset;
  Element& amountElement = small ? Region(face, "fuelAmountText", {0, 0.45f}, {0.62f, 1}, textLeft, 0, 0, Inset / 2)
                                 : Region(face, "fuelAmountText", {0, 0.36f}, {0.62f, 0.68f}, textLeft);
  amount = &Label(amountElement, "0/750 km", small ? theme::HeadingSize : theme::ValueSize, theme::TextPrimary, true);
  Element& gauge = small ? Region(face, "fuelSlider", {0, 0.15f}, {0.62f, 0.33f}, Inset)
                         : Region(face, "fuelSlider", {0, 0.1f}, {1, 0.22f}, Inset, 0, Inset);
  slider = &FuelGauge(gauge);
  Element& buttonElement = small ? Region(face, "fuelButton", {0.65f, 0.2f}, {1, 0.8f}, 0, 0, Inset)
                                 : Region(face, "fuelButton", {0.65f, 0.36f}, {1, 0.66f}, 0, 0, Inset);
  button = &LabelledButton(buttonElement, small ? "Tanken" : "Tankstellen", theme::Accent, theme::Surface);
  if (small) {
    amountElement.SetName("fuelAmountText_Small");
    gauge.SetName("fuelSlider_Small");
    buttonElement.SetName("fuelButton_small");
  }
}

void BuildScoreFace(Element& face, dashboard::Box& box) {
  Element& score = Region(face, "scoreText", {0, 0.22f}, {1, 0.7f});
  box.scoreText = &Label(score, "0", 140, theme::Accent, true, ui::Text::HAlign::Center);
  Element& caption = Region(face, "scoreCaption", {0, 0.04f}, {1, 0.22f});
  Label(caption, "Punkte", theme::SmallSize, theme::TextSecondary, false, ui::Text::HAlign::Center);
}

void BuildMapAppointmentFace(Element& face, dashboard::Box& box) {
  Element& map = Region(face, "mapButton", {0, 0.15f}, {0.57f, 0.85f}, Inset + IconSize + Inset, 0, Inset / 2);
  box.mapButton = &LabelledButton(map, "Karte", theme::Accent, theme::Surface);
  Element& appointment = Region(face, "appointmentButton", {0.57f, 0.15f}, {1, 0.85f}, Inset / 2, 0, Inset);
  box.appointmentButton = &LabelledButton(appointment, "Termine", theme::Surface, theme::TextPrimary);
}

void BuildEFuelFace(Element& face, dashboard::Box& box) {
  Element& button = Region(face, "efuelButton_small", {0, 0.2f}, {1, 0.8f}, Inset + IconSize + Inset, 0, Inset);
  box.efuelButton_small = &LabelledButton(button, "E-Fuel laden", theme::Success, theme::Surface);
}

// Four slot boxes in a 2 x 2 grid over the lower part of the tile.
void BuildSlots(Element& root, dashboard::Box& box) {
  Element& group = root.CreateChild("dataImages");
  group.Stretch();
  for (int i = 0; i < dashboard::SlotCount; ++i) {
    float column = static_cast<float>(i % 2);
    float row = static_cast<float>(1 - i / 2);  // slots 0 and 1 on the upper line
    Element& slot = Region(group, "dataImage_" + std::to_string(i), {0.5f * column, 0.04f + 0.31f * row},
                           {0.5f * (column + 1), 0.04f + 0.31f * (row + 1)}, column == 0 ? Inset : Inset / 4, 6,
                           column == 0 ? Inset / 4 : Inset, 6);
    ui::Image& background = slot.AddImage();
    background.SetColor(SlotBackground);
    background.SetRaycastTarget(false);
    Element& icon = slot.CreateChild("dataImagesIcon");
    icon.SetAnchors({0, 0.5f}, {0, 0.5f});
    icon.SetPivot({0, 0.5f});
    icon.SetAnchoredPosition({12, 0});
    icon.SetSizeDelta({56, 56});
    box.dataImagesIcons.push_back(&Picture(icon, "Sprites/channel_" + std::to_string(i)));
    Element& text = Region(slot, "dataText", {0, 0}, {1, 1}, 80, 2, 8, 2);
    box.dataTexts.push_back(&Label(text, "", theme::SmallSize, theme::TextPrimary, true));
    box.dataImages.push_back(&slot);
  }
  for (int k = 0; k < dashboard::ChannelCount; ++k) {
    box.dataImagesSprites.push_back(root.GetRuntime().LoadSprite("Sprites/channel_" + std::to_string(k)));
  }
}

void BuildEditOverlay(Element& root, dashboard::Box& box) {
  Element& overlay = root.CreateChild("boxEdit");
  overlay.Stretch();
  overlay.AddImage().SetColor(theme::Shade);
  Element& remove = overlay.CreateChild("deleteButton");
  remove.SetAnchors({1, 1}, {1, 1});
  remove.SetPivot({1, 1});
  remove.SetAnchoredPosition({-16, -16});
  remove.SetSizeDelta({96, 96});
  LabelledButton(remove, "×", theme::Danger, theme::Surface).AddAction([&box] { box.RemoveBox(); });
  overlay.SetActive(false);
  box.boxEdit = &overlay;
}

void BuildTile(Element& root) {
  root.SetAnchors({0, 1}, {0, 1});
  root.SetPivot({0, 1});
  auto& box = root.AddComponent<dashboard::Box>();
  ui::Runtime& runtime = root.GetRuntime();

  Element& background = root.CreateChild("backgroundImage");
  background.Stretch();
  box.backgroundImage = &background.AddImage();
  box.backgroundImage->SetColor(theme::Surface);
  // Sliced without a picture: a rounded tile in the background colour.
  box.backgroundImage->SetKind(ui::Image::Kind::Sliced);
  box.backgroundImage->SetRaycastTarget(false);
  // The navigation background fills its tile: a natural size of zero under stretching
  // anchors is the tile's own size.
  ui::Sprite navigation = runtime.LoadSprite("Sprites/nav_background");
  navigation.naturalSize = {0, 0};
  box.typeSprites.push_back(navigation);

  Element& main = root.CreateChild("generellButton");
  main.Stretch();
  box.generellButton = &main.AddButton();
  main.SetActive(false);

  Element& icon = root.CreateChild("SpriteIcon");
  icon.SetAnchors({0, 1}, {0, 1});
  icon.SetPivot({0, 1});
  icon.SetAnchoredPosition({Inset, -Inset});
  icon.SetSizeDelta({IconSize, IconSize});
  box.SpriteIcon = &Picture(icon, "Sprites/icon_1");

  Element& title = Region(root, "boxName_Txt", {0, 1}, {1, 1}, Inset + IconSize + Inset, 0, 120, Inset);
  title.SetOffsetMin({title.OffsetMin().x, -(Inset + IconSize)});
  box.boxName_Txt = &Label(title, "", theme::HeadingSize, theme::TextPrimary, true);

  Element& types = root.CreateChild("types");
  types.Stretch();
  for (int kind = 0; kind < dashboard::KindCount; ++kind) box.types.push_back(&Face(types, kind));
  BuildNavigationFace(*box.types[0]);
  BuildEntertainmentFace(*box.types[1], box);
  BuildStaticFace(*box.types[2]);
  BuildFuelFace(*box.types[3], box.fuelSlider, box.fuelAmountText, box.fuelButton, false);
  BuildScoreFace(*box.types[4], box);
  BuildMapAppointmentFace(*box.types[5], box);
  BuildFuelFace(*box.types[6], box.fuelSlider_Small, box.fuelAmountText_Small, box.fuelButton_small, true);
  BuildEFuelFace(*box.types[7], box);

  BuildSlots(root, box);

  Element& arrow = root.CreateChild("nextArrow");
  arrow.SetAnchors({1, 1}, {1, 1});
  arrow.SetPivot({1, 1});
  arrow.SetAnchoredPosition({-Inset, -Inset});
  arrow.SetSizeDelta({72, 72});
  Picture(arrow, "Sprites/arrow");
  arrow.SetActive(false);
  box.nextArrow = &arrow;

  BuildEditOverlay(root, box);
}

}  // namespace

ui::Template TileTemplate() { return BuildTile; }

}  // namespace vornik::screens
