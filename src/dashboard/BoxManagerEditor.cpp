// The tile editor of a dashboard: edit mode, the tile creator sheet, the custom tile
// creator with its live preview, random tiles and the removal of the page.
#include <algorithm>
#include <string>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"
#include "dashboard/BoxManager.h"
#include "dashboard/CreatorSelection.h"
#include "dashboard/LayoutDocument.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/CustomTileCreatorPanelParts.h"
#include "screens/parts/EditControlsParts.h"
#include "screens/parts/TileCreatorSheetParts.h"

namespace vornik::dashboard {

namespace {

// One duration serves the sheet's slide, the creator panel's slide and fade, and the preview's
// resize, so a change here alters all of them together.
constexpr float MoveSeconds = 0.4f;
constexpr float TitleFadeSeconds = 0.2f;
constexpr float WhiteSeconds = 0.1f;
constexpr float ColourSeconds = 0.4f;
constexpr float RearmSeconds = 1;
constexpr int ClosedBelow = 350;  // a closed sheet or panel stands at -H - 350
// Integer division sets the open sheet's height: with a screen height of 800 it stands at -800 /
// 40 = -20, and closed at -800 - 350 = -1150.
constexpr int SheetOpenDivisor = 40;

void SetShown(ui::Element* element, bool shown) { element->SetActive(shown); }

// The parts "<prefix>0" .. "<prefix><count - 1>" within `within`, in that order.
template <class T>
std::vector<T*> FindList(ui::PartFinder& find, const ui::Element* within, const char* prefix, std::size_t count) {
  std::vector<T*> list;
  // An entry's index equals the number in its part name. Callers rely on this, since the index
  // later serves as premade tile, colour, icon or channel number.
  for (std::size_t i = 0; i < count; ++i) list.push_back(find.Find<T>(within, prefix + std::to_string(i)));
  return list;
}

}  // namespace

// ---------------------------------------------------------------- parts, start-up, re-arm

// Each sheet's and panel's parts are looked up within it, so no search walks the sheet's
// previews more than once.
BoxManager::EditorParts BoxManager::FindEditorParts(ui::PartFinder& find) {
  namespace edit = screens::edit_parts;
  namespace sheet_names = screens::sheet_parts;
  namespace creator = screens::creator_parts;
  // Order matters here: the edit bar, the delete confirmation, the sheet and the creator panel are
  // each found first, then passed as the scope in which their own parts are searched.
  EditorParts found;
  found.editButton = find.Find<ui::Button>(edit::EditButton);
  const ui::Element* bar = find.Find<ui::Element>(edit::EditControls);
  // The same named part is taken twice, as an element that EnableBoxEditor shows and hides and as
  // a button that BindEditControls gives its action.
  found.deleteButton = find.Find<ui::Element>(bar, edit::DeleteButton);
  found.deleteAction = find.Find<ui::Button>(bar, edit::DeleteButton);
  found.addButton = find.Find<ui::Element>(bar, edit::AddButton);
  found.addAction = find.Find<ui::Button>(bar, edit::AddButton);
  found.doneButton = find.Find<ui::Element>(bar, edit::DoneButton);
  found.doneAction = find.Find<ui::Button>(bar, edit::DoneButton);
  found.undoButton = find.Find<ui::Element>(bar, edit::UndoButton);
  found.undoAction = find.Find<ui::Button>(bar, edit::UndoButton);
  found.deleteConfirm = find.Find<ui::Element>(edit::DeleteConfirm);
  found.deleteConfirmSerial = find.Find<ui::Text>(found.deleteConfirm, edit::DeleteConfirmSerial);
  found.confirmDeleteButton = find.Find<ui::Button>(found.deleteConfirm, edit::ConfirmDeleteButton);
  found.cancelDeleteButton = find.Find<ui::Button>(found.deleteConfirm, edit::CancelDeleteButton);

  found.boxCreator = find.Find<ui::Element>(sheet_names::Sheet);
  const ui::Element* sheet = found.boxCreator;
  found.premadeButtons = FindList<ui::Button>(find, sheet, sheet_names::PremadeButtonPrefix, PremadeCount);
  found.customButton = find.Find<ui::Button>(sheet, sheet_names::CustomButton);
  found.randomButton = find.Find<ui::Button>(sheet, sheet_names::RandomButton);
  found.tileLimitInfo = find.Find<ui::Element>(sheet, sheet_names::TileLimitInfo);
  found.closeSheetButton = find.Find<ui::Button>(sheet, sheet_names::CloseSheetButton);

  found.customBoxCreatorPanel = find.Find<ui::Element>(creator::Panel);
  const ui::Element* panel = found.customBoxCreatorPanel;
  found.creatorPanelFade = find.Find<ui::FadeGroup>(creator::Panel);
  found.createCustomBoxButton = find.Find<ui::Button>(panel, creator::CreateCustomBoxButton);
  found.dataButton = find.Find<ui::Button>(panel, creator::DataButton);
  // The counts come from the BoxData tables themselves, as they do for the icon, width and height
  // buttons, so BindCustomTileCreator can use a button's index in the matching table without a
  // range check.
  found.colorButtons = FindList<ui::Button>(find, panel, creator::ColorButtonPrefix, BoxData::AColors().size());
  found.iconButtons = FindList<ui::Button>(find, panel, creator::IconButtonPrefix, BoxData::SpriteNames().size());
  // What adds a tile, in the order the sheet and the creator show them.
  found.tileAddButtons = found.premadeButtons;
  // These are copies of the pointers, so every button listed must have been looked up above.
  // UpdateTileLimit disables exactly this list on a full page; a new control that adds a tile
  // belongs in it.
  found.tileAddButtons.insert(found.tileAddButtons.end(),
                              {found.customButton, found.randomButton, found.createCustomBoxButton});
  found.dataSelectPanel = find.Find<ui::Element>(panel, creator::DataSelectPanel);
  found.closeCreatorButton = find.Find<ui::Button>(panel, creator::CloseCreatorButton);
  found.dataDoneButton = find.Find<ui::Button>(panel, creator::DataDoneButton);
  found.allDataToggles = FindList<ui::Toggle>(find, panel, creator::DataTogglePrefix, ChannelCount);
  // Each data toggle shows its channel's icon; the preview uses the same pictures.
  for (std::size_t k = 0; k < ChannelCount; ++k) {
    // One icon is pushed per channel in rising order, which keeps this list parallel to
    // allDataToggles: entry k of both belongs to channel k.
    const ui::Element* toggle = find.Find<ui::Element>(panel, creator::DataTogglePrefix + std::to_string(k));
    found.allDataIcons.push_back(find.Find<ui::Image>(toggle, creator::Icon));
  }
  found.customBoxNameInputField = find.Find<ui::TextInput>(panel, creator::CustomBoxNameInputField);
  found.titleFade = find.Find<ui::FadeGroup>(panel, creator::CustomBoxNameInputField);
  found.xButtons = FindList<ui::Button>(find, panel, creator::XButtonPrefix, BoxData::XSize().size());
  found.yButtons = FindList<ui::Button>(find, panel, creator::YButtonPrefix, BoxData::YSize().size());
  found.customBoxPreview = find.Find<ui::Element>(panel, creator::CustomBoxPreview);
  found.customBoxPreviewColour = find.Find<ui::Image>(panel, creator::CustomBoxPreview);
  found.customBoxPreviewImage = find.Find<ui::Image>(panel, creator::CustomBoxPreviewImage);
  // The preview update indexes this list and the backgrounds with the same i up to SlotCount, so
  // both need that full length.
  found.previewDataImages = FindList<ui::Image>(find, panel, creator::PreviewDataImagePrefix, SlotCount);
  found.previewDataImagesBackground =
      FindList<ui::Element>(find, panel, creator::PreviewDataBackgroundPrefix, SlotCount);
  return found;
}

void BoxManager::StartEditorToggles() {
  // BindCustomTileCreator raises this event with the toggle that changed. Going through the event
  // means a switch made by code, as in ResetCreator, takes the same path as a tap when the toggle
  // notifies.
  OnDataToggle.Add([this](ui::Toggle* toggle, bool isOn) { HandleDataToggle(toggle, isOn); });
}

// Must run after parts_ is filled and before the creator is opened or its preview updated:
// ManageCreatorPanel and UpdateVisualCustomBox dereference the two fade groups stored here without
// a null test.
void BoxManager::StartEditorTitle() {
  OnInputName.Add([this](const std::string& text) { HandleInputName(text); });
  editor_.creatorPanel = parts_.editor.creatorPanelFade;
  editor_.customBoxNameInput = parts_.editor.titleFade;
}

// While the pull-up is disarmed the frame time adds up; more than 1 s re-arms it.
void BoxManager::AdvanceCreatorRearm(float deltaTime) {
  if (editor_.isPanelUp) return;
  editor_.creatorTimer += deltaTime;
  // The comparison is strict: with frames of 0.5 s the timer reads 0.5, then 1.0, which is not
  // enough, and the third frame at 1.5 re-arms. Zeroing it makes the next disarmed spell count
  // from the start.
  if (editor_.creatorTimer > RearmSeconds) {
    editor_.creatorTimer = 0;
    editor_.isPanelUp = true;
  }
}

// ---------------------------------------------------------------- edit mode and sheet

void BoxManager::EnableBoxEditor() {
  // The flag belongs to the class Box, not to this page, and is flipped rather than set. The edit
  // and done buttons both call this, so a caller that wants edit mode off has to test the flag
  // first, as the delete confirmation does.
  Box::edit = !Box::edit;
  SetShown(parts_.editor.deleteButton, Box::edit);
  SetShown(parts_.editor.addButton, Box::edit);
  SetShown(parts_.editor.doneButton, Box::edit);
  SetShown(parts_.editor.undoButton, Box::edit);
  // An edit session's steps end with it.
  editor_.steps.Clear();
  UpdateUndo();
  // Runs after the flip, so the tiles are updated with the new value of the flag in place.
  for (Box* box : layout_.allManagerBoxes) box->EditableBoxes();
}

// ---------------------------------------------------------------- undo

EditSteps::Tiles BoxManager::TileRecords() const {
  EditSteps::Tiles records;
  records.reserve(layout_.allManagerBoxes.size());
  for (const Box* box : layout_.allManagerBoxes) {
    // The slots are copied into a vector of their own. Sharing the tile's vector would let a later
    // change to the tile rewrite the step already recorded. The tile's slot array must not be null
    // here.
    auto slots = std::make_shared<std::vector<int32_t>>(*box->BoxDataArray());
    records.push_back(std::make_shared<BoxLoaded>(box->Width(), box->Height(), box->SpritePath(), box->BoxName(),
                                                  std::move(slots), box->TypeInt(), box->ColorInt()));
  }
  return records;
}

// Call this before the change, because it stores the page as it stands: with five tiles on the
// page, recording and then adding a sixth lets undo bring back the five. Outside edit mode nothing
// is recorded, so such changes cannot be taken back.
void BoxManager::RecordEditStep() {
  if (!Box::edit) return;
  editor_.steps.Record(TileRecords());
  UpdateUndo();
}

// Has to follow each change to the steps, whether recorded, taken or cleared, or the undo button
// no longer matches what there is to take back.
void BoxManager::UpdateUndo() { parts_.editor.undoAction->SetInteractable(!editor_.steps.Empty()); }

void BoxManager::UndoLastStep() {
  // Yields nothing when no step is left, and the page then stays untouched. A step that holds an
  // empty page is a different case: it is valid and removes all the tiles.
  auto before = editor_.steps.TakeLast();
  if (!before) return;
  for (Box* box : layout_.allManagerBoxes) GetRuntime().Destroy(box->GetElement());
  // The list still points at the destroyed tiles, so it is emptied before the recorded ones are
  // added.
  layout_.allManagerBoxes.clear();
  AddLoadedBoxes(*before);
  // Each tile added re-flows the page and re-arms the save; a page left without tiles
  // needs the one re-flow of its own.
  if (before->empty()) SortBoxes();
  // The tiles were built anew from their records, so they need the edit-mode update that
  // EnableBoxEditor gave to the ones they replace.
  for (Box* box : layout_.allManagerBoxes) box->EditableBoxes();
  UpdateUndo();
  Log::Write("Page " + page_.boxManagerLayoutName + ": last change taken back, " +
             std::to_string(editor_.steps.Count()) + " more to take back");
  GetRuntime().Announce(UndoneText);
}

// The closed sheet below the screen is also inactive, so the frames and the hit tests do
// not walk its previews; it becomes active when it starts to open and inactive when a
// closing move ends with the sheet still closed.
void BoxManager::BoxCreator() {
  const int h = GetRuntime().ScreenHeight();
  if (editor_.isBoxCreatorOpen) {
    // The flag is read again when the move ends, not when it starts: if the sheet is reopened
    // within the 0.4 s, it must not be switched off while in view.
    ui::MoveY(*parts_.editor.boxCreator, static_cast<float>(-h - ClosedBelow), MoveSeconds).OnComplete([this] {
      if (!editor_.isBoxCreatorOpen) parts_.editor.boxCreator->SetActive(false);
    });
  } else {
    parts_.editor.boxCreator->SetActive(true);
    ui::MoveY(*parts_.editor.boxCreator, static_cast<float>((-h) / SheetOpenDivisor), MoveSeconds);
  }
  // The flag still holds the old state here, hence the negation: a closed sheet passes true.
  // Moving the flip above this line would reverse what the input side is told.
  GetRuntime().Input().SetDialogOpen(*parts_.editor.boxCreator, !editor_.isBoxCreatorOpen);
  editor_.isBoxCreatorOpen = !editor_.isBoxCreatorOpen;
  PanelsChanged();
}

// Tests for at least the limit, not for equality, so a page that somehow holds more tiles still
// counts as full.
bool BoxManager::AtTileLimit() const { return layout_.allManagerBoxes.size() >= MaxTilesPerPage; }

// Works in both directions: below the limit the buttons are enabled again and the notice is
// hidden. The adding methods also test the limit themselves, so they do not depend on the buttons'
// state.
void BoxManager::UpdateTileLimit() {
  const bool full = AtTileLimit();
  for (ui::Button* button : parts_.editor.tileAddButtons) {
    button->SetInteractable(!full);
  }
  SetShown(parts_.editor.tileLimitInfo, full);
}

void BoxManager::AddPremadeBox(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= editor_.premadeBoxes.size()) {
    Log::Write("No ready-made tile " + std::to_string(index));
    return;
  }
  if (AtTileLimit()) {
    Log::Write("Page " + page_.boxManagerLayoutName + " holds the most tiles a page may; tile not added");
    return;
  }
  // Recorded only once the index and the limit have passed, so a refused tile leaves no undo step
  // that would change nothing.
  RecordEditStep();
  AddLoadedBox(editor_.premadeBoxes[static_cast<std::size_t>(index)]);
  // BoxCreator toggles, so this closes the sheet only because the ready-made buttons sit on it and
  // it is open. Called with the sheet closed, this method would open it.
  BoxCreator();
}

// ---------------------------------------------------------------- custom tile creator

void BoxManager::ManageCreatorPanel() {
  if (editor_.isCreatorPanel) {
    ui::FadeTo(*editor_.creatorPanel, 0, MoveSeconds);
    const auto closed = static_cast<float>(-GetRuntime().ScreenHeight() - ClosedBelow);
    ui::MoveY(*parts_.editor.customBoxCreatorPanel, closed, MoveSeconds);
  } else {
    ui::FadeTo(*editor_.creatorPanel, 1, MoveSeconds);
    ui::MoveY(*parts_.editor.customBoxCreatorPanel, 0, MoveSeconds);
    // Brings the size buttons, toggles and preview in line with the working record each time the
    // panel opens.
    UpdateVisualCustomBox();
  }
  GetRuntime().Input().SetDialogOpen(*parts_.editor.customBoxCreatorPanel, !editor_.isCreatorPanel);
  editor_.isCreatorPanel = !editor_.isCreatorPanel;
  PanelsChanged();
}

// Like the height, colour and icon setters, this writes to the working record and then redraws
// from it. The width should be a value taken from BoxData::XSize, because the preview update finds
// the chosen button by exact comparison.
void BoxManager::SetCustomWidth(float width) {
  editor_.currentCustomBox->width = width;
  UpdateVisualCustomBox();
}

void BoxManager::SetCustomHeight(float height) {
  editor_.currentCustomBox->height = height;
  UpdateVisualCustomBox();
}

void BoxManager::SetCustomColor(int color) {
  editor_.currentCustomBox->color = color;
  UpdateVisualCustomBox();
}

void BoxManager::SetCustomIcon(std::string icon) {
  editor_.currentCustomBox->spritePath = std::move(icon);
  UpdateVisualCustomBox();
}

// No preview update follows, since the preview draws nothing from the name.
void BoxManager::SetCustomName(std::string name) { editor_.currentCustomBox->boxName = std::move(name); }

void BoxManager::ManageDataSelectPanel() {
  // The element's own active state is the only record of whether this panel is open; CloseTopmost
  // reads the same state for the back key.
  parts_.editor.dataSelectPanel->SetActive(!parts_.editor.dataSelectPanel->ActiveSelf());
}

void BoxManager::HandleDataToggle(ui::Toggle* toggle, bool isOn) {
  auto position = std::find(parts_.editor.allDataToggles.begin(), parts_.editor.allDataToggles.end(), toggle);
  if (position == parts_.editor.allDataToggles.end()) return;
  // The toggle's place in the list is its channel number: the third toggle gives channel 2. A
  // toggle that is not in the list is ignored above.
  const auto channel = static_cast<int32_t>(position - parts_.editor.allDataToggles.begin());
  if (isOn) {
    CreatorSelection::SelectChannel(*editor_.dataInts, channel);
  } else {
    CreatorSelection::DeselectChannel(*editor_.dataInts, channel);
  }
  UpdateVisualCustomBox();
}

void BoxManager::HandleInputName(const std::string& text) { SetCustomName(text); }

// The preview update. Step 6 may switch toggles off, whose notification runs this update
// again inside itself; the nested run finds the same selection and leaves the same state.
void BoxManager::UpdateVisualCustomBox() {
  BoxLoaded& record = *editor_.currentCustomBox;
  const auto& widths = BoxData::XSize();
  const auto& heights = BoxData::YSize();
  auto& tweens = GetRuntime().Tweens();

  // 1. Every size button but the chosen one can be pressed.
  for (std::size_t i = 0; i < parts_.editor.xButtons.size() && i < widths.size(); ++i) {
    // Exact float comparison works because the button handlers store the very table values that
    // are compared here.
    parts_.editor.xButtons[i]->SetInteractable(record.width != widths[i]);
  }
  for (std::size_t i = 0; i < parts_.editor.yButtons.size() && i < heights.size(); ++i) {
    parts_.editor.yButtons[i]->SetInteractable(record.height != heights[i]);
  }

  // 2. A tile too narrow for a title fades the title input out.
  if (!CreatorSelection::ShowsTitle(record.width)) {
    ui::FadeTo(*editor_.customBoxNameInput, 0, TitleFadeSeconds);
  } else if (editor_.customBoxNameInput->Alpha() == 0) {
    ui::FadeTo(*editor_.customBoxNameInput, 1, TitleFadeSeconds);
  }

  // 3 and 4. The slots the size allows are shown, the others emptied.
  const std::size_t shown = CreatorSelection::ShownPreviewSlots(record.width, record.height);
  // With two slots allowed, slots 0 and 1 are shown and the rest hidden, each picture together
  // with its background.
  for (std::size_t i = 0; i < static_cast<std::size_t>(SlotCount); ++i) {
    parts_.editor.previewDataImages[i]->GetElement().SetActive(i < shown);
    SetShown(parts_.editor.previewDataImagesBackground[i], i < shown);
  }
  // Trims the selection before steps 5 and 6 read it, so the icons and toggles show only channels
  // that still fit the size.
  CreatorSelection::LimitToSize(*editor_.dataInts, record.width, record.height);

  // 5. Empty pictures first, then the selected channels' icons in slot order.
  for (ui::Image* image : parts_.editor.previewDataImages) {
    image->SetSprite(parts_.editor.emptySlotSprite);
  }
  std::size_t next = 0;
  for (int32_t channel : CreatorSelection::PreviewChannels(*editor_.dataInts)) {
    if (next >= parts_.editor.previewDataImages.size()) break;
    // Slots fill by position, not by channel number: channels 4 and 1, in that order, go to slots
    // 0 and 1. The slot is used up before the range test, so a channel without an icon leaves its
    // slot empty instead of moving the next one forward.
    ui::Image* image = parts_.editor.previewDataImages[next++];
    if (channel >= 0 && static_cast<std::size_t>(channel) < parts_.editor.allDataSprites.size()) {
      image->SetSprite(parts_.editor.allDataSprites[static_cast<std::size_t>(channel)]);
    }
  }

  // 6. Each toggle shows whether its channel is selected (switching one off notifies).
  for (std::size_t k = 0; k < parts_.editor.allDataToggles.size(); ++k) {
    parts_.editor.allDataToggles[k]->SetIsOn(
        CreatorSelection::HoldsChannel(*editor_.dataInts, static_cast<int32_t>(k)));
  }

  // 7. The working record's slots are the selection itself.
  record.boxData = editor_.dataInts;

  // 8. The preview takes the working size.
  ui::Element* preview = parts_.editor.customBoxPreview;
  // Stops a resize still running from an earlier choice, so that quick taps do not leave two
  // animations working on the same size.
  tweens.Kill(preview);
  ui::SizeTo(*preview, {CreatorSelection::PreviewWidth(record.width), record.height}, MoveSeconds);

  // 9. The working icon.
  parts_.editor.customBoxPreviewImage->SetSprite(GetRuntime().LoadSprite("Sprites/" + record.spritePath));

  // 10. White first, then the chosen colour.
  ui::Image* colour = parts_.editor.customBoxPreviewColour;
  tweens.Kill(colour);
  ui::TintTo(*colour, parts_.editor.previewBlank, WhiteSeconds);
  const auto& colours = BoxData::AColors();
  // -1 stands for no colour chosen, and the preview then goes to the blank tint. Other values
  // index the colour table, and one outside it starts no colour tint.
  if (record.color != -1) {
    tweens.Kill(colour);
    if (record.color >= 0 && static_cast<std::size_t>(record.color) < colours.size()) {
      ui::TintTo(*colour, colours[static_cast<std::size_t>(record.color)], ColourSeconds);
    }
  }
}

void BoxManager::CreateCustomBox() {
  if (AtTileLimit()) {
    Log::Write("Page " + page_.boxManagerLayoutName + " holds the most tiles a page may; tile not added");
    return;
  }
  BoxLoaded& working = *editor_.currentCustomBox;
  working.type = KindData;
  // The page gets a record object of its own, because the working one goes on being edited by the
  // creator.
  auto record = std::make_shared<BoxLoaded>(working.width, working.height, working.spritePath, working.boxName,
                                            working.boxData, working.type, working.color);
  RecordEditStep();
  AddLoadedBox(record);
  // Both calls are toggles and rely on the panel and the sheet beneath it being open, as they are
  // when the create button is pressed. The reset comes last because it replaces the record that
  // `working` refers to; nothing may read that reference afterwards.
  ManageCreatorPanel();
  BoxCreator();
  ResetCreator();
}

void BoxManager::ResetCreator() {
  // The fresh record has to be in place before the toggles go off: each one that changes runs the
  // preview update, which writes to the current record.
  editor_.currentCustomBox = CreatorSelection::NewWorkingRecord();
  for (ui::Toggle* toggle : parts_.editor.allDataToggles) {
    toggle->SetIsOn(false);
  }
  SetShown(parts_.editor.dataSelectPanel, false);
  parts_.editor.customBoxNameInputField->SetText("");
  // Needed even after the loop above, since with no toggle switched on nothing there would have
  // redrawn the size, icon and colour.
  UpdateVisualCustomBox();
}

// ---------------------------------------------------------------- random tile and page

void BoxManager::AddRandomBox() {
  Random* random = GetRuntime().GetServices().random;
  if (random == nullptr) {
    Log::Write("No random source; random tile not added");
    return;
  }
  if (AtTileLimit()) {
    Log::Write("Page " + page_.boxManagerLayoutName + " holds the most tiles a page may; tile not added");
    return;
  }
  const auto& widths = BoxData::XSize();
  const auto& heights = BoxData::YSize();
  // The upper bound is the table's last index, so the result can be used as an index directly; a
  // table must not be empty.
  const int widthIndex = random->Range(0, static_cast<int>(widths.size()) - 1);
  const int heightIndex = random->Range(0, static_cast<int>(heights.size()) - 1);
  // Draws from the first icons only, so SpriteNames has to keep at least three entries however the
  // list is changed.
  const int iconIndex = random->Range(0, 2);
  const ui::Vec2 size{widths[static_cast<std::size_t>(widthIndex)], heights[static_cast<std::size_t>(heightIndex)]};

  Box* box = CreateTileView(size);
  // Leaves before the step is recorded, so a view that could not be created adds nothing to undo.
  // The recording itself must stay ahead of AddBox, or the step would already contain the new
  // tile.
  if (box == nullptr) return;
  RecordEditStep();
  const std::string& icon = BoxData::SpriteNames()[static_cast<std::size_t>(iconIndex)];
  box->SetSpritePath(icon);
  Log::Write("Random Name " + icon);
  // Owned like every other tile, so its main button and delete control reach this page.
  box->SetBoxManager(this);
  box->InitBox(size);
  AddBox(box);
  // This tile does not come through AddLoadedBox, so the re-flow is asked for here. Closing the
  // sheet is left to the random button's action.
  SortBoxes();
}

}  // namespace vornik::dashboard
