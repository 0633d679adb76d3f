#include "dashboard/Box.h"

#include <algorithm>

#include "dashboard/BoxData.h"
#include "dashboard/BoxManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "score/Test.h"

namespace vornik::dashboard {

namespace {

// Tiles paint kinds 0..7 light grey; the entertainment tile is fully transparent.
constexpr ui::Color KindBackground = ui::Color::Rgba8(240, 240, 240, 255);
constexpr ui::Color EntertainmentBackground = ui::Color::Rgba8(240, 240, 240, 0);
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

void SetIcon(ui::Image* image, const std::vector<ui::Sprite>& sprites, std::size_t index) {
  if (image != nullptr && index < sprites.size()) image->SetSprite(sprites[index]);
}

}  // namespace

Box::Box() : boxData(std::make_shared<std::vector<int32_t>>(SlotCount, ChannelNone)) {}

void Box::Awake() { boxTransform = &GetElement(); }

void Box::Start() { EditableBoxes(); }

void Box::InitBox(ui::Vec2 size) {
  if (generellButton != nullptr) generellButton->GetElement().SetActive(false);
  if (boxName_Txt != nullptr) boxName_Txt->GetElement().SetActive(size.x > 400);
  width = size.x;
  height = size.y;
  if (SpriteIcon != nullptr) SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/" + spritePath));
  SetText(boxName_Txt, boxName);
  std::sort(boxData->begin(), boxData->end());
  std::reverse(boxData->begin(), boxData->end());
  for (ui::Element* face : types) {
    if (face != nullptr) face->SetActive(false);
  }
  if (backgroundImage != nullptr) {
    backgroundImage->ClearSprite();
    const auto& colors = BoxData::AColors();
    if (colorInt >= 0 && static_cast<std::size_t>(colorInt) < colors.size()) {
      backgroundImage->SetColor(colors[colorInt]);
    }
  }
  RefreshBoxData();
}

void Box::RefreshBoxData() {
  if (nextArrow != nullptr) nextArrow->SetActive(false);
  if (typeInt != KindData) DrawKind();
  for (std::size_t slot = 0; slot < boxData->size() && slot < static_cast<std::size_t>(SlotCount); ++slot) {
    DrawSlot(slot, (*boxData)[slot]);
  }
}

void Box::DrawKind() {
  if (backgroundImage != nullptr) backgroundImage->SetColor(KindBackground);
  if (typeInt >= 0 && static_cast<std::size_t>(typeInt) < types.size() && types[typeInt] != nullptr) {
    types[typeInt]->SetActive(true);
  }
  switch (typeInt) {
    case KindNavigation:
      ShowArrow();
      if (backgroundImage != nullptr && !typeSprites.empty()) {
        backgroundImage->SetSprite(typeSprites[0]);
        backgroundImage->SetNativeSize();
      }
      WireMain(&BoxManager::ManageContentMapsView);
      break;
    case KindEntertainment:
      if (backgroundImage != nullptr) backgroundImage->SetColor(EntertainmentBackground);
      if (SpriteIcon != nullptr) SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/icon_0"));
      for (ui::Button* button : entertainButtons) Wire(button, &BoxManager::ShowSync);
      for (ui::Button* button : entertainButtonsBig) Wire(button, &BoxManager::ManageContentEntertainmentView);
      break;
    case KindFuelLarge:
      DrawFuel(fuelButton, fuelAmountText, fuelSlider);
      break;
    case KindScore:
      SetText(scoreText, std::to_string(score::Test::totalScore));
      ShowArrow();
      WireMain(&BoxManager::ManageContentScoreView);
      break;
    case KindMapAppointment:
      Wire(mapButton, &BoxManager::ManageContentMapView);
      Wire(appointmentButton, &BoxManager::ManageContentAppointmentView);
      break;
    case KindFuelSmall:
      DrawFuel(fuelButton_small, fuelAmountText_Small, fuelSlider_Small);
      break;
    case KindEFuel:
      Wire(efuelButton_small, &BoxManager::ManageContentEFuelView);
      break;
    default:  // the static tile and anything else: its face only
      break;
  }
}

void Box::DrawFuel(ui::Button* button, ui::Text* text, ui::Slider* slider) {
  Wire(button, &BoxManager::ManageContentFuelView);
  WireMain(&BoxManager::ManageContentCarView);
  float fuel = boxManager != nullptr ? boxManager->FuelAmount_01() : 0;
  SetText(text, Whole(fuel) + "/750 km");
  if (slider != nullptr) {
    GetRuntime().Tweens().Kill(slider);
    ui::ValueTo(*slider, fuel, FuelSliderSeconds);
  }
}

void Box::DrawSlot(std::size_t slot, int32_t channel) {
  ui::Element* slotBox = At(dataImages, slot);
  if (slotBox != nullptr) slotBox->SetActive(true);
  ui::Image* icon = At(dataImagesIcons, slot);
  ui::Text* text = At(dataTexts, slot);
  const BoxManager* owner = boxManager;
  auto value = [owner](float (BoxManager::*getter)() const) {
    return Whole(owner != nullptr ? (owner->*getter)() : 0.0f);
  };
  switch (channel) {
    case ChannelNone:
      if (slotBox != nullptr) slotBox->SetActive(false);
      return;
    case ChannelFuel:
      ShowArrow();
      SetText(text, value(&BoxManager::FuelAmount_01) + " l");
      WireMain(&BoxManager::ManageContentCarView);
      break;
    case ChannelSpeed:
      SetText(text, value(&BoxManager::CurrentSpeed_02) + "<br> km/h");
      break;
    case ChannelFixed120:
      SetText(text, "120");
      break;
    case ChannelPosition:
      SetText(text, value(&BoxManager::GPSLocation_03_1) + "lat.<br>" + value(&BoxManager::GPSLocation_03_2) +
                        "long.");
      break;
    case ChannelTemperature:
      ShowArrow();
      SetText(text, value(&BoxManager::Temperature_04) + "<br> °C");
      WireMain(&BoxManager::ManageContentCarView);
      break;
    case ChannelDistance:
      SetText(text, value(&BoxManager::KMOverall_05) + "<br> km");
      break;
    case ChannelAverageSpeed:
    case ChannelAverageSpeedAlt:
      SetText(text, value(&BoxManager::AverageSpeed_06) + "<br> km/h");
      break;
    default:
      Log::Write("No box data selected");
      return;
  }
  SetIcon(icon, dataImagesSprites, static_cast<std::size_t>(channel));
}

void Box::Wire(ui::Button* button, Operation operation) {
  if (button == nullptr) return;
  button->RemoveAllActions();
  // The owner is read when the control is pressed, through a plain pointer to this tile.
  Box* tile = this;
  button->AddAction([tile, operation] {
    if (BoxManager* owner = tile->boxManager) (owner->*operation)();
  });
}

void Box::WireMain(Operation operation) {
  if (generellButton == nullptr) return;
  generellButton->GetElement().SetActive(true);
  Wire(generellButton, operation);
}

void Box::ShowArrow() {
  if (nextArrow != nullptr) nextArrow->SetActive(true);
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
  if (boxEdit != nullptr) boxEdit->SetActive(edit);
}

}  // namespace vornik::dashboard
