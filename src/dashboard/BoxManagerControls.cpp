// The one place a dashboard's controls are bound: the page scroller's gestures, the edit
// controls and the delete confirmation, the tile creator sheet, the custom tile creator
// and the close controls of its panels. The tiles bind their own (Box).
#include <string>

#include "dashboard/Box.h"
#include "dashboard/BoxData.h"
#include "dashboard/BoxManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/InputDispatcher.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::dashboard {

void BoxManager::BindControls() {
  BindPageScroll();
  BindEditControls();
  BindTileCreatorSheet();
  BindCustomTileCreator();
  BindPanelCloseControls();
}

// The page scroller's position and drags are the dashboard's pull and swipe gestures. Only
// the finger pulls: a glide's bounce past an end is no pull to refresh or to open the
// tile sheet.
void BoxManager::BindPageScroll() {
  ui::ScrollView* scroll = parts_.pageScroll;
  scroll->OnValueChanged.Add([this, scroll](ui::Vec2 pos) {
    if (!scroll->Gliding()) RefreshPage(pos);
  });
  scroll->OnBeginDrag.Add([this](ui::Vec2) { DragStart(); });
  scroll->OnEndDrag.Add([this](ui::Vec2) { DragEnd(); });
}

void BoxManager::BindEditControls() {
  EditorParts& e = parts_.editor;
  e.editButton->AddAction([this] { EnableBoxEditor(); });
  e.doneAction->AddAction([this] { EnableBoxEditor(); });
  e.undoAction->AddAction([this] { UndoLastStep(); });
  e.addAction->AddAction([this] { BoxCreator(); });
  e.deleteAction->AddAction([this] {
    parts_.editor.deleteConfirmSerial->SetText("Seriennummer " + BoxManagerLayoutName());
    ShowDeleteConfirm(true);
  });
  e.confirmDeleteButton->AddAction([this] {
    ShowDeleteConfirm(false);
    // The page is on its way out: its edit mode ends with it.
    if (Box::edit) EnableBoxEditor();
    RemovePage();
  });
  e.cancelDeleteButton->AddAction([this] { ShowDeleteConfirm(false); });
}

void BoxManager::ShowDeleteConfirm(bool shown) {
  ui::Element& confirm = *parts_.editor.deleteConfirm;
  confirm.SetActive(shown);
  if (shown) {
    GetRuntime().Input().OpenDialog(confirm);
  } else {
    GetRuntime().Input().CloseDialog(confirm);
  }
  PanelsChanged();
}

void BoxManager::BindTileCreatorSheet() {
  EditorParts& e = parts_.editor;
  e.closeSheetButton->AddAction([this] { BoxCreator(); });
  for (std::size_t i = 0; i < e.premadeButtons.size(); ++i) {
    const int index = static_cast<int>(i);
    e.premadeButtons[i]->AddAction([this, index] { AddPremadeBox(index); });
  }
  e.customButton->AddAction([this] { ManageCreatorPanel(); });
  // The new tile is on the page below: the sheet makes way for it.
  e.randomButton->AddAction([this] {
    AddRandomBox();
    BoxCreator();
  });
}

void BoxManager::BindCustomTileCreator() {
  EditorParts& e = parts_.editor;
  e.closeCreatorButton->AddAction([this] { ManageCreatorPanel(); });
  e.customBoxNameInputField->OnValueChanged.Add([this](const std::string& text) { OnInputName.Raise(text); });
  const auto& widths = BoxData::XSize();
  for (std::size_t i = 0; i < e.xButtons.size(); ++i) {
    const float width = widths[i];
    e.xButtons[i]->AddAction([this, width] { SetCustomWidth(width); });
  }
  const auto& heights = BoxData::YSize();
  for (std::size_t i = 0; i < e.yButtons.size(); ++i) {
    const float height = heights[i];
    e.yButtons[i]->AddAction([this, height] { SetCustomHeight(height); });
  }
  for (std::size_t i = 0; i < e.colorButtons.size(); ++i) {
    const int colour = static_cast<int>(i);
    e.colorButtons[i]->AddAction([this, colour] { SetCustomColor(colour); });
  }
  const auto& icons = BoxData::SpriteNames();
  for (std::size_t k = 0; k < e.iconButtons.size(); ++k) {
    const std::string name = icons[k];
    e.iconButtons[k]->AddAction([this, name] { SetCustomIcon(name); });
  }
  // Every data-select toggle tells the dashboard's list which toggle changed.
  for (ui::Toggle* toggle : e.allDataToggles) {
    toggle->OnValueChanged.Add([this, toggle](bool isOn) { OnDataToggle.Raise(toggle, isOn); });
  }
  e.dataButton->AddAction([this] { ManageDataSelectPanel(); });
  e.dataDoneButton->AddAction([this] { ManageDataSelectPanel(); });
  e.createCustomBoxButton->AddAction([this] { CreateCustomBox(); });
}

// Each panel's close control runs the operation that opens it, as its tile does; the car
// panel's "Verlauf" button opens the history panel over it.
void BoxManager::BindPanelCloseControls() {
  const CarPanelParts& p = parts_.panels;
  const std::pair<ui::Button*, void (BoxManager::*)()> closes[] = {
      {p.appClose, &BoxManager::ManageContentAppointmentView},   {p.carClose, &BoxManager::ManageContentCarView},
      {p.historyClose, &BoxManager::ManageContentHistoryView},   {p.mapClose, &BoxManager::ManageContentMapView},
      {p.entClose, &BoxManager::ManageContentEntertainmentView}, {p.mapsClose, &BoxManager::ManageContentMapsView},
      {p.fuelClose, &BoxManager::ManageContentFuelView},         {p.efuelClose, &BoxManager::ManageContentEFuelView},
      {p.historyButton, &BoxManager::ManageContentHistoryView},
  };
  for (const auto& [button, operation] : closes) {
    // Captured by a named copy: clang (and with it clang-tidy) 14 cannot capture a
    // structured binding.
    button->AddAction([this, close = operation] { (this->*close)(); });
  }
}

}  // namespace vornik::dashboard
