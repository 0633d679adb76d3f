#include "dashboard/BoxManager.h"

#include <algorithm>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/CreatorSelection.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "screens/parts/DashboardTemplateParts.h"
#include "screens/parts/PageNoticeParts.h"
#include "vehicle/Endpoints.h"

namespace vornik::dashboard {

namespace {

constexpr float StartGuardSeconds = 2;
constexpr float RefreshLockSeconds = 10;
constexpr float SaveFadeSeconds = 0.3f;
constexpr float SaveSpinDegrees = 3600;
constexpr float SaveSpinSeconds = 10;
constexpr float SyncFadeInSeconds = 0.5f;
constexpr float SyncFadeOutSeconds = 0.25f;
constexpr float SyncSpinDegrees = 1500;
constexpr float SyncMinSeconds = 1;
constexpr float SyncMaxSeconds = 5;

}  // namespace

BoxManager::Parts BoxManager::FindParts(ui::PartFinder& find) {
  namespace names = screens::dashboard_parts;
  Parts found;
  found.mainBoxContainer = find.Find<ui::Element>(names::MainBoxContainer);
  found.pageScroll = find.Find<ui::ScrollView>(names::PageScroll);
  found.saveSymbol = find.Find<ui::Element>(names::SaveSymbol);
  found.saveSymbolFade = find.Find<ui::FadeGroup>(names::SaveSymbolFade);
  found.carDataAge = find.Find<ui::Text>(names::CarDataAge);
  found.syncPage = find.Find<ui::Element>(names::SyncPage);
  found.syncFade = find.Find<ui::FadeGroup>(names::SyncPage);
  found.panelScrim = find.Find<ui::Element>(names::PanelScrim);
  found.syncLoad = find.Find<ui::Element>(names::SyncLoad);
  found.pageNotice = find.Find<ui::Element>(screens::notice_parts::Notice);
  found.pageNoticeClose = find.Find<ui::Button>(found.pageNotice, screens::notice_parts::CloseButton);
  found.editor = FindEditorParts(find);
  found.panels = FindCarPanelParts(find);
  return found;
}

BoxManager::BoxManager(Parts withParts, ui::Template tileTemplate, ui::Color previewBlank)
    : parts_(std::move(withParts)) {
  parts_.boxTemplate = std::move(tileTemplate);
  parts_.editor.previewBlank = previewBlank;
  // The preview's empty slot keeps the picture it is built with; each channel's icon is
  // the one its data toggle shows.
  parts_.editor.emptySlotSprite = parts_.editor.previewDataImages[0]->GetSprite();
  for (const ui::Image* icon : parts_.editor.allDataIcons) parts_.editor.allDataSprites.push_back(icon->GetSprite());
  editor_.currentCustomBox = CreatorSelection::NewWorkingRecord();
  editor_.dataInts = CreatorSelection::EmptySlots();
  // Raising a handler list always meets at least this one handler.
  OnDataToggle.Add([](ui::Toggle*, bool) {});
  OnInputName.Add([](const std::string&) {});
  OnCarContentToggl.Add([](ui::Toggle*, bool) {});
  BindControls();
}

BoxManager::~BoxManager() = default;

void BoxManager::EraseFromRegistry(std::size_t index) {
  if (index < dashboards_.size()) dashboards_.erase(dashboards_.begin() + static_cast<std::ptrdiff_t>(index));
}

void BoxManager::DropFromRegistry(const BoxManager* dashboard) { std::erase(dashboards_, dashboard); }

// Start-up, in this order: the car header, the fuel prices, the car-content toggles wired,
// car data requested and the refresh lock opened, the pull-up armed, the data-select
// toggles wired, the save symbol hidden, the title input wired and the creator's fade
// groups looked up, the ready-made tiles built, the back key taken.
void BoxManager::Start() {
  SetCarHeader();
  LoadFuelData();
  WireCarContent();
  RequestCarData();
  carData_.canRefresh = true;
  editor_.isPanelUp = true;
  StartEditorToggles();
  parts_.saveSymbolFade->SetAlpha(0);
  StartEditorTitle();
  editor_.premadeBoxes = MakePremadeBoxes();
  backHandler_ = GetRuntime().Input().AddBackHandler([this] { return CloseTopmost(); });
}

void BoxManager::OnDestroy() { GetRuntime().Input().RemoveBackHandler(backHandler_); }

void BoxManager::Update(float deltaTime) {
  AdvanceStartGuard(deltaTime);
  AdvanceRefreshLock(deltaTime);
  AdvanceCreatorRearm(deltaTime);
  AdvanceCarDataInterval(deltaTime);
  carData_.carValuesAge = carData_.carValuesAge.After(deltaTime);
  MarkStaleValues();
}

void BoxManager::AdvanceStartGuard(float deltaTime) {
  if (!saving_.isStarted) return;
  saving_.startTimer += deltaTime;
  if (saving_.startTimer > StartGuardSeconds) saving_.isStarted = false;
}

void BoxManager::AdvanceRefreshLock(float deltaTime) {
  if (carData_.canRefresh) return;
  carData_.refreshTimer += deltaTime;
  if (carData_.refreshTimer > RefreshLockSeconds) {
    carData_.refreshTimer = 0;
    carData_.canRefresh = true;
  }
}

// ---------------------------------------------------------------- tiles

void BoxManager::AddLoadedBox(std::shared_ptr<BoxLoaded> loadedBox) {
  if (loadedBox == nullptr || loadedBox->boxData == nullptr ||
      loadedBox->boxData->size() < static_cast<std::size_t>(SlotCount)) {
    Log::Write("Tile record without four data slots, not added");
    return;
  }
  Box* box = CreateTileView({loadedBox->width, loadedBox->height});
  if (box == nullptr) return;

  box->SetBoxName(loadedBox->boxName);
  box->SetSpritePath(loadedBox->spritePath);
  std::copy_n(loadedBox->boxData->begin(), SlotCount, box->BoxDataArray()->begin());
  box->SetTypeInt(loadedBox->type);
  box->SetColorInt(loadedBox->color);
  box->SetBoxManager(this);

  box->InitBox({loadedBox->width, loadedBox->height});
  AddBox(box);
  SortBoxes();
}

// Each tile's layout run still asks the car and saves as one added alone; only the
// redraws of the tiles already there wait for the end of the load, where every tile is
// drawn and named once from what it holds then (no frame shows a state in between).
void BoxManager::AddLoadedBoxes(const std::vector<std::shared_ptr<BoxLoaded>>& loadedBoxes) {
  layout_.accessibleNamesHeld = true;
  for (const auto& record : loadedBoxes) AddLoadedBox(record);
  layout_.accessibleNamesHeld = false;
  for (Box* box : layout_.allManagerBoxes) {
    box->RefreshBoxData();
    box->UpdateAccessibleName();
  }
}

Box* BoxManager::CreateTileView(ui::Vec2 size) {
  ui::Element& view =
      GetRuntime().Instantiate(parts_.boxTemplate, *parts_.mainBoxContainer, screens::dashboard_parts::Tile);
  Box* box = view.GetComponent<Box>();
  if (box == nullptr) {
    Log::Write("Tile template carries no tile view");
    GetRuntime().Destroy(view);
    return nullptr;
  }
  view.SetAnchors({0, 1}, {0, 1});
  view.SetPivot({0, 1});
  view.SetAnchoredPosition({0, 0});
  view.SetSizeDelta(size);
  view.SetScale({1, 1});
  return box;
}

void BoxManager::AddBox(Box* box) { layout_.allManagerBoxes.push_back(box); }

void BoxManager::RemoveBox(Box* box) {
  if (std::find(layout_.allManagerBoxes.begin(), layout_.allManagerBoxes.end(), box) != layout_.allManagerBoxes.end()) {
    RecordEditStep();
  }
  std::erase(layout_.allManagerBoxes, box);
}

float BoxManager::RowHeight(int tallCount) const { return tallCount >= 1 ? BoxData::YSize()[1] : BoxData::YSize()[0]; }

// The car is asked first, so the request is on its way while the tiles are drawn from
// the values held now.
void BoxManager::SortBoxes() {
  RequestCarData();
  LayOutBoxes();
  SaveBoxManagerLayout();
}

// Row flow (W container width, p boxPadding, D startDistance, g RowGap):
//
//   step                         | effect
//   -----------------------------|---------------------------------------------------------
//   before each tile             | x += g when the row already holds a tile
//   W < x + width + 2p           | new row: paddings += p, top += row height (400 with a tall
//                                | tile in it, else 200), breaks += 1, x = 0
//   place                        | top-left at (x + p, -(top + p * breaks))
//   height == 400                | the row counts a tall tile
//   last tile                    | top += its own height
//   after                        | x += width; the tile is redrawn (while a page is being
//                                | loaded: once, at the end of the load)
//   end                          | container height = top + D + paddings
void BoxManager::LayOutBoxes() {
  layout_.paddings = 0;
  const ui::Rect rect = parts_.mainBoxContainer->LocalRect();
  parts_.mainBoxContainer->SetSizeDelta({rect.x, 0});

  const float containerWidth = rect.width;
  const float p = layout_.boxPadding;
  const float tallHeight = BoxData::YSize()[1];
  float x = 0;
  float top = layout_.startDistance;
  int breaks = 0;
  int tall = 0;
  for (std::size_t i = 0; i < layout_.allManagerBoxes.size(); ++i) {
    Box* box = layout_.allManagerBoxes[i];
    if (x > 0) x += RowGap;
    if (containerWidth < x + box->Width() + 2 * p) {
      layout_.paddings += p;
      top += RowHeight(tall);
      tall = 0;
      ++breaks;
      x = 0;
    }
    if (ui::Element* view = box->BoxTransform()) {
      view->SetAnchoredPosition({x + p, -(top + p * static_cast<float>(breaks))});
    }
    if (box->Height() == tallHeight) ++tall;
    if (i + 1 == layout_.allManagerBoxes.size()) top += box->Height();
    x += box->Width();
    if (!layout_.accessibleNamesHeld) box->RefreshBoxData();
  }
  const float height = top + layout_.startDistance + layout_.paddings;
  parts_.mainBoxContainer->SetSizeDelta({parts_.mainBoxContainer->SizeDelta().x, height});
  UpdateTileLimit();
}

// The save waits for the spin of the save symbol: every call restarts the 10 s spin, so
// only the last change within 10 s saves.
void BoxManager::SaveBoxManagerLayout() {
  if (saving_.isStarted) return;
  auto& tweens = GetRuntime().Tweens();
  // Said once per run of changes: a change within the spin restarts it silently.
  if (!saving_.savingAnnounced) {
    saving_.savingAnnounced = true;
    GetRuntime().Announce(SavingText);
  }
  OnSaveArmed.Raise(*this);
  tweens.Kill(parts_.saveSymbolFade);
  ui::FadeTo(*parts_.saveSymbolFade, 1, SaveFadeSeconds);
  tweens.Kill(parts_.saveSymbol);
  ui::RotateBy(*parts_.saveSymbol, SaveSpinDegrees, SaveSpinSeconds).OnComplete([this] {
    saving_.savingAnnounced = false;
    if (OnSaveWanted.Count() > 0) {
      OnSaveWanted.Raise(*this);  // the storage announces the result when the backend answers
    } else {
      Log::Write("No cloud storage; layout of " + page_.boxManagerLayoutName + " not saved");
      GetRuntime().Announce(NotSavedText);
    }
    ui::FadeTo(*parts_.saveSymbolFade, 0, SaveFadeSeconds);
  });
}

// Both pulls are tested on every call: past the top refreshes (at most once per lock),
// past the bottom toggles the tile creator sheet (at most once per re-arm, never in edit
// mode).
void BoxManager::RefreshPage(ui::Vec2 pos) {
  if (pos.y > 1 && carData_.canRefresh) {
    carData_.canRefresh = false;
    SortBoxes();
  }
  if (pos.y < -0.5f && !Box::edit && editor_.isPanelUp) {
    editor_.isPanelUp = false;
    Log::Write("OpenPanel");
    BoxCreator();
  }
}

void BoxManager::DragStart() { page_.posX_Start = GetRuntime().Input().PointerPosition().x; }

void BoxManager::DragEnd() {
  page_.posX_End = GetRuntime().Input().PointerPosition().x;
  OnSwipeEnded.Raise(*this, page_.posX_Start - page_.posX_End);
}

void BoxManager::RemovePage() {
  if (OnPageRemovalWanted.Count() == 0) {
    Log::Write("No cloud storage; page " + page_.boxManagerLayoutName + " not removed");
    return;
  }
  backend::StoreEntry entry;
  entry.name = page_.boxManagerLayoutName;
  entry.deleteFlag = true;
  OnPageRemovalWanted.Raise({std::move(entry)});
}

// ---------------------------------------------------------------- car data

std::string BoxManager::CarDataUrl() const {
  return GetRuntime().GetServices().settings.Get<vehicle::Endpoints>().carData + "/zelvana";
}

void BoxManager::RequestCarData() { StartRoutine(GetRequest(CarDataUrl())); }

// A response with an HTTP error status or a failed transfer changes nothing; any other
// response is kept in requestdata and read into the car values.
ui::Routine BoxManager::GetRequest(std::string uri) {
  http::HttpClient* client = GetRuntime().GetServices().http;
  if (client == nullptr) {
    Log::Write("No HTTP client; car data not requested");
    co_return;
  }
  http::Request request;
  request.url = std::move(uri);
  std::shared_ptr<http::PendingRequest> pending = client->Send(std::move(request));
  // Named, not written inside the co_await: see the closure rule in Routine.h.
  auto done = [pending] { return pending->IsDone(); };
  co_await ui::WaitUntil{done};
  const http::Response& response = pending->Result();
  if (response.IsHttpError() || response.IsTransportError()) {
    Log::Write("Error in loading CarData");
    ShowCarDataFailure();
    co_return;
  }
  carData_.requestdata = response.body;
  SetCarDataFromRequest(response.body);
}

void BoxManager::SetCarDataFromRequest(std::string carData) {
  vehicle::CarDataParse parse = vehicle::ParseCarData(carData, carData_.carValues);
  const bool changed = !(parse.values == carData_.carValues);
  carData_.carValues = parse.values;
  if (!parse.complete) Log::Write(parse.error);
  if (parse.valuesRead > 0) RecordCarValues();
  ShowArrivedCarValues(parse.valuesRead, changed);
}

// ---------------------------------------------------------------- sync overlay

void BoxManager::ShowSync() {
  parts_.syncPage->SetActive(true);
  GetRuntime().Announce(SyncingText);
  ui::KillTweens(*parts_.syncPage);
  ui::FadeTo(*parts_.syncFade, 1, SyncFadeInSeconds);
  Random* random = GetRuntime().GetServices().random;
  float seconds =
      random != nullptr ? random->Range(SyncMinSeconds, SyncMaxSeconds) : (SyncMinSeconds + SyncMaxSeconds) / 2;
  ui::RotateBy(*parts_.syncLoad, SyncSpinDegrees, seconds).OnComplete([this] { EndSync(); });
}

void BoxManager::EndSync() {
  ui::KillTweens(*parts_.syncLoad);
  ui::KillTweens(*parts_.syncPage);
  GetRuntime().Announce(SyncedText);
  ui::FadeTo(*parts_.syncFade, 0, SyncFadeOutSeconds).OnComplete([this] { parts_.syncPage->SetActive(false); });
}

}  // namespace vornik::dashboard
