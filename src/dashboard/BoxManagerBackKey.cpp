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

// Presses the control as a tap on it does: its actions run, the keyboard focus ends.
// Only the score panel's, which is not the dashboard's own, may be missing.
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
  if (editor.deleteConfirm->ActiveSelf()) {
    return Press(runtime, editor.cancelDeleteButton);
  }
  const CarPanelParts& p = parts_.panels;
  // The car panels in the order they are drawn, the last one on top.
  const std::pair<bool, ui::Button*> carPanels[] = {
      {panels_.isHistoryViewOpen, p.historyClose}, {panels_.isEFuelViewOpen, p.efuelClose},
      {panels_.isFuelViewOpen, p.fuelClose},       {panels_.isCarViewOpen, p.carClose},
      {panels_.isEnterViewOpen, p.entClose},       {panels_.isMapsViewOpen, p.mapsClose},
      {panels_.isMapViewOpen, p.mapClose},         {panels_.isAppViewOpen, p.appClose},
  };
  for (const auto& [open, close] : carPanels) {
    if (open) return Press(runtime, close);
  }
  if (editor_.isCreatorPanel && editor.dataSelectPanel->ActiveSelf()) {
    return Press(runtime, editor.dataDoneButton);
  }
  if (editor_.isCreatorPanel) return Press(runtime, editor.closeCreatorButton);
  if (editor_.isBoxCreatorOpen) return Press(runtime, editor.closeSheetButton);
  // The notice of another device's change, beneath the panels (cloud storage opens it;
  // pages/PageNotice.h).
  if (parts_.pageNotice->ActiveSelf()) return Press(runtime, parts_.pageNoticeClose);
  if (Box::edit && editor.doneButton->ActiveInHierarchy()) return Press(runtime, editor.doneAction);
  return false;
}

}  // namespace vornik::dashboard
