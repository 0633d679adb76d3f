#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dashboard/BoxLoaded.h"
#include "dashboard/CarDataAge.h"
#include "dashboard/CarPanels.h"
#include "dashboard/EditSteps.h"
#include "dashboard/TileAction.h"
#include "dashboard/TileValues.h"
#include "platform/backend/BackendClient.h"
#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Lifetime.h"
#include "platform/ui/Routine.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Template.h"
#include "vehicle/CarDataParser.h"
#include "vehicle/StationPageScan.h"

namespace vornik::ui {
class PartFinder;
class ScrollView;
class Button;
class Element;
class FadeGroup;
class Image;
class Text;
class TextInput;
class Toggle;
}  // namespace vornik::ui

namespace vornik::score {
struct PublishedScore;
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
  // The storage behind allBoxManagers, written only through the registry operations.
  inline static std::vector<BoxManager*> dashboards_;

 public:
  // Every dashboard of the page strip, in page order; the position is the page index.
  inline static const std::vector<BoxManager*>& allBoxManagers = dashboards_;
  // The registry's three changes. The page strip, which adds and removes the pages, is
  // their one caller and keeps allBoxManagers aligned with its own lists (and renumbers
  // PageIndex).
  static void AppendToRegistry(BoxManager* dashboard) { dashboards_.push_back(dashboard); }
  static void EraseFromRegistry(std::size_t index);
  static void DropFromRegistry(const BoxManager* dashboard);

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
    ui::Element* boxCreator = nullptr;  // the tile creator sheet
    ui::Element* customBoxCreatorPanel = nullptr;
    ui::FadeGroup* creatorPanelFade = nullptr;  // the panel's own fade group
    ui::Element* dataSelectPanel = nullptr;
    std::vector<ui::Toggle*> allDataToggles;  // "dataToggle_k": toggle k selects channel k
    ui::TextInput* customBoxNameInputField = nullptr;
    ui::FadeGroup* titleFade = nullptr;  // the title input's fade group
    std::vector<ui::Button*> xButtons;   // widths in XSize order
    std::vector<ui::Button*> yButtons;   // heights in YSize order
    ui::Element* customBoxPreview = nullptr;
    ui::Image* customBoxPreviewColour = nullptr;  // its image: the colour
    ui::Image* customBoxPreviewImage = nullptr;
    std::vector<ui::Image*> previewDataImages;
    std::vector<ui::Element*> previewDataImagesBackground;  // "previewDataBackground_i"
    ui::Sprite emptySlotSprite;                             // the picture preview slot 0 is built with
    std::vector<ui::Image*> allDataIcons;                   // by channel: the data toggles' icons
    std::vector<ui::Sprite> allDataSprites;                 // and their pictures
    // The edit controls: "Bearbeiten" in the header row, and the bar of edit mode.
    ui::Button* editButton = nullptr;
    ui::Element* deleteButton = nullptr;
    ui::Button* deleteAction = nullptr;
    ui::Element* addButton = nullptr;
    ui::Button* addAction = nullptr;
    ui::Element* doneButton = nullptr;
    ui::Button* doneAction = nullptr;
    ui::Element* undoButton = nullptr;  // "Rückgängig": takes back the session's last change
    ui::Button* undoAction = nullptr;
    ui::Text* deleteConfirmSerial = nullptr;
    ui::Button* confirmDeleteButton = nullptr;
    // The sheet's and the creator's buttons.
    std::vector<ui::Button*> premadeButtons;  // ready-made tile i
    ui::Button* customButton = nullptr;
    ui::Button* randomButton = nullptr;
    std::vector<ui::Button*> colorButtons;  // AColors order
    std::vector<ui::Button*> iconButtons;   // SpriteNames order
    ui::Button* dataButton = nullptr;
    ui::Button* createCustomBoxButton = nullptr;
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
  static EditorParts FindEditorParts(ui::PartFinder& find);

  // The dashboard's elements, each named after its member.
  struct Parts {
    ui::Element* mainBoxContainer = nullptr;  // the tiles' scrollable container
    ui::ScrollView* pageScroll = nullptr;     // its scroller: the pull and swipe gestures
    ui::Template boxTemplate;                 // the tile template (not an element)
    ui::Element* saveSymbol = nullptr;
    ui::FadeGroup* saveSymbolFade = nullptr;  // on the element "saveSymbolFade"
    ui::Text* carDataAge = nullptr;           // the age line of the car values, above the first tile
    ui::Element* syncPage = nullptr;          // the sync overlay
    ui::FadeGroup* syncFade = nullptr;        // and its fade group
    ui::Element* syncLoad = nullptr;
    ui::Element* panelScrim = nullptr;  // dims and covers the page beneath its panels
    // The notice of another device's change (cloud storage opens it, pages/PageNotice.h)
    // and its close control, which the back key presses.
    ui::Element* pageNotice = nullptr;
    ui::Button* pageNoticeClose = nullptr;
    EditorParts editor;
    CarPanelParts panels;  // the car panels and the car header (CarPanels.h)
  };
  // The parts below a page view built by the dashboard template
  // (screens/parts/DashboardTemplateParts.h and the headers of its panels and sheets).
  static Parts FindParts(ui::PartFinder& find);

  // The tile template copies a tile; `previewBlank` is the custom tile preview's colour
  // while none is chosen. Binds every control of the page (BoxManagerControls.cpp).
  BoxManager(Parts parts, ui::Template tileTemplate, ui::Color previewBlank);
  ~BoxManager() override;

  void Start() override;
  void Update(float deltaTime) override;
  void OnDestroy() override;

  // ---- state, one private struct per concern (the fuel prices keep none: their rows
  // are parts) ----

  // The page the dashboard stands for, and the swipes on it.
  struct PageState {
    std::string boxManagerLayoutName;  // the serial number; the name of the layout document
    std::string boxProductName;        // set empty by the page registry; nothing reads it
    int pageIndex = 0;
    float posX_Start = 0;  // the pointer's x at the start and at the end of a drag
    float posX_End = 0;
  };
  // The tiles and their row flow.
  struct LayoutState {
    std::vector<Box*> allManagerBoxes;
    float boxPadding = 50;  // scene-given
    float startDistance = 680;
    float paddings = 0;  // the row-break margins of the last layout run
    // While a page is being loaded the tiles' redraws and accessible names wait for its end.
    bool accessibleNamesHeld = false;
  };
  // The delayed save and the start guard.
  struct SaveState {
    bool isStarted = false;
    float startTimer = 0;
    bool savingAnnounced = false;  // whether "saving" was announced for the spin that runs now
  };
  // The car values of the car-data feed, their age and the refresh lock.
  struct CarDataState {
    vehicle::CarValues carValues;
    std::string requestdata;  // the body of the last reply that was not an error
    bool canRefresh = false;
    float refreshTimer = 0;
    CarDataAge carValuesAge;      // the age line shows it
    float carDataTimer = 0;       // frame time since the last request of the car-data interval
    bool carValuesStale = false;  // whether the tiles mark the car values as old (CarDataAge.h)
  };
  // The car panels: their open flags and the service history they show.
  struct PanelState {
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
    bool panelOpen = false;  // what OnPanelOpenChanged said last
  };
  // The tile editor: the sheet, the custom creator's working record and the pull-up.
  struct EditorState {
    bool isBoxCreatorOpen = false;
    ui::FadeGroup* creatorPanel = nullptr;  // looked up on the panel at start-up
    bool isCreatorPanel = false;
    std::shared_ptr<BoxLoaded> currentCustomBox;
    std::shared_ptr<std::vector<int32_t>> dataInts;
    ui::FadeGroup* customBoxNameInput = nullptr;  // looked up on the title input at start-up
    bool isPanelUp = false;
    float creatorTimer = 0;
    std::vector<std::shared_ptr<BoxLoaded>> premadeBoxes;
    EditSteps steps;  // this edit session's changes, for "Rückgängig"
  };
  // Every concern's state, read-only, for tests and tools.
  struct View {
    const PageState& page;
    const LayoutState& layout;
    const SaveState& saving;
    const CarDataState& carData;
    const PanelState& panels;
    const EditorState& editor;
  };
  View Inspect() const { return {page_, layout_, saving_, carData_, panels_, editor_}; }

  // ---- properties ----
  bool IsStarted() const { return saving_.isStarted; }
  void SetIsStarted(bool value) { saving_.isStarted = value; }
  const std::string& BoxManagerLayoutName() const { return page_.boxManagerLayoutName; }
  void SetBoxManagerLayoutName(std::string value) { page_.boxManagerLayoutName = std::move(value); }
  const std::string& BoxProductName() const { return page_.boxProductName; }
  void SetBoxProductName(std::string value) { page_.boxProductName = std::move(value); }
  int PageIndex() const { return page_.pageIndex; }
  void SetPageIndex(int value) { page_.pageIndex = value; }
  const std::vector<Box*>& AllManagerBoxes() const { return layout_.allManagerBoxes; }
  // Scene-given: the margin at the container's edges and the extra space per row break.
  void SetBoxPadding(float value) { layout_.boxPadding = value; }

  // ---- tiles and layout ----
  // Makes a tile view for the record (its values copied), sets it up and lays out again.
  void AddLoadedBox(std::shared_ptr<BoxLoaded> loadedBox);
  // The tiles of a loaded page, each added as AddLoadedBox does (its re-flow and its
  // car-data request included); every tile's accessible name is made once at the end
  // instead of in each of the runs, which at 64 tiles redo every tile 64 times.
  void AddLoadedBoxes(const std::vector<std::shared_ptr<BoxLoaded>>& loadedBoxes);
  bool AccessibleNamesHeld() const { return layout_.accessibleNamesHeld; }
  void AddBox(Box* box);
  void RemoveBox(Box* box);
  // A re-flow of the page after a change, in three steps: one car-data request, the
  // layout run (LayOutBoxes), the save trigger.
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

  // ---- what the tiles show and run ----
  // The values a tile draws, as they stand now.
  TileValues ValuesForTiles() const;
  // Runs the operation a tile's control was wired to.
  void RunTileAction(TileAction action);

  // ---- events ----
  ui::HandlerList<BoxManager&> OnSaveArmed;
  ui::HandlerList<BoxManager&> OnSaveWanted;
  ui::HandlerList<BoxManager&, float> OnSwipeEnded;
  ui::HandlerList<const std::vector<backend::StoreEntry>&> OnPageRemovalWanted;
  // Whether a panel of the page (the tile sheet, the custom creator, a car panel) is open,
  // raised when that changes: the page indicators, drawn over the page by the main screen,
  // step aside while the scrim covers the page.
  ui::HandlerList<bool> OnPanelOpenChanged;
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

  float FuelAmount_01() const { return carData_.carValues.FuelAmount_01; }
  void SetFuelAmount_01(float value) { carData_.carValues.FuelAmount_01 = value; }
  float CurrentSpeed_02() const { return carData_.carValues.CurrentSpeed_02; }
  void SetCurrentSpeed_02(float value) { carData_.carValues.CurrentSpeed_02 = value; }
  float GPSLocation_03_1() const { return carData_.carValues.GPSLocation_03_1; }
  void SetGPSLocation_03_1(float value) { carData_.carValues.GPSLocation_03_1 = value; }
  float GPSLocation_03_2() const { return carData_.carValues.GPSLocation_03_2; }
  void SetGPSLocation_03_2(float value) { carData_.carValues.GPSLocation_03_2 = value; }
  float Temperature_04() const { return carData_.carValues.Temperature_04; }
  void SetTemperature_04(float value) { carData_.carValues.Temperature_04 = value; }
  float KMOverall_05() const { return carData_.carValues.KMOverall_05; }
  void SetKMOverall_05(float value) { carData_.carValues.KMOverall_05 = value; }
  float AverageSpeed_06() const { return carData_.carValues.AverageSpeed_06; }
  void SetAverageSpeed_06(float value) { carData_.carValues.AverageSpeed_06 = value; }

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
  // Takes back the newest change of this edit session ("Rückgängig"): the page gets the
  // tiles it had before it, re-flowed, and the 10 s save starts again as after any change.
  // Leaving edit mode forgets the session's steps.
  void UndoLastStep();
  static constexpr const char* UndoneText = "Letzte Änderung zurückgenommen";
  ui::HandlerList<ui::Toggle*, bool> OnDataToggle;
  ui::HandlerList<const std::string&> OnInputName;

  // The elements it was made with; read-only.
  const Parts& GetParts() const { return parts_; }

 private:
  // The layout run itself: the row flow of all tiles, each redrawn where it lands, the
  // container sized to them and the tile limit shown; no request, no save.
  void LayOutBoxes();
  float RowHeight(int tallCount) const;
  // A fresh tile view under the container at (0, 0) with the size and scale 1.
  Box* CreateTileView(ui::Vec2 size);
  // Starts one request of the car values through GetRequest.
  void RequestCarData();
  void MovePanel(ui::Element* panel, bool& open, bool fuelPanel);
  // Whether this page view is the page on the screen (its centre within the screen).
  bool InView() const;
  void WireCarContent();
  // The page's controls, bound once when the dashboard is made (BoxManagerControls.cpp).
  void BindControls();
  void BindPageScroll();
  void BindEditControls();
  void BindTileCreatorSheet();
  void BindCustomTileCreator();
  void BindPanelCloseControls();
  // Shows or hides the delete confirmation as the dialog it is.
  void ShowDeleteConfirm(bool shown);
  void FillScorePanel(const ScorePanelParts& score, const score::PublishedScore& published);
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
  // Before a change of the edit session: the tiles as they stand, kept for "Rückgängig".
  void RecordEditStep();
  void UpdateUndo();
  // The page's tiles as records, each with a slot array of its own.
  EditSteps::Tiles TileRecords() const;

  Parts parts_;
  PageState page_;
  LayoutState layout_;
  SaveState saving_;
  CarDataState carData_;
  PanelState panels_;
  EditorState editor_;
  ui::InputDispatcher::BackHandlerId backHandler_ = 0;
  // Controls outside the page (the shared score panel's close control) call back only
  // while the dashboard lives.
  ui::Lifetime lifetime_;
};

}  // namespace vornik::dashboard
