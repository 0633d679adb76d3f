#include "dashboard/Box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dashboard/BoxData.h"
#include "dashboard/BoxManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace vornik::dashboard {

namespace {

constexpr float FuelSliderSeconds = 5;

// Car values hold whole numbers and print without decimals.
std::string Whole(float value) { return std::to_string(static_cast<long long>(value)); }

template <class T>
T* At(const std::vector<T*>& list, std::size_t index) {
  return index < list.size() ? list[index] : nullptr;
}

void SetText(ui::Text* text, std::string value) {
  if (text != nullptr) text->SetText(std::move(value));
}

// The shown texts below `element` that belong to no control of their own, depth first.
void CollectShownTexts(const ui::Element& element, const ui::Element* skip, std::vector<std::string>& out) {
  if (!element.ActiveSelf() || &element == skip) return;
  if (element.GetButton() != nullptr || element.GetToggle() != nullptr || element.GetTextInput() != nullptr) return;
  if (const ui::Text* text = element.GetText()) {
    if (std::string words = ui::PlainText(text->GetText()); !words.empty()) out.push_back(std::move(words));
  }
  for (std::size_t i = 0; i < element.ChildCount(); ++i) CollectShownTexts(element.Child(i), skip, out);
}

// A tile's title as a reader says it; a tile without one is named by its kind.
std::string TileTitle(const std::string& boxName, int kind) {
  std::string title = ui::PlainText(boxName);
  return title.empty() ? std::string(TileKindName(kind)) : title;
}

void SetIcon(ui::Image* image, const std::vector<ui::Sprite>& sprites, std::size_t index) {
  if (image != nullptr && index < sprites.size()) image->SetSprite(sprites[index]);
}

// The text of a slot showing `channel` (0..7) from the car values.
std::string ChannelText(int32_t channel, const vehicle::CarValues& car) {
  switch (channel) {
    case ChannelFuel:
      return Whole(car.FuelAmount_01) + " l";
    case ChannelSpeed:
      return Whole(car.CurrentSpeed_02) + "<br> km/h";
    case ChannelFixed120:
      return "120";
    case ChannelPosition:
      return Whole(car.GPSLocation_03_1) + "lat.<br>" + Whole(car.GPSLocation_03_2) + "long.";
    case ChannelTemperature:
      return Whole(car.Temperature_04) + "<br> °C";
    case ChannelDistance:
      return Whole(car.KMOverall_05) + "<br> km";
    case ChannelAverageSpeed:
    case ChannelAverageSpeedAlt:
      return Whole(car.AverageSpeed_06) + "<br> km/h";
    default:
      return {};
  }
}

}  // namespace

Box::Parts Box::FindParts(const ui::Element& tile) {
  Parts found;
  found.nextArrow = ui::FindPart<ui::Element>(tile, "nextArrow");
  found.boxEdit = ui::FindPart<ui::Element>(tile, "boxEdit");
  found.SpriteIcon = ui::FindPart<ui::Image>(tile, "SpriteIcon");
  found.boxName_Txt = ui::FindPart<ui::Text>(tile, "boxName_Txt");
  found.backgroundImage = ui::FindPart<ui::Image>(tile, "backgroundImage");
  for (int kind = 0; kind < KindCount; ++kind) {
    found.types.push_back(ui::FindPart<ui::Element>(tile, "type_" + std::to_string(kind)));
  }
  for (int i = 0; i < SlotCount; ++i) {
    ui::Element* slot = ui::FindPart<ui::Element>(tile, "dataImage_" + std::to_string(i));
    found.dataImages.push_back(slot);
    found.dataImagesIcons.push_back(slot != nullptr ? ui::FindPart<ui::Image>(*slot, "dataImagesIcon") : nullptr);
    found.dataTexts.push_back(slot != nullptr ? ui::FindPart<ui::Text>(*slot, "dataText") : nullptr);
  }
  found.generellButton = ui::FindPart<ui::Button>(tile, "generellButton");
  // The faces hold parts of the same role; each is looked up on its own face.
  const ui::Element* largeFuel = found.types[KindFuelLarge];
  const ui::Element* smallFuel = found.types[KindFuelSmall];
  if (largeFuel != nullptr) {
    found.fuelSlider = ui::FindPart<ui::Slider>(*largeFuel, "fuelSlider");
    found.fuelAmountText = ui::FindPart<ui::Text>(*largeFuel, "fuelAmountText");
    found.fuelButton = ui::FindPart<ui::Button>(*largeFuel, "fuelButton");
  }
  if (smallFuel != nullptr) {
    found.fuelSlider_Small = ui::FindPart<ui::Slider>(*smallFuel, "fuelSlider_Small");
    found.fuelAmountText_Small = ui::FindPart<ui::Text>(*smallFuel, "fuelAmountText_Small");
    found.fuelButton_small = ui::FindPart<ui::Button>(*smallFuel, "fuelButton_small");
  }
  found.scoreText = ui::FindPart<ui::Text>(tile, "scoreText");
  found.mapButton = ui::FindPart<ui::Button>(tile, "mapButton");
  found.appointmentButton = ui::FindPart<ui::Button>(tile, "appointmentButton");
  found.efuelButton_small = ui::FindPart<ui::Button>(tile, "efuelButton_small");
  // The entertainment face has as many buttons of each size as the template gives it.
  for (int i = 0; const ui::Element* e = tile.FindDescendant("entertainButton_" + std::to_string(i)); ++i) {
    found.entertainButtons.push_back(e->GetButton());
  }
  for (int i = 0; const ui::Element* e = tile.FindDescendant("entertainButtonBig_" + std::to_string(i)); ++i) {
    found.entertainButtonsBig.push_back(e->GetButton());
  }
  found.staleMark = ui::FindPart<ui::Element>(tile, "staleMark");
  return found;
}

Box::Box(Parts withParts)
    : parts(std::move(withParts)), boxData(std::make_shared<std::vector<int32_t>>(SlotCount, ChannelNone)) {}

Box::Box() : Box(Parts{}) {}

void Box::Awake() { boxTransform = &GetElement(); }

void Box::Start() { EditableBoxes(); }

void Box::InitBox(ui::Vec2 size) {
  if (parts.generellButton != nullptr) parts.generellButton->GetElement().SetActive(false);
  if (parts.boxName_Txt != nullptr) parts.boxName_Txt->GetElement().SetActive(size.x > 400);
  width = size.x;
  height = size.y;
  if (parts.layOut) parts.layOut(size);
  if (parts.SpriteIcon != nullptr) parts.SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/" + spritePath));
  SetText(parts.boxName_Txt, boxName);
  std::sort(boxData->begin(), boxData->end());
  std::reverse(boxData->begin(), boxData->end());
  for (ui::Element* face : parts.types) {
    if (face != nullptr) face->SetActive(false);
  }
  if (parts.backgroundImage != nullptr) {
    parts.backgroundImage->ClearSprite();
    const auto& colors = BoxData::AColors();
    if (colorInt >= 0 && static_cast<std::size_t>(colorInt) < colors.size()) {
      parts.backgroundImage->SetColor(colors[colorInt]);
    }
  }
  if (HasOwnColour()) KeepLightLook();
  RefreshBoxData();
}

bool Box::HasOwnColour() const {
  return typeInt == KindData && colorInt >= 0 && static_cast<std::size_t>(colorInt) < BoxData::AColors().size();
}

// A tile in a colour of the table keeps that colour in every theme, so what stands on it
// keeps the look it has in the light theme: the colours without their roles, the
// pictures in their own colours.
void Box::KeepLightLook() {
  if (parts.boxName_Txt != nullptr) parts.boxName_Txt->SetColor(parts.boxName_Txt->GetColor().InRole(0));
  for (ui::Element* slot : parts.dataImages) {
    if (slot != nullptr && slot->GetImage() != nullptr) slot->GetImage()->SetColor(slot->GetImage()->GetColor().InRole(0));
  }
  for (ui::Image* icon : parts.dataImagesIcons) {
    if (icon != nullptr) icon->SetThemedPicture(false);
  }
  if (parts.SpriteIcon != nullptr) parts.SpriteIcon->SetThemedPicture(false);
  if (parts.nextArrow != nullptr && parts.nextArrow->GetImage() != nullptr) parts.nextArrow->GetImage()->SetThemedPicture(false);
}

TileValues Box::OwnerValues() const { return boxManager != nullptr ? boxManager->ValuesForTiles() : TileValues{}; }

void Box::RefreshBoxData() { Draw(OwnerValues()); }

void Box::Draw(const TileValues& values) {
  if (parts.nextArrow != nullptr) parts.nextArrow->SetActive(false);
  if (typeInt != KindData) DrawKind(values);
  for (std::size_t slot = 0; slot < boxData->size() && slot < static_cast<std::size_t>(SlotCount); ++slot) {
    DrawSlot(slot, (*boxData)[slot], values.car);
  }
  ShowValuesAge(values);
}

std::string Box::AccessibleTileName() const {
  std::string name = TileTitle(boxName, typeInt);
  std::vector<std::string> values;
  const ui::Element* title = parts.boxName_Txt != nullptr ? &parts.boxName_Txt->GetElement() : nullptr;
  const ui::Element& tile = GetElement();
  for (std::size_t i = 0; i < tile.ChildCount(); ++i) {
    const ui::Element& child = tile.Child(i);
    if (&child != parts.boxEdit) CollectShownTexts(child, title, values);
  }
  for (const std::string& value : values) name += ", " + value;
  if (staleShown) name += ", " + staleText;
  return name;
}

bool Box::ShowsCarValues() const {
  if (typeInt == KindFuelLarge || typeInt == KindFuelSmall) return true;
  return std::any_of(boxData->begin(), boxData->end(), [](int32_t channel) {
    return channel >= ChannelFuel && channel < ChannelCount && channel != ChannelFixed120;
  });
}

void Box::ShowValuesAge() { ShowValuesAge(OwnerValues()); }

void Box::ShowValuesAge(const TileValues& values) {
  staleShown = values.stale && ShowsCarValues();
  staleText = staleShown ? StaleValuesText(values.age) : std::string();
  if (parts.staleMark != nullptr) parts.staleMark->SetActive(staleShown);
  ui::Color color = staleShown ? parts.staleValueColor : parts.valueColor;
  if (HasOwnColour()) color = color.InRole(0);
  for (std::size_t slot = 0; slot < boxData->size() && slot < parts.dataTexts.size(); ++slot) {
    const int32_t channel = (*boxData)[slot];
    if (parts.dataTexts[slot] != nullptr && channel != ChannelFixed120) parts.dataTexts[slot]->SetColor(color);
  }
  for (ui::Text* text : {parts.fuelAmountText, parts.fuelAmountText_Small}) {
    if (text != nullptr) text->SetColor(color);
  }
  UpdateAccessibleName();
}

void Box::UpdateAccessibleName() {
  if (boxManager != nullptr && boxManager->AccessibleNamesHeld()) return;  // made when the page is loaded
  GetElement().SetAccessibleName(AccessibleTileName());
  if (parts.boxEdit != nullptr) {
    if (ui::Element* remove = parts.boxEdit->FindDescendant("deleteButton")) {
      remove->SetAccessibleName("Kachel löschen: " + TileTitle(boxName, typeInt));
    }
  }
}

void Box::DrawKind(const TileValues& values) {
  const bool compact = width < parts.compactBelowWidth;
  // Kinds 0..7 paint their background in the face colour; the entertainment tile fully
  // transparent.
  if (parts.backgroundImage != nullptr) parts.backgroundImage->SetColor(parts.faceColor.WithAlpha(1));
  if (typeInt >= 0 && static_cast<std::size_t>(typeInt) < parts.types.size() && parts.types[typeInt] != nullptr) {
    parts.types[typeInt]->SetActive(true);
  }
  switch (typeInt) {
    case KindNavigation:
      ShowArrow();
      if (parts.backgroundImage != nullptr && !parts.typeSprites.empty()) {
        parts.backgroundImage->SetSprite(parts.typeSprites[0]);
        parts.backgroundImage->SetNativeSize();
        if (parts.mapTint) parts.backgroundImage->SetColor(*parts.mapTint);
      }
      WireMain(TileAction::MapsView);
      break;
    case KindEntertainment:
      if (parts.backgroundImage != nullptr) parts.backgroundImage->SetColor(parts.faceColor.WithAlpha(0));
      if (parts.SpriteIcon != nullptr) parts.SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/icon_0"));
      for (ui::Button* button : parts.entertainButtons) Wire(button, TileAction::Sync);
      for (ui::Button* button : parts.entertainButtonsBig) Wire(button, TileAction::EntertainmentView);
      if (compact) WireMain(TileAction::EntertainmentView);
      break;
    case KindFuelLarge:
      DrawFuel(parts.fuelButton, parts.fuelAmountText, parts.fuelSlider, values.car.FuelAmount_01);
      break;
    case KindScore:
      SetText(parts.scoreText, std::to_string(values.totalScore));
      ShowArrow();
      WireMain(TileAction::ScoreView);
      break;
    case KindMapAppointment:
      Wire(parts.mapButton, TileAction::MapView);
      Wire(parts.appointmentButton, TileAction::AppointmentView);
      if (compact) WireMain(TileAction::MapView);
      break;
    case KindFuelSmall:
      DrawFuel(parts.fuelButton_small, parts.fuelAmountText_Small, parts.fuelSlider_Small, values.car.FuelAmount_01);
      break;
    case KindEFuel:
      Wire(parts.efuelButton_small, TileAction::EFuelView);
      if (compact) WireMain(TileAction::EFuelView);
      break;
    default:  // the static tile and anything else: its face only
      break;
  }
}

void Box::DrawFuel(ui::Button* button, ui::Text* text, ui::Slider* slider, float fuel) {
  Wire(button, TileAction::FuelView);
  // Compact, the tile itself is the way to the stations, its button being hidden.
  WireMain(width < parts.compactBelowWidth ? TileAction::FuelView : TileAction::CarView);
  ShowFuel(text, slider, fuel);
}

void Box::ShowFuel(ui::Text* text, ui::Slider* slider, float fuel) {
  SetText(text, Whole(fuel) + "/750 km");
  if (slider != nullptr) {
    GetRuntime().Tweens().Kill(slider);
    ui::ValueTo(*slider, fuel, FuelSliderSeconds);
  }
}

void Box::DrawSlot(std::size_t slot, int32_t channel, const vehicle::CarValues& car) {
  ui::Element* slotBox = At(parts.dataImages, slot);
  if (slotBox != nullptr) slotBox->SetActive(true);
  if (channel == ChannelNone) {
    if (slotBox != nullptr) slotBox->SetActive(false);
    return;
  }
  if (channel < ChannelFuel || channel >= ChannelCount) {
    Log::Write("No box data selected");
    return;
  }
  SetText(At(parts.dataTexts, slot), ChannelText(channel, car));
  if (channel == ChannelFuel || channel == ChannelTemperature) {
    ShowArrow();
    WireMain(TileAction::CarView);
  }
  SetIcon(At(parts.dataImagesIcons, slot), parts.dataImagesSprites, static_cast<std::size_t>(channel));
}

// Only what shows car values: the slots' texts and the fuel faces' text and gauge. The
// faces, icons, arrow and buttons stay as the last drawing left them.
void Box::RefreshCarValues() {
  const TileValues values = OwnerValues();
  ShowCarValues(values.car);
  ShowValuesAge(values);
}

void Box::ShowCarValues(const vehicle::CarValues& car) {
  for (std::size_t slot = 0; slot < boxData->size() && slot < static_cast<std::size_t>(SlotCount); ++slot) {
    const int32_t channel = (*boxData)[slot];
    if (channel >= ChannelFuel && channel < ChannelCount) SetText(At(parts.dataTexts, slot), ChannelText(channel, car));
  }
  if (typeInt == KindFuelLarge) ShowFuel(parts.fuelAmountText, parts.fuelSlider, car.FuelAmount_01);
  if (typeInt == KindFuelSmall) ShowFuel(parts.fuelAmountText_Small, parts.fuelSlider_Small, car.FuelAmount_01);
}

void Box::Wire(ui::Button* button, TileAction action) {
  if (button == nullptr) return;
  button->RemoveAllActions();
  // The owner is read when the control is pressed, through a plain pointer to this tile.
  Box* tile = this;
  button->AddAction([tile, action] {
    if (BoxManager* owner = tile->boxManager) owner->RunTileAction(action);
  });
}

void Box::WireMain(TileAction action) {
  if (parts.generellButton == nullptr) return;
  parts.generellButton->GetElement().SetActive(true);
  Wire(parts.generellButton, action);
}

void Box::ShowArrow() {
  if (width < parts.arrowMinSize.x || height < parts.arrowMinSize.y) return;
  if (parts.nextArrow != nullptr) parts.nextArrow->SetActive(true);
}

void Box::RemoveBox() {
  BoxManager* owner = boxManager;
  if (owner != nullptr) owner->RemoveBox(this);
  GetRuntime().Destroy(GetElement());
  if (owner != nullptr) {
    owner->SortBoxes();
    owner->SaveBoxManagerLayout();
  }
}

void Box::EditableBoxes() {
  if (parts.boxEdit != nullptr) parts.boxEdit->SetActive(edit);
}

}  // namespace vornik::dashboard
