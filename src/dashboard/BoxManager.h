#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dashboard/BoxLoaded.h"
#include "dashboard/CarDataAge.h"
#include "dashboard/CarPanels.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Routine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Template.h"
#include "vehicle/CarDataParser.h"
#include "vehicle/StationPageScan.h"

namespace vornik::ui {
class Button;
class Element;
class FadeGroup;
class Image;
class Text;
class TextInput;
class Toggle;
}  // namespace vornik::ui

namespace vornik::pages {
class PageStrip;
}

namespace vornik::dashboard {

class Box;

// The controller of one product page's dashboard: its tiles, their row-flow layout, the
// delayed save, the start guard, the car values of the car-data feed with the refresh
// lock, the sync overlay, the page swipes and the tile editor (BoxManagerEditor.cpp). The
// dashboard template (see
// screens/DashboardTemplate) builds the elements with their names; FindParts looks them
// up, and the controller gets them, as one Parts, when it is made.
//
// The dashboard knows nothing of the pages around it. What it needs from them it raises
// as an event, synchronously, at the point where the page would be called:
//
//   event               | raised when                           | subscriber
//   --------------------|---------------------------------------|--------------------------
//   OnSaveArmed         | a change (re)starts the save symbol's | cloud storage: keeps the
//                       | spin                                  | layout until it is saved
//   OnSaveWanted        | the save symbol's 10 s spin completes | cloud storage: store the
//                       | (before the symbol fades out)         | layout document now
//   OnSwipeEnded        | DragEnd, with posX_Start - posX_End   | page navigation: slide on
//                       | (positive: the pointer went left)     | beyond 300 pixels
//   OnPageRemovalWanted | RemovePage, with the delete entry of  | cloud storage: delete the
//                       | this page's document                  | object, then the page goes
class BoxManager : public ui::Component {
  // The storage behind allBoxManagers. The page strip, which adds and removes the pages,
  // is the only code that writes it.
  inline static std::vector<BoxManager*> dashboards_;
  friend class pages::PageStrip;

 public:
  // Every dashboard of the page strip, in page order; the position is the page index.
  inline static const std::vector<BoxManager*>& allBoxManagers = dashboards_;

  // Keys of the car-data document, letter for letter.
  static constexpr std::string_view fuelStr = vehicle::fuelStr;
  static constexpr std::string_view curSpStr = vehicle::curSpStr;
  static constexpr std::string_view gpsStr = vehicle::gpsStr;
  static constexpr std::string_view tempStr = vehicle::tempStr;
  static constexpr std::string_view kmOvStr = vehicle::kmOvStr;
  static constexpr std::string_view avSpStr = vehicle::avSpStr;

  // Markers of the fuel-price site's station list, letter for letter.
  static constexpr std::string_view fuelPrice = vehicle::fuelPrice;
  static constexpr std::string_view fuelName = vehicle::fuelName;
  static constexpr std::string_view fuelKMPref = vehicle::fuelKMPref;
  static constexpr std::string_view fuelStreet = vehicle::fuelStreet;
  static constexpr std::string_view CityPlace = vehicle::CityPlace;
  static constexpr std::string_view spanPref = vehicle::spanPref;
  static constexpr std::string_view spanSuf = vehicle::spanSuf;
  static constexpr std::string_view divSuf = vehicle::divSuf;

  using CarContentAppointments = dashboard::CarContentAppointments;

  // The gap between neighbouring tiles of a row.
  static constexpr float RowGap = 50;

  // The tile editor's elements (screens/EditControls, TileCreatorSheet,
  // CustomTileCreatorPanel), each named after its member; a list's entries are named
  // "<member without s>_<i>" (xButton_0, dataToggle_7, previewDataImage_3, ...).
  struct EditorParts {
    ui::Element* boxCreator = nullptr;             // the tile creator sheet
    ui::Element* customBoxCreatorPanel = nullptr;  // carries the panel's fade group
    ui::Element* dataSelectPanel = nullptr;
    std::vector<ui::Toggle*> allDataToggles;       // "dataToggle_k": toggle k selects channel k
    ui::TextInput* customBoxNameInputField = nullptr;  // carries the title's fade group
    std::vector<ui::Button*> xButtons;             // widths in XSize order
    std::vector<ui::Button*> yButtons;             // heights in YSize order
    ui::Element* customBoxPreview = nullptr;       // its image shows the colour
    ui::Image* customBoxPreviewImage = nullptr;
    std::vector<ui::Image*> previewDataImages;
    std::vector<ui::Element*> previewDataImagesBackground;  // "previewDataBackground_i"
    ui::Sprite emptySlotSprite;                    // the picture preview slot 0 is built with
    std::vector<ui::Sprite> allDataSprites;        // by channel: the data toggles' icons
    ui::Element* deleteButton = nullptr;
    ui::Element* addButton = nullptr;
    ui::Element* doneButton = nullptr;
    // The close controls the back key presses (BoxManagerBackKey.cpp).
    ui::Button* closeSheetButton = nullptr;
    ui::Button* closeCreatorButton = nullptr;
    ui::Button* dataDoneButton = nullptr;
    ui::Element* deleteConfirm = nullptr;  // the delete confirmation, active while it asks
    ui::Button* cancelDeleteButton = nullptr;
    // What adds a tile: "premadeButton_0".."_8", "customButton", "randomButton",
    // "createCustomBoxButton"; disabled at the tile limit, when "tileLimitInfo" shows.
    std::vector<ui::Button*> tileAddButtons;
    ui::Element* tileLimitInfo = nullptr;
    // The preview's colour while no colour is chosen (white; the screen gives it its
    // theme role).
    ui::Color previewBlank = ui::Color::Rgba8(255, 255, 255);
  };
  static EditorParts FindEditorParts(const ui::Element& view);

  // The dashboard's elements, each named after its member.
  struct Parts {
    ui::Element* mainBoxContainer = nullptr;  // the tiles' scrollable container
    ui::Template boxTemplate;                 // the tile template (not an element)
    ui::Element* saveSymbol = nullptr;
    ui::FadeGroup* saveSymbolFade = nullptr;  // on the element "saveSymbolFade"
    ui::Text* carDataAge = nullptr;           // the age line of the car values, above the first tile
    ui::Element* syncPage = nullptr;          // the sync overlay; carries a fade group
    ui::Element* syncLoad = nullptr;
    ui::Element* panelScrim = nullptr;        // dims and covers the page beneath its panels
    EditorParts editor;
    CarPanelParts panels;  // the car panels and the car header (CarPanels.h)
  };
  // Looks the parts up by name below a page view built by the dashboard template.
  static Parts FindParts(const ui::Element& view, ui::Template tileTemplate);

  explicit BoxManager(Parts parts);
  // A dashboard without parts lays nothing out and logs what it cannot do.
  BoxManager();
  ~BoxManager() override;

  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;

  // ---- properties ----
  bool IsStarted() const { return isStarted; }
  void SetIsStarted(bool value) { isStarted = value; }
  const std::string& BoxManagerLayoutName() const { return boxManagerLayoutName; }
  void SetBoxManagerLayoutName(std::string value) { boxManagerLayoutName = std::move(value); }
  const std::string& BoxProductName() const { return boxProductName; }
  void SetBoxProductName(std::string value) { boxProductName = std::move(value); }
  int PageIndex() const { return pageIndex; }
  void SetPageIndex(int value) { pageIndex = value; }
  const std::vector<Box*>& AllManagerBoxes() const { return allManagerBoxes; }

  // ---- tiles and layout ----
  // Makes a tile view for the record (its values copied), sets it up and lays out again.
  void AddLoadedBox(std::shared_ptr<BoxLoaded> loadedBox);
  // The tiles of a loaded page, each added as AddLoadedBox does (its layout run and its
  // car-data request included); every tile's accessible name is made once at the end
  // instead of in each of the runs, which at 64 tiles redo every tile 64 times.
  void AddLoadedBoxes(const std::vector<std::shared_ptr<BoxLoaded>>& loadedBoxes);
  // While a page is being loaded the tiles' accessible names wait for its end.
  bool AccessibleNamesHeld() const { return accessibleNamesHeld; }
  void AddBox(Box* box);
  void RemoveBox(Box* box);
  // The row-flow layout of all tiles; starts one car-data request, redraws every tile
  // and ends with the save trigger.
  void SortBoxes();
  // The save trigger: the save happens when the save symbol's 10 s spin completes.
  void SaveBoxManagerLayout();
  // Bound to the page scroller's position: a pull past the top refreshes.
  void RefreshPage(ui::Vec2 pos);
  void DragStart();
  // Records the pointer x and hands the travel to page navigation (OnSwipeEnded).
  void DragEnd();
  // Asks cloud storage to delete this page's layout document (OnPageRemovalWanted); the
  // dashboard itself changes nothing, the page goes once the deletion is confirmed.
  void RemovePage();

  // ---- events ----
  ui::HandlerList<BoxManager&> OnSaveArmed;
  ui::HandlerList<BoxManager&> OnSaveWanted;
  ui::HandlerList<BoxManager&, float> OnSwipeEnded;
  ui::HandlerList<const std::vector<backend::StoreEntry>&> OnPageRemovalWanted;
  // Whether a panel of the page (the tile sheet, the custom creator, a car panel) is open,
  // raised when that changes: the page indicators, drawn over the page by the main screen,
  // step aside while the scrim covers the page.
  ui::HandlerList<bool> OnPanelOpenChanged;
  bool PanelOpen() const { return panelOpen_; }
  // Shows the scrim while a panel of the page is open and raises OnPanelOpenChanged; the
  // screen calls it too when it shows or hides the delete confirmation.
  void PanelsChanged();

  // ---- car-data feed ----
  // The request routine; hand it to StartRoutine.
  ui::Routine GetRequest(std::string uri);
  // Reads a car-data document into the seven car values.
  void SetCarDataFromRequest(std::string carData);
  // The endpoint URL of the car data.
  std::string CarDataUrl() const;
  // How old the car values are (BoxManagerCarData.cpp); the age line shows it.
  const CarDataAge& CarValuesAge() const { return carValuesAge; }
  // Whether the tiles mark the car values as old (the table in CarDataAge.h).
  bool CarValuesMarkedStale() const { return carValuesStale; }

  float FuelAmount_01() const { return carValues.FuelAmount_01; }
  void SetFuelAmount_01(float value) { carValues.FuelAmount_01 = value; }
  float CurrentSpeed_02() const { return carValues.CurrentSpeed_02; }
  void SetCurrentSpeed_02(float value) { carValues.CurrentSpeed_02 = value; }
  float GPSLocation_03_1() const { return carValues.GPSLocation_03_1; }
  void SetGPSLocation_03_1(float value) { carValues.GPSLocation_03_1 = value; }
  float GPSLocation_03_2() const { return carValues.GPSLocation_03_2; }
  void SetGPSLocation_03_2(float value) { carValues.GPSLocation_03_2 = value; }
  float Temperature_04() const { return carValues.Temperature_04; }
  void SetTemperature_04(float value) { carValues.Temperature_04 = value; }
  float KMOverall_05() const { return carValues.KMOverall_05; }
  void SetKMOverall_05(float value) { carValues.KMOverall_05 = value; }
  float AverageSpeed_06() const { return carValues.AverageSpeed_06; }
  void SetAverageSpeed_06(float value) { carValues.AverageSpeed_06 = value; }

  // The sync overlay: a fade-in and a spin of 1..5 s, then EndSync fades it out.
  void ShowSync();
  // What the save and the sync announce (Runtime::Announce); the cloud storage says
  // whether the backend stored the layout.
  static constexpr const char* SavingText = "Layout wird gespeichert …";
  static constexpr const char* SavedText = "Layout gespeichert";
  static constexpr const char* NotSavedText = "Layout nicht gespeichert";
  static constexpr const char* SyncingText = "Synchronisiere mit dem Auto …";
  static constexpr const char* SyncedText = "Synchronisiert";
  void EndSync();

  // ---- the back key (BoxManagerBackKey.cpp) ----
  // What the back key (Esc) does on this dashboard: it presses the close control of the
  // topmost thing open, one per key, so the move, the flags and the log lines are those of
  // a press on that control; answers whether it closed something. Topmost first:
  //
  //   open                                    | close control pressed
  //   ----------------------------------------|------------------------------------------
  //   the score panel (opened from this page) | its "X" (the app's panel, over every page)
  //   ---- the rest only while this page is the one in view ----
  //   the delete confirmation                 | "Abbrechen"
  //   a car panel (history, e-fuel, fuel, car,| its "X"
  //   entertainment, navigation, map, appts.) |
  //   the custom creator's data choice        | "Fertig" of the choice
  //   the custom tile creator                 | its "X"
  //   the tile creator sheet                  | its "X"
  //   the notice of another device's change   | its "X" (decide later)
  //   edit mode                               | "Fertig": edit mode ends as by the button
  // With none of them open it answers false and the next handler is asked (in the end the
  // app quits).
  bool CloseTopmost();

  // ---- car panels (BoxManagerPanels.cpp; opened and closed by the tiles' buttons) ----
  // Each opens its panel to -(H / 20), or closes it, over 0.4 s; see BoxManagerPanels.cpp.
  void ManageContentMapsView();
  void ManageContentEntertainmentView();
  void ManageContentFuelView();
  void ManageContentCarView();
  void ManageContentScoreView();
  void ManageContentMapView();
  void ManageContentAppointmentView();
  void ManageContentEFuelView();
  // The car's history ("Verlauf", opened from the car panel): on opening it shows this
  // page's readings (history::HistoryPanel on the panel).
  void ManageContentHistoryView();
  // Prepares the car panel when it opens: gauge, fuel text, first category.
  void InitCarContent();
  // The category handler on OnCarContentToggl: shows the rows and status of the toggle's
  // category when it turns on.
  void CarContentToggled(ui::Toggle* toggle, bool on);
  // The car header from the first character of the layout name.
  void SetCarHeader();
  ui::HandlerList<ui::Toggle*, bool> OnCarContentToggl;
  std::vector<std::vector<CarContentAppointments>> carContents = MakeServiceHistory();
  bool isAppViewOpen = false;
  bool isCarViewOpen = false;
  bool isScoreViewOpen = false;
  bool isMapViewOpen = false;
  bool isEnterViewOpen = false;
  bool isMapsViewOpen = false;
  bool isFuelViewOpen = false;
  bool isEFuelViewOpen = false;
  bool isHistoryViewOpen = false;

  // ---- fuel prices (BoxManagerFuel.cpp) ----
  // Requests the station list for the current position.
  void LoadFuelData();
  // The request routine; hand it to StartRoutine.
  ui::Routine LoadFuelMap(std::string url);
  // Fills the station rows of both fuel panels from a station-list page.
  void LoadWebsiteData(const std::string& html);
  // The station-list URL for the current position.
  std::string FuelDataUrl() const;

  // ---- tile editor (BoxManagerEditor.cpp) ----
  // Flips the process-wide edit mode and shows or hides this dashboard's edit controls
  // and the edit overlays of its tiles.
  void EnableBoxEditor();
  // Moves the tile creator sheet up to (-H) / 40 or down to -H - 350 over 0.4 s.
  void BoxCreator();
  // Adds a copy of ready-made tile `index` (0..8) and closes the sheet.
  void AddPremadeBox(int index);
  // Shows or hides the custom tile creator panel (fade and move together).
  void ManageCreatorPanel();
  void SetCustomWidth(float width);
  void SetCustomHeight(float height);
  void SetCustomColor(int color);
  void SetCustomIcon(std::string icon);
  // Sets the working title; no preview update.
  void SetCustomName(std::string name);
  void ManageDataSelectPanel();
  // Adds the working record as a data tile, hides the panel, closes the sheet, resets.
  void CreateCustomBox();
  void ResetCreator();
  // A tile of random width, height and icon, owned by this dashboard.
  void AddRandomBox();
  // Whether the page holds as many tiles as one layout document may.
  bool AtTileLimit() const;

  bool isBoxCreatorOpen = false;
  ui::FadeGroup* creatorPanel = nullptr;  // looked up on the panel at start-up
  bool isCreatorPanel = false;
  std::shared_ptr<BoxLoaded> currentCustomBox;
  std::shared_ptr<std::vector<int32_t>> dataInts;
  ui::HandlerList<ui::Toggle*, bool> OnDataToggle;
  ui::FadeGroup* customBoxNameInput = nullptr;  // looked up on the title input at start-up
  ui::HandlerList<const std::string&> OnInputName;
  bool isPanelUp = false;
  float creatorTimer = 0;

  // The elements it was made with; read-only.
  const Parts& GetParts() const { return parts; }

  // ---- scene-given settings ----
  float boxPadding = 50;
  float startDistance = 680;

  // ---- state ----
  float paddings = 0;
  float startTimer = 0;
  float posX_Start = 0;
  float posX_End = 0;
  std::string requestdata;
  bool canRefresh = false;
  float refreshTimer = 0;
  std::vector<std::shared_ptr<BoxLoaded>> premadeBoxes;

 private:
  bool panelOpen_ = false;
  float RowHeight(int tallCount) const;
  // A fresh tile view under the container at (0, 0) with the size and scale 1.
  Box* CreateTileView(ui::Vec2 size);
  void MovePanel(ui::Element* panel, bool& open, bool fuelPanel);
  // Whether this page view is the page on the screen (its centre within the screen).
  bool InView() const;
  ui::InputDispatcher::BackHandlerId backHandler_ = 0;
  void WireCarContent();
  void FillScorePanel(const ScorePanelParts& score);
  // Lives as long as the dashboard: controls outside its page (the shared score panel's
  // close control) call it only while this has not expired.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  void AdvanceStartGuard(float deltaTime);
  void AdvanceRefreshLock(float deltaTime);
  // Car values on screen (BoxManagerCarData.cpp).
  void AdvanceCarDataInterval(float deltaTime);
  void ShowArrivedCarValues(int valuesRead, bool changed);
  void ShowCarDataFailure();
  void RecordCarValues();
  void ShowCarDataAge();
  // Re-marks the tiles when the values' age crosses the line of the table.
  void MarkStaleValues();
  // Tile editor internals (BoxManagerEditor.cpp).
  void StartEditorToggles();
  void StartEditorTitle();
  void AdvanceCreatorRearm(float deltaTime);
  void UpdateVisualCustomBox();
  void HandleDataToggle(ui::Toggle* toggle, bool isOn);
  void HandleInputName(const std::string& text);
  void UpdateTileLimit();

  Parts parts;
  std::vector<Box*> allManagerBoxes;
  std::string boxManagerLayoutName;
  std::string boxProductName;
  int pageIndex = 0;
  bool isStarted = false;
  // Whether "saving" was announced for the spin that runs now.
  bool savingAnnounced = false;
  vehicle::CarValues carValues;
  CarDataAge carValuesAge;
  float carDataTimer = 0;  // frame time since the last request of the car-data interval
  bool carValuesStale = false;
  bool accessibleNamesHeld = false;
};

}  // namespace vornik::dashboard
