#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dashboard/LayoutDocument.h"
#include "pages/Page.h"
#include "pages/PageStrip.h"
#include "platform/ui/Component.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HandlerList.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Template.h"

namespace vornik::ui {
class Button;
class Draggable;
class Element;
class FadeGroup;
class Image;
class PartFinder;
class Text;
class TextInput;
class Toggle;
class ToggleGroup;
}  // namespace vornik::ui

namespace vornik::dashboard {
class BoxManager;
struct BoxLoaded;
}  // namespace vornik::dashboard

namespace vornik::pages {

// The main screen's page controller: keeps the product pages and their dashboards
// (adding, creating from the standard layout, removing, the five-page limit), moves
// through the horizontal page strip (slides, indicators, swipes on the add slide) and
// runs the add-product panel (open/close, serial check, create button).
//
// The page lists allPageViews, allToggles, serialNumbers, Pages::allPages and
// dashboard::BoxManager::allBoxManagers stay index-aligned: entry k of each belongs to
// page k, whose dashboard has PageIndex k. The page strip (PageStrip) owns them; this
// controller builds a page's view and indicator and hands them to the strip.
//
// What the screen gives: the templates and pictures (Setup) and the screen's elements,
// named after the fields they fill (Parts, screens/parts/MainScreenParts.h), come with the
// manager when the screen attaches it. The manager binds the screen's controls itself.
class PageManager : public ui::Component {
  // Declared first: the lists below refer to it.
  PageStrip strip_;

 public:
  // A product may be added while fewer dashboards than this exist.
  static constexpr std::size_t MaxPages = 5;
  // Width an indicator takes in the row, added to togglePadding.
  static constexpr float IndicatorWidth = 45;
  // A swipe moves the strip only when the pointer travelled more than this.
  static constexpr float SwipeThreshold = 300;
  static constexpr float SlideSeconds = 0.4f;
  static constexpr float PanelSeconds = 0.4f;
  static constexpr float CheckFillSeconds = 10;
  static constexpr float ResultSeconds = 0.3f;

  static constexpr const char* InviteText = "Klicke auf das<br><b>PLUS</b><br>um ein neues Produkt hinzuzufügen.";
  static constexpr const char* LimitText = "Du hast die maximale Anzahl an verfügbaren Produkten erreicht. (5)";
  // Ring and symbol colour of a number that is already on a page.
  static constexpr ui::Color NotAvailableColor = ui::Color::Rgba8(233, 200, 34);
  // What "Prüfen" says with nothing typed and no page yet (with pages, the substring rule
  // already calls the empty entry taken).
  static constexpr const char* EmptySerialText = "Gib zuerst eine Seriennummer ein.";

  // Given with the screen when the manager is made.
  struct Setup {
    ui::Template dashboardTemplate;  // a page view carrying a dashboard; copied once per page
    ui::Template indicatorTemplate;  // one page indicator (a toggle)
    ui::Sprite spriteAccepted;
    ui::Sprite spriteNotAvailible;
    // Colour of ring and symbol for an accepted number.
    ui::Color acceptedColor = ui::Color::Rgba8(46, 170, 90);
  };

  // The screen's elements, found by the names of their fields.
  struct Parts {
    ui::Element* pageParent = nullptr;
    ui::Element* pageCreatorPanel = nullptr;
    ui::FadeGroup* pageCreatorPanelAlpha = nullptr;  // the panel's own fade group
    ui::TextInput* serialInput = nullptr;
    ui::Button* closeButton = nullptr;  // the panel's "X"
    ui::Button* createButton = nullptr;
    ui::Button* checkButton = nullptr;
    ui::Toggle* agbToggle = nullptr;
    ui::Element* addSlide = nullptr;
    ui::Draggable* addSlideDrag = nullptr;  // the swipe on the add slide
    ui::Image* checkImage = nullptr;
    ui::Image* checkImageInner = nullptr;
    ui::ToggleGroup* toggleGroup = nullptr;
    ui::Element* toggleParent = nullptr;
    ui::Toggle* addPage_Toggle = nullptr;
    ui::Text* check_feedback = nullptr;
    ui::Button* addPageButton = nullptr;
    ui::Text* pageMaxInfo = nullptr;
  };
  static Parts FindParts(ui::PartFinder& find);

  PageManager(Parts parts, Setup setup);
  ~PageManager() override;

  // Connects the handlers.
  void Start() override;
  void OnDestroy() override;

  // The parts it was made with; read-only.
  const Parts& GetParts() const { return parts_; }

  // ---- pages ----
  // Builds the page's view, dashboard and indicator and adds them to the strip. A page
  // whose view or dashboard cannot be built is not added, and nothing of it is left.
  void AddPage(std::shared_ptr<Page> page, bool loadState);
  void CreatePage();
  // Takes page `index` out of every page list (its registry entry included) and shows
  // page 0.
  void RemovePage(int index);
  void CheckPageCount();
  const std::vector<std::string>& SerialNumbers() const { return serialNumbers; }
  // Appends a serial number whose page is built next (by a load or by CreatePage).
  void AddSerialNumber(std::string serialNumber) { strip_.AppendSerialNumber(std::move(serialNumber)); }
  PageStrip& Strip() { return strip_; }
  const PageStrip& Strip() const { return strip_; }

  // ---- navigation (index -1 is the add slide) ----
  void SlidePageIn(int index);
  void SlidePageLeft(int index);
  void SlidePageRight(int index);
  void SlidePageOutLeft(int index);
  void SlidePageOutRight(int index);
  void SortToggles();
  // Swipe on the add slide: pointer x at begin and end of the drag.
  void DragStart();
  void DragEnd();
  // A swipe from slide `index` (-1: the add slide): step +1 on, -1 back; whether it moved.
  bool Swipe(int index, int step);
  // The slide in view: a page index, or -1 for the add slide.
  int SlideInView() const;

  // ---- add-product panel ----
  void ManagePageCreator();
  void Check();
  void CheckNetwork();
  void SimpleCheck();

  // ---- the other fields, in the order of the page controller's table: the lists read
  // the strip, the events are open to subscribers, the state is read through its getters
  // and written by the manager's own operations ----
  ui::HandlerList<std::string> OnInputSN;
  const std::vector<std::string>& serialNumbers = strip_.SerialNumbers();
  const std::vector<ui::Element*>& allPageViews = strip_.PageViews();
  const std::vector<ui::Toggle*>& allToggles = strip_.Toggles();
  ui::HandlerList<ui::Toggle*, bool> OnTogglePage;
  ui::HandlerList<bool> OnToggleAddPage;

  bool isOpen() const { return panel_.isOpen; }
  // As if the plus had opened the panel, without its opening move.
  void SetIsOpen(bool value) { panel_.isOpen = value; }
  bool isClose() const { return panel_.isClose; }
  const std::string& currentSerialNumber() const { return panel_.currentSerialNumber; }
  // As if the entry had been typed, without the entry's handler.
  void SetCurrentSerialNumber(std::string value) { panel_.currentSerialNumber = std::move(value); }
  bool isSerialAccepted() const { return panel_.isSerialAccepted; }
  bool isAvailible() const { return panel_.isAvailible; }
  int currentActivePageIndex() const { return slides_.currentActivePageIndex; }
  float posX_Start() const { return slides_.posX_Start; }
  float posX_End() const { return slides_.posX_End; }
  float togglePadding() const { return slides_.togglePadding; }
  const dashboard::CloudBox& standardLayout() const { return creation_.standardLayout; }
  const std::string& readData() const { return creation_.readData; }
  const std::vector<std::shared_ptr<dashboard::BoxLoaded>>& tempList() const { return creation_.tempList; }

 private:
  // ---- state, one private struct per concern ----

  // The add-product panel and the serial number in work.
  struct PanelState {
    bool isOpen = false;
    bool isClose = false;  // closing after a page was created
    std::string currentSerialNumber;
    bool isSerialAccepted = false;
    bool isAvailible = false;  // the entered number is on no page yet
  };
  // The strip's slides, the swipe on the add slide and the indicator row.
  struct SlideState {
    int currentActivePageIndex = 0;
    float posX_Start = 0;  // the pointer's x at the start and at the end of a drag
    float posX_End = 0;
    float togglePadding = 20;
  };
  // What CreatePage builds a new page from.
  struct CreationState {
    std::string readData{dashboard::StandardLayout};  // the standard layout document's text
    dashboard::CloudBox standardLayout;               // decoded from readData when the manager starts
    std::vector<std::shared_ptr<dashboard::BoxLoaded>> tempList;
  };

  void BindPanelControls();
  // Handlers connected when the manager starts.
  void HandleSerialInput(const std::string& text);
  void HandleTogglePage(ui::Toggle* toggle, bool isOn);
  void HandleToggleAddPage(bool isOn);
  // A swipe on a dashboard: on to the next page or back to the previous one.
  void HandleDashboardSwipe(dashboard::BoxManager& dashboard, float travel);
  // The arrow keys: a swipe of the slide in view, unless something covers it.
  bool HandlePageKey(int step);
  // Creates the indicator of the page about to be added.
  ui::Toggle* AddToggle();
  // Runs when the panel's closing move has ended.
  void HandlePageCreatorClosed();

  void ShowLimitDisplay();
  void UpdateCreateButton();
  void SlideTo(ui::Element& element, float x);
  float SlideWidth() const;
  bool IsPageIndex(int index) const;
  int LastPageIndex() const;

  Setup setup_;
  Parts parts_;
  PanelState panel_;
  SlideState slides_;
  CreationState creation_;
  int backHandler_ = 0;     // the back key closes the add-product panel
  int pageKeyHandler_ = 0;  // the arrow keys move between pages
};

}  // namespace vornik::pages
