// The back key on a dashboard: the topmost thing open closes through its own close
// control (the table is in BoxManager.h).
#include "dashboard/Box.h"
#include "dashboard/BoxManager.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"

namespace vornik::dashboard {
namespace {

// The close control of a slide-up panel: its child "closeButton".
ui::Button* CloseControlOf(const ui::Element* panel) {
  const ui::Element* close = panel != nullptr ? panel->Find("closeButton") : nullptr;
  return close != nullptr ? close->GetButton() : nullptr;
}

// Presses the control as a tap on it does: its actions run, the keyboard focus ends.
bool Press(ui::Runtime& runtime, ui::Button* control) {
  if (control == nullptr) return false;
  runtime.Input().FocusControl(nullptr, false);
  control->Click();
  return true;
}

}  // namespace

bool BoxManager::InView() const {
  const ui::Element& page = GetElement();
  if (!ui::IsShown(page)) return false;
  const ui::Rect bounds = page.WorldBounds();
  const float centre = bounds.x + bounds.width / 2;
  return centre > 0 && centre < ui::Runtime::ScreenWidth;
}

bool BoxManager::CloseTopmost() {
  ui::Runtime& runtime = GetRuntime();
  // The score panel is the app's one and lies over the whole main screen.
  if (panels_.isScoreViewOpen) return Press(runtime, FindScorePanelParts(runtime.Root()).closeButton);
  if (!InView()) return false;

  const EditorParts& editor = parts_.editor;
  if (editor.deleteConfirm != nullptr && editor.deleteConfirm->ActiveSelf()) {
    return Press(runtime, editor.cancelDeleteButton);
  }
  const CarPanelParts& p = parts_.panels;
  // The car panels in the order they are drawn, the last one on top.
  const std::pair<bool, ui::Element*> carPanels[] = {
      {panels_.isHistoryViewOpen, p.history_content_view},
      {panels_.isEFuelViewOpen, p.efuel_content_view}, {panels_.isFuelViewOpen, p.fuel_content_view},
      {panels_.isCarViewOpen, p.car_content_view},     {panels_.isEnterViewOpen, p.ent_content_view},
      {panels_.isMapsViewOpen, p.maps_content_view},   {panels_.isMapViewOpen, p.map_content_view},
      {panels_.isAppViewOpen, p.app_content_view},
  };
  for (const auto& [open, panel] : carPanels) {
    if (open) return Press(runtime, CloseControlOf(panel));
  }
  if (editor_.isCreatorPanel && editor.dataSelectPanel != nullptr && editor.dataSelectPanel->ActiveSelf()) {
    return Press(runtime, editor.dataDoneButton);
  }
  if (editor_.isCreatorPanel) return Press(runtime, editor.closeCreatorButton);
  if (editor_.isBoxCreatorOpen) return Press(runtime, editor.closeSheetButton);
  // The notice of another device's change, beneath the panels (cloud storage opens it;
  // pages/PageNotice.h).
  if (ui::Element* notice = GetElement().Find("pageNotice"); notice != nullptr && notice->ActiveSelf()) {
    return Press(runtime, CloseControlOf(notice));
  }
  if (Box::edit && editor.doneButton != nullptr && editor.doneButton->ActiveInHierarchy()) {
    return Press(runtime, editor.doneButton->GetButton());
  }
  return false;
}

}  // namespace vornik::dashboard
