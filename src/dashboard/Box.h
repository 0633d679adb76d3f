#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/TileAction.h"
#include "dashboard/TileValues.h"
#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Sprite.h"

namespace vornik::ui {
class Element;
class Image;
class Text;
class Button;
class LongPress;
class PartFinder;
class Slider;
}  // namespace vornik::ui

namespace vornik::dashboard {

class BoxManager;

// The on-screen tile. Its owner copies a record's values in, then calls InitBox once;
// every layout run of the page redraws it with RefreshBoxData. The tile template (see
// screens/TileTemplate) builds the elements with the names of the members below and
// attaches the tile with them (FindParts) and its Looks; the tile binds every control of
// its own.
class Box : public ui::Component {
 public:
  // Process-wide edit mode: while true every tile shows its edit overlay.
  inline static bool edit = false;
  // The entertainment face's buttons: small (the upper row) and big.
  static constexpr int EntertainButtons = 3;
  static constexpr int EntertainButtonsBig = 2;

  // The tile's elements, each named after its member (screens/parts/TileTemplateParts.h:
  // the slot lists by "dataImage_<i>" with their "dataImagesIcon" and "dataText", the
  // faces by "type_<k>", the entertainment buttons by "entertainButton_<i>" and
  // "entertainButtonBig_<i>").
  struct Parts {
    ui::Element* nextArrow = nullptr;
    ui::Image* nextArrowImage = nullptr;
    ui::Element* boxEdit = nullptr;
    ui::Element* deleteButton = nullptr;  // on the edit overlay; runs RemoveBox
    ui::Button* deleteAction = nullptr;
    ui::Image* SpriteIcon = nullptr;
    ui::Text* boxName_Txt = nullptr;
    ui::Image* backgroundImage = nullptr;
    std::vector<ui::Element*> types;       // faces of kinds 0..7
    std::vector<ui::Element*> dataImages;  // slot boxes 0..3
    std::vector<ui::Image*> dataImageBackgrounds;
    std::vector<ui::Image*> dataImagesIcons;
    std::vector<ui::Text*> dataTexts;
    ui::Button* generellButton = nullptr;
    ui::Slider* fuelSlider = nullptr;
    ui::Text* fuelAmountText = nullptr;
    ui::Button* fuelButton = nullptr;
    ui::Slider* fuelSlider_Small = nullptr;
    ui::Text* fuelAmountText_Small = nullptr;
    ui::Button* fuelButton_small = nullptr;
    ui::Text* scoreText = nullptr;
    ui::Button* mapButton = nullptr;
    ui::Button* appointmentButton = nullptr;
    ui::Button* efuelButton_small = nullptr;
    std::vector<ui::Button*> entertainButtons;
    std::vector<ui::Button*> entertainButtonsBig;
    ui::Element* staleMark = nullptr;  // the small clock shown while the car values are old
  };
  static Parts FindParts(ui::PartFinder& find);

  // What the tile template gives besides its elements: pictures, colours and the fitting
  // of a narrow tile.
  struct Looks {
    std::vector<ui::Sprite> typeSprites;        // entry 0: the navigation background
    std::vector<ui::Sprite> dataImagesSprites;  // icons of channels 0..7
    // The car values' text colour, fresh and old (dimmed).
    ui::Color valueColor;
    ui::Color staleValueColor;
    // The light grey that kinds 0..7 paint their background (the template gives it its
    // theme role).
    ui::Color faceColor = ui::Color::Rgba8(240, 240, 240);
    // The tint of the navigation face's map picture (the face colour, unless the template
    // gives one of its own).
    std::optional<ui::Color> mapTint;
    // The least size of a tile that shows the arrow beside its icon and clear of its
    // texts (the template knows where they stand); a smaller tile shows none.
    ui::Vec2 arrowMinSize{0, 0};
    // Fits the face to the tile's size once the tile takes it (narrow tiles), if set.
    std::function<void(ui::Vec2 size)> layOut;
    // A ready-made tile narrower than this shows its compact face: the face's own buttons
    // give way (the screen hides them) and the whole tile takes the face's first action.
    float compactBelowWidth = 0;
  };

  // Binds the delete control and the long press (`hold`, on the tile itself) that turns
  // its owner's edit mode on; the face buttons it wires at every drawing.
  Box(Parts parts, Looks looks, ui::LongPress& hold);

  void Awake() override;
  void Start() override;

  // Sets the tile up once its values have been copied in (size (w, h)).
  void InitBox(ui::Vec2 size);
  // Shows the kind's face, prints every slot's channel from the owner's car values and
  // wires the buttons to the owner's operations (each wiring replaces the old actions).
  // The values come from the owner as one copy (BoxManager::ValuesForTiles).
  void RefreshBoxData();
  // Prints the owner's current car values again where the tile shows them (slot texts,
  // the fuel faces' text and gauge) and changes nothing else; for a reply that arrives
  // between layout runs.
  void RefreshCarValues();
  // The tile's accessible name: what it is (its title, else its kind), then the values
  // it shows outside its own controls; its delete control says which tile it removes.
  // Waits while the owner loads a page (BoxManager::AddLoadedBoxes makes it at the end).
  void UpdateAccessibleName();
  // Bound to the delete control: leaves the owner's list, destroys the view, re-lays the
  // page out and restarts its save wait.
  void RemoveBox();
  // What the tile is for a reader: its title (its kind's name when it has none, for
  // example "Tank groß"), then each shown text outside its controls in reading order, as
  // plain words joined by ", " ("Mein Auto, 86033 km, 120, 87 km/h, 450 l"). Set on the
  // tile's element at every drawing; its tile-wide button takes this name.
  std::string AccessibleTileName() const;
  // Edit overlay visible exactly while `edit` is on.
  void EditableBoxes();
  // Marks the car values the tile shows as old, or not, as the owner's age says
  // (CarValuesStale in CarDataAge.h): dimmed texts, the clock mark, and the accessible
  // name ending "veraltet, Stand HH:MM". A tile without car values is never marked.
  void ShowValuesAge();
  bool ShowsStaleValues() const { return staleShown_; }
  // Whether the tile prints car values (a slot with a car channel, or a fuel face).
  bool ShowsCarValues() const;

  // ---- values ----
  float Width() const { return width; }
  void SetWidth(float value) { width = value; }
  float Height() const { return height; }
  void SetHeight(float value) { height = value; }
  const std::string& SpritePath() const { return spritePath; }
  void SetSpritePath(std::string value) { spritePath = std::move(value); }
  const std::string& BoxName() const { return boxName; }
  void SetBoxName(std::string value) { boxName = std::move(value); }
  // The tile's own four slots (the document writer refers to this array).
  const std::shared_ptr<std::vector<int32_t>>& BoxDataArray() const { return boxData; }
  int32_t TypeInt() const { return typeInt; }
  void SetTypeInt(int32_t value) { typeInt = value; }
  int32_t ColorInt() const { return colorInt; }
  void SetColorInt(int32_t value) { colorInt = value; }
  BoxManager* GetBoxManager() const { return boxManager; }
  void SetBoxManager(BoxManager* owner) { boxManager = owner; }
  ui::Element* BoxTransform() const { return boxTransform; }
  ui::Button* AppointmentButton() const { return parts_.appointmentButton; }

  // The elements and looks it was made with; read-only.
  const Parts& GetParts() const { return parts_; }
  const Looks& GetLooks() const { return looks_; }

 private:
  // The owner's values now; a tile without an owner shows zeros.
  TileValues OwnerValues() const;
  void Draw(const TileValues& values);
  void DrawKind(const TileValues& values);
  // A data tile in a colour of the table, which keeps its light look in every theme.
  bool HasOwnColour() const;
  void KeepLightLook();
  void DrawSlot(std::size_t slot, int32_t channel, const vehicle::CarValues& car);
  void DrawFuel(ui::Button* button, ui::Text* text, ui::Slider* slider, float fuel);
  void ShowFuel(ui::Text* text, ui::Slider* slider, float fuel);
  void ShowCarValues(const vehicle::CarValues& car);
  void ShowValuesAge(const TileValues& values);
  // Each wiring replaces the control's actions by one that runs the owner's operation.
  void Wire(ui::Button* button, TileAction action);
  void WireMain(TileAction action);
  void ShowArrow();

  Parts parts_;
  Looks looks_;
  float width = 0;
  float height = 0;
  std::string spritePath = "icon_1";
  std::string boxName;
  std::shared_ptr<std::vector<int32_t>> boxData;
  int32_t typeInt = 0;
  int32_t colorInt = 0;
  BoxManager* boxManager = nullptr;
  ui::Element* boxTransform = nullptr;
  bool staleShown_ = false;
  // While the values are marked old: what a reader hears after the tile's name
  // ("veraltet, Stand HH:MM"), from the age the owner handed in; empty otherwise.
  std::string staleText_;
};

}  // namespace vornik::dashboard
