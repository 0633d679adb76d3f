/*
 * Drives the horizontal strip of product pages and the add-product panel that creates new ones. A
 * page's view, dashboard and indicator are built here and handed to strip_, whose lists the
 * navigation then reads by index. Moves between slides run through the indicators: switching one
 * on raises an event whose handler places the pages left, in view or right. In the panel, typing
 * clears an earlier acceptance, a check sets it again, and creating a page closes the panel, whose
 * finished closing move then leads to the newest page. Start has to run before the indicator and
 * typing events have an effect and before a standard layout is there to create from.
 */
#include "pages/PageManager.h"

#include <algorithm>

#include "dashboard/BoxLoaded.h"
#include "dashboard/BoxManager.h"
#include "pages/Pages.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/MainScreenParts.h"

namespace vornik::pages {

namespace {

// The page limit counts registered dashboards, not the strip's views.
std::size_t DashboardCount() { return dashboard::BoxManager::allBoxManagers.size(); }

// Searches depth first: the element itself, then each child with its whole subtree, in child
// order. Null means that no toggle exists anywhere below, and AddToggle then puts one on the
// indicator itself.
ui::Toggle* ToggleOf(ui::Element& indicator) {
  if (ui::Toggle* toggle = indicator.GetToggle()) return toggle;
  for (std::size_t i = 0; i < indicator.ChildCount(); ++i) {
    if (ui::Toggle* toggle = ToggleOf(indicator.Child(i))) return toggle;
  }
  return nullptr;
}

}  // namespace

PageManager::Parts PageManager::FindParts(ui::PartFinder& find) {
  namespace names = screens::main_parts;
  Parts found;
  found.pageParent = find.Find<ui::Element>(names::PageParent);
  found.pageCreatorPanel = find.Find<ui::Element>(names::PageCreatorPanel);
  // Looked up under the panel's own name: the same element is fetched once as an element and once
  // as its fade group. The add slide and its drag part are paired the same way.
  found.pageCreatorPanelAlpha = find.Find<ui::FadeGroup>(names::PageCreatorPanel);
  // Searched with the panel as the starting point, so pageCreatorPanel has to be filled before
  // this line.
  found.closeButton = find.Find<ui::Button>(found.pageCreatorPanel, names::CloseButton);
  found.serialInput = find.Find<ui::TextInput>(names::SerialInput);
  found.createButton = find.Find<ui::Button>(names::CreateButton);
  found.checkButton = find.Find<ui::Button>(names::CheckButton);
  found.agbToggle = find.Find<ui::Toggle>(names::AgbToggle);
  found.addSlide = find.Find<ui::Element>(names::AddSlide);
  found.addSlideDrag = find.Find<ui::Draggable>(names::AddSlide);
  found.checkImage = find.Find<ui::Image>(names::CheckImage);
  found.checkImageInner = find.Find<ui::Image>(names::CheckImageInner);
  found.toggleGroup = find.Find<ui::ToggleGroup>(names::ToggleGroup);
  found.toggleParent = find.Find<ui::Element>(names::ToggleParent);
  found.addPage_Toggle = find.Find<ui::Toggle>(names::AddPageToggle);
  found.check_feedback = find.Find<ui::Text>(names::CheckFeedback);
  found.addPageButton = find.Find<ui::Button>(names::AddPageButton);
  found.pageMaxInfo = find.Find<ui::Text>(names::PageMaxInfo);
  return found;
}

// The three handlers added here do nothing; the working ones follow in Start. BindPanelControls
// dereferences the parts at once, so the controls it binds must not be null.
PageManager::PageManager(Parts found, Setup given) : setup_(std::move(given)), parts_(found) {
  OnInputSN.Add([](std::string) {});
  OnTogglePage.Add([](ui::Toggle*, bool) {});
  OnToggleAddPage.Add([](bool) {});
  BindPanelControls();
}

PageManager::~PageManager() = default;

// The controls that act from the first frame on, before the manager starts: the add
// slide's swipe and plus, and the add-product panel's buttons and terms.
void PageManager::BindPanelControls() {
  // The position passed by the drag is ignored, because DragStart and DragEnd read the pointer
  // from the input themselves.
  parts_.addSlideDrag->OnBeginDrag.Add([this](ui::Vec2) { DragStart(); });
  parts_.addSlideDrag->OnEndDrag.Add([this](ui::Vec2) { DragEnd(); });
  parts_.addPageButton->AddAction([this] { ManagePageCreator(); });
  parts_.closeButton->AddAction([this] { ManagePageCreator(); });
  parts_.checkButton->AddAction([this] { Check(); });
  // The terms may be ticked before or after the serial check, so a change here re-evaluates the
  // create button too.
  parts_.agbToggle->OnValueChanged.Add([this](bool) { SimpleCheck(); });
  parts_.createButton->AddAction([this] { CreatePage(); });
}

void PageManager::Start() {
  // The back key closes the open add-product panel as a tap on its "X" does.
  backHandler_ = GetRuntime().Input().AddBackHandler([this] {
    // With the panel closed the handler answers false, so the key is not used up here.
    if (!panel_.isOpen) return false;
    GetRuntime().Input().FocusControl(nullptr, false);
    ManagePageCreator();
    return true;
  });
  pageKeyHandler_ = GetRuntime().Input().AddPageKeyHandler([this](int step) { return HandlePageKey(step); });
  parts_.checkButton->SetInteractable(true);
  // Decoded once and kept for each later CreatePage. A document that cannot be parsed is only
  // logged; standardLayout then keeps its default value and the rest of Start still runs.
  dashboard::CloudBoxParse parsed = dashboard::ParseCloudBox(creation_.readData);
  if (parsed.document) {
    creation_.standardLayout = std::move(*parsed.document);
  } else {
    Log::Write("Standard layout could not be read: " + parsed.error);
  }
  OnTogglePage.Add([this](ui::Toggle* toggle, bool isOn) { HandleTogglePage(toggle, isOn); });
  OnToggleAddPage.Add([this](bool isOn) { HandleToggleAddPage(isOn); });
  // The toggle's change goes through the public event instead of straight to the handler, so other
  // subscribers of OnToggleAddPage hear it as well. The serial input and the page indicators are
  // wired in the same way.
  parts_.addPage_Toggle->OnValueChanged.Add([this](bool isOn) { OnToggleAddPage.Raise(isOn); });
  OnInputSN.Add([this](std::string text) { HandleSerialInput(text); });
  parts_.serialInput->OnValueChanged.Add([this](const std::string& text) { OnInputSN.Raise(text); });
}

// ---------------------------------------------------------------------------------------
// Pages

void PageManager::AddPage(std::shared_ptr<Page> page, bool loadState) {
  if (page == nullptr) return;
  ui::Element& view = GetRuntime().Instantiate(setup_.dashboardTemplate, *parts_.pageParent,
                                               screens::main_parts::PagePrefix + page->LayoutName);
  view.SetScale({1, 1});
  view.SetAnchoredPosition({0, 0});
  view.SetRotationZ(0);
  view.SetOffsetMin({0, 0});
  view.SetOffsetMax({0, 0});

  // The copy's own dashboard, on the view or below it.
  dashboard::BoxManager* boxManager = view.GetComponentInChildren<dashboard::BoxManager>();
  // The half-built page is undone completely: the copied view goes, and so does the serial number
  // that was appended in advance. If that number stayed, serialNumbers would be one longer than
  // the other lists and their indexes would no longer match.
  if (boxManager == nullptr) {
    Log::Write("Page template carries no dashboard: " + page->LayoutName);
    GetRuntime().Destroy(view);
    strip_.DropPendingSerialNumber(page->LayoutName);
    return;
  }
  boxManager->SetIsStarted(loadState);
  boxManager->SetBoxManagerLayoutName(page->LayoutName);
  boxManager->SetBoxProductName("");
  boxManager->OnSwipeEnded.Add(
      [this](dashboard::BoxManager& swiped, float travel) { HandleDashboardSwipe(swiped, travel); });
  // The indicator row is drawn over the pages: it steps aside while a page's scrim dims
  // and covers everything beneath that page's panel.
  boxManager->OnPanelOpenChanged.Add([this](bool open) { parts_.toggleGroup->GetElement().SetActive(!open); });
  boxManager->AddLoadedBoxes(page->AllPageBoxes);

  // The indicator is made before the strip takes the page, because AddToggle derives its position
  // from the number of indicators already listed.
  ui::Toggle* indicator = AddToggle();
  // The page is moved into the strip, so its name and tile records have to be read above this
  // line. The pages before the new one then go left: with newIndex 2, pages 0 and 1.
  int newIndex = strip_.Add(std::move(page), &view, indicator, boxManager);
  for (int i = 0; i < newIndex; ++i) {
    SlidePageOutLeft(i);
  }
  // All indicators are done again, not just the new one, because the page total is part of each
  // accessible name.
  SortToggles();
}

void PageManager::CreatePage() {
  if (DashboardCount() >= MaxPages) return;
  // A number that is already listed is not appended a second time. A new one has to be appended
  // before AddPage, which expects the number of the page it builds to be waiting in the strip.
  if (std::find(serialNumbers.begin(), serialNumbers.end(), panel_.currentSerialNumber) == serialNumbers.end()) {
    Log::Write("Add SN: " + panel_.currentSerialNumber);
    strip_.AppendSerialNumber(panel_.currentSerialNumber);
  }
  creation_.tempList.clear();
  // The records are decoded anew for each page instead of reusing the list left by the previous
  // creation.
  creation_.tempList = dashboard::DecodeRecords(creation_.standardLayout, dashboard::IconRule::AsIs).records;
  Log::Write("Create page with serial: " + panel_.currentSerialNumber);
  AddPage(Page::Create(creation_.tempList, panel_.currentSerialNumber), false);
  // Set before the closing starts, because HandlePageCreatorClosed reads it to tell a closing
  // after a creation from a plain one. ManagePageCreator flips the panel, which is open while its
  // create button is in use.
  panel_.isClose = true;
  ManagePageCreator();
}

// An index outside the list is ignored. The slot leaves the strip's lists before its view and
// indicator are destroyed, so the slides below work on the remaining pages with their new indexes.
void PageManager::RemovePage(int index) {
  if (!IsPageIndex(index)) return;
  PageSlot removed = strip_.Erase(static_cast<std::size_t>(index));
  GetRuntime().Destroy(*removed.view);
  removed.indicator->SetGroup(nullptr);
  GetRuntime().Destroy(removed.indicator->GetElement());

  // Page 0 is shown next, so all later pages belong on the right. Without this, a page that had
  // been passed earlier would still stand on the left and come in from the wrong side.
  for (int i = 1; i < static_cast<int>(allPageViews.size()); ++i) {
    SlidePageOutRight(i);
  }
  slides_.currentActivePageIndex = 0;
  // If the last remaining page was removed, this finds neither indicator nor view and moves
  // nothing; CheckPageCount is what brings in the add slide then.
  SlidePageIn(0);
  SortToggles();
}

void PageManager::CheckPageCount() {
  if (Pages::allPages.empty()) SlidePageIn(-1);
}

// Runs whenever the add slide is brought in, so text and button follow the current count: with 4
// dashboards the plus works, with 5 it is disabled and the limit text shows.
void PageManager::ShowLimitDisplay() {
  bool canAdd = DashboardCount() < MaxPages;
  parts_.addPageButton->SetInteractable(canAdd);
  parts_.pageMaxInfo->SetText(canAdd ? InviteText : LimitText);
}

// ---------------------------------------------------------------------------------------
// Navigation

float PageManager::SlideWidth() const { return parts_.addSlide->LocalRect().width; }

// The target x is 0 for the slide in view, minus one slide width for those on the left and plus
// one for those on the right.
void PageManager::SlideTo(ui::Element& element, float x) { ui::MoveX(element, x, SlideSeconds); }

// False for -1, the add slide, so the slide-out methods leave it alone.
bool PageManager::IsPageIndex(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < allPageViews.size();
}

int PageManager::LastPageIndex() const { return static_cast<int>(allPageViews.size()) - 1; }

void PageManager::SlidePageOutLeft(int index) {
  if (IsPageIndex(index)) SlideTo(*allPageViews[static_cast<std::size_t>(index)], -SlideWidth());
}

void PageManager::SlidePageOutRight(int index) {
  if (IsPageIndex(index)) SlideTo(*allPageViews[static_cast<std::size_t>(index)], SlideWidth());
}

void PageManager::SlidePageIn(int index) {
  if (index == -1) {
    SlideTo(*parts_.addSlide, 0);
    // Switching it on runs the add-slide indicator handler, which calls this once more;
    // that inner call finds the indicator on already, so the nesting stops there.
    parts_.addPage_Toggle->SetIsOn(true);
    ShowLimitDisplay();
    return;
  }
  // Set before the indicator is switched on, since that can re-enter this method through
  // HandleTogglePage. An index without an indicator falls back to the first page: 7 with three
  // pages shows page 0.
  slides_.currentActivePageIndex = index;
  if (index >= 0 && static_cast<std::size_t>(index) < allToggles.size()) {
    allToggles[static_cast<std::size_t>(index)]->SetIsOn(true);
  } else if (!allToggles.empty()) {
    allToggles.front()->SetIsOn(true);
    slides_.currentActivePageIndex = 0;
  }
  if (IsPageIndex(slides_.currentActivePageIndex)) {
    SlideTo(*allPageViews[static_cast<std::size_t>(slides_.currentActivePageIndex)], 0);
  }
}

void PageManager::SlidePageLeft(int index) {
  if (index == -1) {
    Log::Write("Error, cant slide addPage left");
    return;
  }
  // With three pages, index 2 leads to the add slide, while index 1 moves page 1 out to the left
  // and brings in page 2.
  if (index == LastPageIndex()) {
    // The last page itself leaves through the add-slide indicator's handler.
    SlidePageIn(-1);
    return;
  }
  if (IsPageIndex(index)) SlideTo(*allPageViews[static_cast<std::size_t>(index)], -SlideWidth());
  SlidePageIn(index + 1);
}

void PageManager::SlidePageRight(int index) {
  if (index == 0) return;
  if (index == -1) {
    SlideTo(*parts_.addSlide, SlideWidth());
    // Leaving the add slide always ends with the panel closed.
    panel_.isOpen = true;
    // ManagePageCreator flips the state, so with the flag forced to true it takes the closing
    // branch even if the panel was closed already.
    ManagePageCreator();
    // The last page comes in: with three indicators, index 2. With none the result is -1 and the
    // add slide returns to its place.
    SlidePageIn(static_cast<int>(allToggles.size()) - 1);
    return;
  }
  if (IsPageIndex(index)) SlideTo(*allPageViews[static_cast<std::size_t>(index)], SlideWidth());
  SlidePageIn(index - 1);
}

void PageManager::HandleTogglePage(ui::Toggle* toggle, bool isOn) {
  // Switching one indicator on also switches another off; reacting to the off event as well would
  // arrange the strip around the page being left.
  if (!isOn) return;
  auto found = std::find(allToggles.begin(), allToggles.end(), toggle);
  // An indicator is not in the list until the strip has taken its page, so an event raised before
  // that moves nothing.
  if (found == allToggles.end()) return;
  auto changed = found - allToggles.begin();
  for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(allToggles.size()); ++k) {
    // Places all pages relative to the chosen one, so a jump over several pages leaves none in
    // between: with indicator 1 of four, page 0 goes left and pages 2 and 3 go right.
    if (k == changed) {
      SlidePageIn(static_cast<int>(k));
    } else if (k < changed) {
      SlidePageOutLeft(static_cast<int>(k));
    } else {
      SlidePageOutRight(static_cast<int>(k));
    }
  }
}

void PageManager::HandleToggleAddPage(bool isOn) {
  if (!isOn) return;
  SlidePageIn(-1);
  // The add slide stands behind the last page, so all pages belong on its left.
  for (std::size_t k = 0; k < allToggles.size(); ++k) {
    SlidePageOutLeft(static_cast<int>(k));
  }
}

ui::Toggle* PageManager::AddToggle() {
  auto before = static_cast<float>(allToggles.size());
  ui::Element& indicator =
      GetRuntime().Instantiate(setup_.indicatorTemplate, *parts_.toggleParent, screens::main_parts::PageIndicator);
  // Each indicator takes 20 + 45 = 65 units and the row starts one step left of zero: the first
  // stands at -65, the second at 0, the third at 65. SortToggles uses the same formula.
  indicator.SetAnchoredPosition({(slides_.togglePadding + IndicatorWidth) * (before - 1), 0});
  indicator.SetScale({1, 1});
  indicator.SetRotationZ(0);
  ui::Toggle* toggle = ToggleOf(indicator);
  if (toggle == nullptr) toggle = &indicator.AddToggle();
  toggle->SetGroup(parts_.toggleGroup);
  // The toggle is captured because its own event carries just the new state, while
  // HandleTogglePage needs to know which indicator changed.
  toggle->OnValueChanged.Add([this, toggle](bool isOn) { OnTogglePage.Raise(toggle, isOn); });
  return toggle;
}

void PageManager::SortToggles() {
  const std::string pageCount = std::to_string(allToggles.size());
  for (std::size_t k = 0; k < allToggles.size(); ++k) {
    float x = (slides_.togglePadding + IndicatorWidth) * (static_cast<float>(k) - 1);
    allToggles[k]->GetElement().SetAnchoredPosition({x, 0});
    allToggles[k]->GetElement().SetAccessibleName("Seite " + std::to_string(k + 1) + " von " + pageCount);
  }
}

void PageManager::HandleDashboardSwipe(dashboard::BoxManager& dashboard, float travel) {
  // Travel is positive for a finger moving left. The comparison is strict, so exactly 300 does
  // nothing. The page index is asked at the time of the swipe, as it shifts when an earlier page
  // is removed.
  if (travel > SwipeThreshold) {
    Swipe(dashboard.PageIndex(), 1);
  } else if (travel < -SwipeThreshold) {
    Swipe(dashboard.PageIndex(), -1);
  }
}

void PageManager::DragStart() { slides_.posX_Start = GetRuntime().Input().PointerPosition().x; }

void PageManager::DragEnd() {
  slides_.posX_End = GetRuntime().Input().PointerPosition().x;
  // Start minus end, so a move to the right is negative: from x 100 to 450 gives -350, which
  // passes the threshold and leads back to the last page. A move to the left is ignored, as
  // nothing follows the add slide.
  float travel = slides_.posX_Start - slides_.posX_End;
  if (travel < -SwipeThreshold) Swipe(-1, -1);
}

// What a swipe from the slide `index` (-1: the add slide) does: step +1 is a finger moving
// left (on to the next page, past the last one to the add slide), -1 moving right (back;
// from the add slide to the last page). There is nothing after the add slide nor before
// the first page. Answers whether the strip moved.
bool PageManager::Swipe(int index, int step) {
  if (step > 0) {
    if (index == -1) return false;
    SlidePageLeft(index);
    return true;
  }
  if (index == 0) return false;
  SlidePageRight(index);
  return true;
}

int PageManager::SlideInView() const {
  // The indicator is asked first because currentActivePageIndex keeps the last page's index while
  // the add slide is in view.
  if (parts_.addPage_Toggle->IsOn()) return -1;
  return IsPageIndex(slides_.currentActivePageIndex) ? slides_.currentActivePageIndex : -1;
}

// An arrow key swipes the slide in view, when a swipe at the screen's centre would reach
// that slide's swipe area (the add slide, or the dashboard's scroller), so nothing covers
// it there: no open panel, sheet or sync overlay.
bool PageManager::HandlePageKey(int step) {
  const int index = SlideInView();
  const ui::Element* surface = nullptr;
  if (index == -1) {
    surface = parts_.addSlide;
  } else if (static_cast<std::size_t>(index) < DashboardCount()) {
    const dashboard::BoxManager& dashboard = *dashboard::BoxManager::allBoxManagers[static_cast<std::size_t>(index)];
    surface = dashboard.GetParts().mainBoxContainer->Parent();
  }
  const ui::Vec2 centre{ui::Runtime::ScreenWidth / 2.0f, static_cast<float>(GetRuntime().ScreenHeight()) / 2};
  // The surface stays null when no dashboard exists for the index. Otherwise the drag target at
  // the screen's centre has to be exactly this slide's surface, or the key is reported as not
  // handled.
  if (surface == nullptr || GetRuntime().Input().DragTargetAt(centre) != surface) return false;
  return Swipe(index, step);
}

void PageManager::OnDestroy() {
  // Both handlers capture this manager, so they have to be gone from the input before it is.
  GetRuntime().Input().RemoveBackHandler(backHandler_);
  GetRuntime().Input().RemovePageKeyHandler(pageKeyHandler_);
}

// ---------------------------------------------------------------------------------------
// Add-product panel

void PageManager::ManagePageCreator() {
  int height = GetRuntime().ScreenHeight();
  if (!panel_.isOpen) {
    // Opening also empties the entry and the feedback, so nothing from an earlier visit remains.
    ui::FadeTo(*parts_.pageCreatorPanelAlpha, 1, PanelSeconds);
    // Integer division: truncates toward zero, as the panel positions are whole numbers.
    ui::MoveY(*parts_.pageCreatorPanel, static_cast<float>(height / -20), PanelSeconds);
    parts_.check_feedback->SetText(" ");
    parts_.serialInput->SetText("");
  } else {
    ui::FadeTo(*parts_.pageCreatorPanelAlpha, 0, PanelSeconds);
    // Moves the panel below the screen by its height plus 350: at a height of 1920 to -2270. The
    // follow-up waits for the end of the move, so the strip does not slide while the panel is
    // still leaving.
    ui::MoveY(*parts_.pageCreatorPanel, static_cast<float>(-height - 350), PanelSeconds).OnComplete([this] {
      HandlePageCreatorClosed();
    });
  }
  // Uses the state after the flip, which happens on the next line. From then on isOpen describes
  // where the panel is heading, even while its move still runs.
  GetRuntime().Input().SetDialogOpen(*parts_.pageCreatorPanel, !panel_.isOpen);
  panel_.isOpen = !panel_.isOpen;
}

void PageManager::HandlePageCreatorClosed() {
  // A panel closed by its X or the back key stops here and the add slide stays in view.
  if (!panel_.isClose) return;
  // Cleared before SlidePageRight, which closes the panel once more and so leads back into this
  // method; with the flag still set, that would repeat without end.
  panel_.isClose = false;
  parts_.checkImage->SetFillAmount(0);
  parts_.checkImageInner->GetElement().SetScale({0, 0});
  SlidePageRight(-1);
  parts_.check_feedback->SetText(" ");
  parts_.serialInput->SetText("");
}

// An acceptance holds just for the exact text that was checked, so any edit withdraws it and locks
// the create button until the next check.
void PageManager::HandleSerialInput(const std::string& text) {
  panel_.currentSerialNumber = text;
  parts_.checkButton->SetInteractable(true);
  parts_.createButton->SetInteractable(false);
  parts_.check_feedback->SetText(" ");
  panel_.isSerialAccepted = false;
}

void PageManager::Check() {
  panel_.currentSerialNumber = parts_.serialInput->GetText();
  parts_.check_feedback->SetText("Überprüfe " + panel_.currentSerialNumber + " ...");
  panel_.isSerialAccepted = false;
  parts_.checkImageInner->GetElement().SetScale({0, 0});
  parts_.checkImage->SetFillAmount(0);
  // Ends a fill left from an earlier check, so that two tweens do not work on the same ring.
  GetRuntime().Tweens().Kill(parts_.checkImage);
  ui::FillTo(*parts_.checkImage, 1, CheckFillSeconds);
  // A number that is part of a known one counts as taken (the empty text is part of any).
  panel_.isAvailible = true;
  for (const std::string& known : serialNumbers) {
    Log::Write(known);
    // Only the typed text is searched for inside the known ones, not the reverse: with "12345"
    // known, "234" counts as taken while "123456" is available.
    if (known.find(panel_.currentSerialNumber) != std::string::npos) panel_.isAvailible = false;
  }
  // Nothing typed is no serial number, also with no page yet: such a page could never be
  // stored (the backend refuses an empty object name) and would be gone after a restart.
  if (panel_.currentSerialNumber.empty()) panel_.isAvailible = false;
  if (panel_.isAvailible) panel_.isSerialAccepted = true;
  // Called directly, so the result replaces the checking text and the slow ring fill before Check
  // returns.
  CheckNetwork();
}

// Does no checking itself: it shows the verdict already held in isSerialAccepted, which has to be
// set beforehand.
void PageManager::CheckNetwork() {
  auto& tweens = GetRuntime().Tweens();
  const bool accepted = panel_.isSerialAccepted;
  const ui::Color color = accepted ? setup_.acceptedColor : NotAvailableColor;
  std::string feedback = accepted ? "Seriennummer '" + panel_.currentSerialNumber + "' ist verfügbar."
                                  : "Du hast das Produkt mit dieser Seriennummer '" + panel_.currentSerialNumber +
                                        "' bereits hinzugefügt.";
  // With no page yet, the usual refusal would claim that the product had already been added, so an
  // empty entry gets its own text.
  if (!accepted && panel_.currentSerialNumber.empty() && serialNumbers.empty()) feedback = EmptySerialText;
  parts_.check_feedback->SetText(feedback);
  // The result shows as a colour and a symbol; the announcement says it.
  GetRuntime().Announce(feedback);
  parts_.checkImageInner->SetSprite(accepted ? setup_.spriteAccepted : setup_.spriteNotAvailible);
  parts_.checkImageInner->SetColor(color);
  parts_.checkImage->SetColor(color);
  tweens.Kill(parts_.checkImage);
  ui::FillTo(*parts_.checkImage, 1, ResultSeconds);
  ui::Element& symbol = parts_.checkImageInner->GetElement();
  tweens.Kill(&symbol);
  // Check has set the symbol's scale to zero, so it grows from nothing to full size.
  ui::ScaleTo(symbol, {1, 1}, ResultSeconds).SetEase(tween::Ease::OutBounce);
  UpdateCreateButton();
}

void PageManager::SimpleCheck() { UpdateCreateButton(); }

// Needs both an accepted number and ticked terms. It runs after each result and each change of the
// terms, so the order in which the user does the two does not matter.
void PageManager::UpdateCreateButton() {
  bool termsAccepted = parts_.agbToggle->IsOn();
  parts_.createButton->SetInteractable(panel_.isSerialAccepted && termsAccepted);
}

}  // namespace vornik::pages
