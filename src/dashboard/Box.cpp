/*
 * Draws one dashboard tile and sends its button presses back to the BoxManager that owns it.
 * InitBox fixes size, colours and slot order, then RefreshBoxData takes one TileValues copy from
 * the owner, and Draw shows the kind's face, the slots and the age mark in that order.
 * RefreshCarValues is the shorter path, which reprints car values without touching faces or
 * wiring. The slot channels sit in a shared vector that is also handed out, so sorting them here
 * is seen by its other holders. Without an owner the tile draws default values and its wired
 * buttons do nothing.
 */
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
#include "platform/ui/LongPress.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "screens/parts/TileTemplateParts.h"

namespace vornik::dashboard {

namespace {

// Longer than the gap between two redraws may be, which is why ShowFuel ends a running tween
// before it starts the next.
constexpr float FuelSliderSeconds = 5;

// Car values hold whole numbers and print without decimals.
std::string Whole(float value) { return std::to_string(static_cast<long long>(value)); }

// The shown texts below `element` that belong to no control of their own, depth first.
void CollectShownTexts(const ui::Element& element, const ui::Element* skip, std::vector<std::string>& out) {
  // Leaving here drops the whole subtree, so nothing under a hidden element or under `skip` is
  // collected.
  if (!element.ActiveSelf() || &element == skip) return;
  // Stopping at a control also leaves out the label inside it.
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

void SetIcon(ui::Image& image, const std::vector<ui::Sprite>& sprites, std::size_t index) {
  // An index past the end of the list leaves the picture the image already has.
  if (index < sprites.size()) image.SetSprite(sprites[index]);
}

// The text of a slot showing `channel` (0..7) from the car values.
std::string ChannelText(int32_t channel, const vehicle::CarValues& car) {
  // Whole cuts the fraction off and does not round, so a speed of 87.9 prints as 87.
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
    // An unknown channel gives an empty text; DrawSlot and ShowCarValues both test the range
    // before they call this.
    default:
      return {};
  }
}

}  // namespace

// Collects the tile's parts by name. Order matters: boxEdit and the faces in `types` must be found
// first, because later lookups start from them.
Box::Parts Box::FindParts(ui::PartFinder& find) {
  namespace names = screens::tile_parts;
  auto numbered = [](const char* prefix, int i) { return prefix + std::to_string(i); };
  Parts found;
  found.nextArrow = find.Find<ui::Element>(names::NextArrow);
  found.nextArrowImage = find.Find<ui::Image>(names::NextArrow);
  found.boxEdit = find.Find<ui::Element>(names::BoxEdit);
  found.deleteButton = find.Find<ui::Element>(found.boxEdit, names::DeleteButton);
  found.deleteAction = find.Find<ui::Button>(found.boxEdit, names::DeleteButton);
  found.SpriteIcon = find.Find<ui::Image>(names::SpriteIcon);
  found.boxName_Txt = find.Find<ui::Text>(names::BoxNameTxt);
  found.backgroundImage = find.Find<ui::Image>(names::BackgroundImage);
  // A face's index in the list is its kind number, which lets DrawKind pick the face with
  // types[typeInt].
  for (int kind = 0; kind < KindCount; ++kind)
    found.types.push_back(find.Find<ui::Element>(numbered(names::TypePrefix, kind)));
  // The four slot lists grow together, so index i means the same slot in each of them.
  for (int i = 0; i < SlotCount; ++i) {
    ui::Element* slot = find.Find<ui::Element>(numbered(names::DataImagePrefix, i));
    found.dataImages.push_back(slot);
    found.dataImageBackgrounds.push_back(find.Find<ui::Image>(numbered(names::DataImagePrefix, i)));
    found.dataImagesIcons.push_back(find.Find<ui::Image>(slot, names::DataImagesIcon));
    found.dataTexts.push_back(find.Find<ui::Text>(slot, names::DataText));
  }
  found.generellButton = find.Find<ui::Button>(names::GenerellButton);
  // The faces hold parts of the same role; each is looked up on its own face.
  const ui::Element* largeFuel = found.types[KindFuelLarge];
  const ui::Element* smallFuel = found.types[KindFuelSmall];
  found.fuelSlider = find.Find<ui::Slider>(largeFuel, names::FuelSlider);
  found.fuelAmountText = find.Find<ui::Text>(largeFuel, names::FuelAmountText);
  found.fuelButton = find.Find<ui::Button>(largeFuel, names::FuelButton);
  found.fuelSlider_Small = find.Find<ui::Slider>(smallFuel, names::FuelSliderSmall);
  found.fuelAmountText_Small = find.Find<ui::Text>(smallFuel, names::FuelAmountTextSmall);
  found.fuelButton_small = find.Find<ui::Button>(smallFuel, names::FuelButtonSmall);
  found.scoreText = find.Find<ui::Text>(names::ScoreText);
  found.mapButton = find.Find<ui::Button>(names::MapButton);
  found.appointmentButton = find.Find<ui::Button>(names::AppointmentButton);
  found.efuelButton_small = find.Find<ui::Button>(names::EFuelButtonSmall);
  const ui::Element* entertainment = found.types[KindEntertainment];
  for (int i = 0; i < EntertainButtons; ++i) {
    found.entertainButtons.push_back(find.Find<ui::Button>(entertainment, numbered(names::EntertainButtonPrefix, i)));
  }
  for (int i = 0; i < EntertainButtonsBig; ++i) {
    found.entertainButtonsBig.push_back(
        find.Find<ui::Button>(entertainment, numbered(names::EntertainButtonBigPrefix, i)));
  }
  found.staleMark = find.Find<ui::Element>(names::StaleMark);
  return found;
}

// Gives the tile its own channel vector with every slot empty and binds the two controls that do
// not depend on the kind. The owner is not known yet; both handlers look at boxManager when they
// run.
Box::Box(Parts withParts, Looks withLooks, ui::LongPress& hold)
    : parts_(std::move(withParts)),
      looks_(std::move(withLooks)),
      boxData(std::make_shared<std::vector<int32_t>>(SlotCount, ChannelNone)) {
  parts_.deleteAction->AddAction([this] { RemoveBox(); });
  hold.OnLongPress.Add([this](ui::Vec2) {
    // A long press while edit mode is already on does nothing.
    if (boxManager != nullptr && !edit) boxManager->EnableBoxEditor();
  });
}

void Box::Awake() { boxTransform = &GetElement(); }

// A tile created while edit mode is on gets its overlay here, without waiting for the mode to
// change.
void Box::Start() { EditableBoxes(); }

// Expects kind, colour, title, sprite path and channels to be set already, since it reads all of
// them. The size must be stored before the drawing at the end, which compares it with the compact
// and arrow limits.
void Box::InitBox(ui::Vec2 size) {
  // Off until WireMain gives it an action; a tile for which no drawing step calls WireMain keeps
  // it off.
  parts_.generellButton->GetElement().SetActive(false);
  // The title needs more than 400 units of width: at 400 it is hidden, at 401 it shows.
  parts_.boxName_Txt->GetElement().SetActive(size.x > 400);
  width = size.x;
  height = size.y;
  if (looks_.layOut) looks_.layOut(size);
  parts_.SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/" + spritePath));
  parts_.boxName_Txt->SetText(boxName);
  // Sorting and then reversing puts the highest channel first, so {1, 5, 0, 3} becomes {5, 3, 1,
  // 0}. It changes the shared vector itself, so whoever holds BoxDataArray sees this order too.
  std::sort(boxData->begin(), boxData->end());
  std::reverse(boxData->begin(), boxData->end());
  // DrawKind turns one face on and none off, so all of them have to be off before the first
  // drawing.
  for (ui::Element* face : parts_.types) {
    face->SetActive(false);
  }
  parts_.backgroundImage->ClearSprite();
  const auto& colors = BoxData::AColors();
  // The sign is tested before the cast, as a negative index would turn into a huge one. A colour
  // outside the table leaves the background colour as it is.
  if (colorInt >= 0 && static_cast<std::size_t>(colorInt) < colors.size()) {
    parts_.backgroundImage->SetColor(colors[colorInt]);
  }
  if (HasOwnColour()) KeepLightLook();
  RefreshBoxData();
}

bool Box::HasOwnColour() const {
  // Other kinds do not count even with a valid colorInt, because DrawKind paints their background
  // over.
  return typeInt == KindData && colorInt >= 0 && static_cast<std::size_t>(colorInt) < BoxData::AColors().size();
}

// A tile in a colour of the table keeps that colour in every theme, so what stands on it
// keeps the look it has in the light theme: the colours without their roles, the
// pictures in their own colours.
void Box::KeepLightLook() {
  // The slot texts are not handled here: ShowValuesAge sets their colour at every drawing and
  // takes the role off there.
  parts_.boxName_Txt->SetColor(parts_.boxName_Txt->GetColor().InRole(0));
  for (ui::Image* slot : parts_.dataImageBackgrounds) {
    slot->SetColor(slot->GetColor().InRole(0));
  }
  for (ui::Image* icon : parts_.dataImagesIcons) {
    icon->SetThemedPicture(false);
  }
  parts_.SpriteIcon->SetThemedPicture(false);
  parts_.nextArrowImage->SetThemedPicture(false);
}

TileValues Box::OwnerValues() const { return boxManager != nullptr ? boxManager->ValuesForTiles() : TileValues{}; }

void Box::RefreshBoxData() { Draw(OwnerValues()); }

void Box::Draw(const TileValues& values) {
  // ShowArrow can only turn the arrow on, so each drawing starts with it off and lets the face or
  // a slot bring it back.
  parts_.nextArrow->SetActive(false);
  // A data tile skips this step and so keeps the background colour InitBox gave it.
  if (typeInt != KindData) DrawKind(values);
  // Both limits are needed: the vector is shared and its length is not fixed, while the tile has
  // SlotCount slot boxes.
  for (std::size_t slot = 0; slot < boxData->size() && slot < static_cast<std::size_t>(SlotCount); ++slot) {
    DrawSlot(slot, (*boxData)[slot], values.car);
  }
  // Must come last, because it rebuilds the accessible name from the texts printed above.
  ShowValuesAge(values);
}

std::string Box::AccessibleTileName() const {
  std::string name = TileTitle(boxName, typeInt);
  std::vector<std::string> values;
  const ui::Element* title = &parts_.boxName_Txt->GetElement();
  const ui::Element& tile = GetElement();
  // Starts at the children so that the tile's own element is not itself tested for being a
  // control. The title is skipped because it already leads the name, and the edit overlay because
  // it is no part of the content.
  for (std::size_t i = 0; i < tile.ChildCount(); ++i) {
    const ui::Element& child = tile.Child(i);
    if (&child != parts_.boxEdit) CollectShownTexts(child, title, values);
  }
  for (const std::string& value : values) name += ", " + value;
  if (staleShown_) name += ", " + staleText_;
  return name;
}

bool Box::ShowsCarValues() const {
  if (typeInt == KindFuelLarge || typeInt == KindFuelSmall) return true;
  return std::any_of(boxData->begin(), boxData->end(), [](int32_t channel) {
    // The fixed 120 is a constant and cannot grow old, so a tile showing nothing else is never
    // marked.
    return channel >= ChannelFuel && channel < ChannelCount && channel != ChannelFixed120;
  });
}

void Box::ShowValuesAge() { ShowValuesAge(OwnerValues()); }

void Box::ShowValuesAge(const TileValues& values) {
  // Both stale fields are set before UpdateAccessibleName runs, since the name ends with them.
  staleShown_ = values.stale && ShowsCarValues();
  staleText_ = staleShown_ ? StaleValuesText(values.age) : std::string();
  parts_.staleMark->SetActive(staleShown_);
  ui::Color color = staleShown_ ? looks_.staleValueColor : looks_.valueColor;
  if (HasOwnColour()) color = color.InRole(0);
  for (std::size_t slot = 0; slot < boxData->size() && slot < parts_.dataTexts.size(); ++slot) {
    const int32_t channel = (*boxData)[slot];
    // The fixed 120 keeps its colour while the car values around it are dimmed.
    if (channel != ChannelFixed120) parts_.dataTexts[slot]->SetColor(color);
  }
  // Both fuel texts are coloured whichever face is showing, so the kind need not be checked.
  for (ui::Text* text : {parts_.fuelAmountText, parts_.fuelAmountText_Small}) {
    text->SetColor(color);
  }
  UpdateAccessibleName();
}

// Needs the texts and the stale fields to be up to date. While the owner holds names back, neither
// the tile's name nor the delete button's is touched.
void Box::UpdateAccessibleName() {
  if (boxManager != nullptr && boxManager->AccessibleNamesHeld()) return;  // made when the page is loaded
  GetElement().SetAccessibleName(AccessibleTileName());
  parts_.deleteButton->SetAccessibleName("Kachel löschen: " + TileTitle(boxName, typeInt));
}

void Box::DrawKind(const TileValues& values) {
  // With a limit of 300, a tile 299 wide is compact and one 300 wide is not; the default limit of
  // 0 makes no tile compact.
  const bool compact = width < looks_.compactBelowWidth;
  // Kinds 0..7 paint their background in the face colour; the entertainment tile fully
  // transparent.
  parts_.backgroundImage->SetColor(looks_.faceColor.WithAlpha(1));
  // A kind without a face still gets the background colour but turns no face on.
  if (typeInt >= 0 && static_cast<std::size_t>(typeInt) < parts_.types.size()) {
    parts_.types[typeInt]->SetActive(true);
  }
  switch (typeInt) {
    case KindNavigation:
      ShowArrow();
      if (!looks_.typeSprites.empty()) {
        // The sprite goes in before SetNativeSize, which takes the size from it. The tint comes
        // after the face colour painted above and replaces it.
        parts_.backgroundImage->SetSprite(looks_.typeSprites[0]);
        parts_.backgroundImage->SetNativeSize();
        if (looks_.mapTint) parts_.backgroundImage->SetColor(*looks_.mapTint);
      }
      WireMain(TileAction::MapsView);
      break;
    case KindEntertainment:
      parts_.backgroundImage->SetColor(looks_.faceColor.WithAlpha(0));
      // Replaces the icon InitBox loaded from spritePath, so this kind shows icon_0 whatever its
      // record says.
      parts_.SpriteIcon->SetSprite(GetRuntime().LoadSprite("Sprites/icon_0"));
      for (ui::Button* button : parts_.entertainButtons) Wire(button, TileAction::Sync);
      for (ui::Button* button : parts_.entertainButtonsBig) Wire(button, TileAction::EntertainmentView);
      // Above the compact width the tile-wide button gets no action from this face, leaving
      // presses to the face's own buttons.
      if (compact) WireMain(TileAction::EntertainmentView);
      break;
    case KindFuelLarge:
      DrawFuel(parts_.fuelButton, parts_.fuelAmountText, parts_.fuelSlider, values.car.FuelAmount_01);
      break;
    case KindScore:
      parts_.scoreText->SetText(std::to_string(values.totalScore));
      ShowArrow();
      WireMain(TileAction::ScoreView);
      break;
    case KindMapAppointment:
      Wire(parts_.mapButton, TileAction::MapView);
      Wire(parts_.appointmentButton, TileAction::AppointmentView);
      if (compact) WireMain(TileAction::MapView);
      break;
    case KindFuelSmall:
      DrawFuel(parts_.fuelButton_small, parts_.fuelAmountText_Small, parts_.fuelSlider_Small, values.car.FuelAmount_01);
      break;
    case KindEFuel:
      Wire(parts_.efuelButton_small, TileAction::EFuelView);
      if (compact) WireMain(TileAction::EFuelView);
      break;
    default:  // the static tile and anything else: its face only
      break;
  }
}

void Box::DrawFuel(ui::Button* button, ui::Text* text, ui::Slider* slider, float fuel) {
  Wire(button, TileAction::FuelView);
  // Compact, the tile itself is the way to the stations, its button being hidden.
  WireMain(width < looks_.compactBelowWidth ? TileAction::FuelView : TileAction::CarView);
  ShowFuel(text, slider, fuel);
}

// Shared by the full drawing and the value refresh. The text changes at once, while the gauge
// glides to the value over FuelSliderSeconds.
void Box::ShowFuel(ui::Text* text, ui::Slider* slider, float fuel) {
  text->SetText(Whole(fuel) + "/750 km");
  // Without this, a refresh during the glide would leave two tweens moving one slider towards
  // different values.
  GetRuntime().Tweens().Kill(slider);
  ui::ValueTo(*slider, fuel, FuelSliderSeconds);
}

void Box::DrawSlot(std::size_t slot, int32_t channel, const vehicle::CarValues& car) {
  ui::Element& slotBox = *parts_.dataImages[slot];
  // Sets the state both ways, so a slot that gains a channel later appears again at the next
  // drawing.
  slotBox.SetActive(channel != ChannelNone);
  if (channel == ChannelNone) return;
  if (channel < ChannelFuel || channel >= ChannelCount) {
    Log::Write("No box data selected");
    // The slot box stays visible with the text and icon it had before.
    return;
  }
  parts_.dataTexts[slot]->SetText(ChannelText(channel, car));
  // Slots are drawn after the face, so on a tile that has both, this replaces the main action the
  // face set with the car view.
  if (channel == ChannelFuel || channel == ChannelTemperature) {
    ShowArrow();
    WireMain(TileAction::CarView);
  }
  // The channel number is also the index of its icon.
  SetIcon(*parts_.dataImagesIcons[slot], looks_.dataImagesSprites, static_cast<std::size_t>(channel));
}

// Only what shows car values: the slots' texts and the fuel faces' text and gauge. The
// faces, icons, arrow and buttons stay as the last drawing left them.
void Box::RefreshCarValues() {
  // Texts and age mark use the same copy, so a value cannot be shown with the age of another
  // reply.
  const TileValues values = OwnerValues();
  ShowCarValues(values.car);
  ShowValuesAge(values);
}

void Box::ShowCarValues(const vehicle::CarValues& car) {
  for (std::size_t slot = 0; slot < boxData->size() && slot < static_cast<std::size_t>(SlotCount); ++slot) {
    const int32_t channel = (*boxData)[slot];
    // Leaves out empty slots and unknown channels, for which DrawSlot prints nothing either.
    if (channel >= ChannelFuel && channel < ChannelCount) parts_.dataTexts[slot]->SetText(ChannelText(channel, car));
  }
  // The kind is tested so that the gauge of a hidden face is not animated.
  if (typeInt == KindFuelLarge) ShowFuel(parts_.fuelAmountText, parts_.fuelSlider, car.FuelAmount_01);
  if (typeInt == KindFuelSmall) ShowFuel(parts_.fuelAmountText_Small, parts_.fuelSlider_Small, car.FuelAmount_01);
}

void Box::Wire(ui::Button* button, TileAction action) {
  // Every redraw wires the buttons again; without clearing them, a button drawn three times would
  // run its action three times per press.
  button->RemoveAllActions();
  // The owner is read when the control is pressed, through a plain pointer to this tile.
  Box* tile = this;
  button->AddAction([tile, action] {
    if (BoxManager* owner = tile->boxManager) owner->RunTileAction(action);
  });
}

void Box::WireMain(TileAction action) {
  // Wire replaces earlier actions, so when several drawing steps call this, the last one decides
  // where the tile leads.
  parts_.generellButton->GetElement().SetActive(true);
  Wire(parts_.generellButton, action);
}

void Box::ShowArrow() {
  // Both sides must reach the minimum: with {200, 100}, a tile of 200 by 100 shows the arrow and
  // one of 250 by 90 does not.
  if (width < looks_.arrowMinSize.x || height < looks_.arrowMinSize.y) return;
  parts_.nextArrow->SetActive(true);
}

void Box::RemoveBox() {
  // Kept in a local because the tile's element is destroyed below, and no member may be read after
  // that.
  BoxManager* owner = boxManager;
  // The tile leaves the owner's list before it is destroyed, so the sorting and saving that follow
  // no longer meet it.
  if (owner != nullptr) owner->RemoveBox(this);
  GetRuntime().Destroy(GetElement());
  if (owner != nullptr) {
    owner->SortBoxes();
    owner->SaveBoxManagerLayout();
  }
}

// `edit` is shared by all tiles but does not notify them; after it changes, this has to be called
// on each tile for its overlay to follow.
void Box::EditableBoxes() { parts_.boxEdit->SetActive(edit); }

}  // namespace vornik::dashboard
