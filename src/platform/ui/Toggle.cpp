/*
 * Keeps on/off controls and the groups that make them exclusive in step. A toggle and its group
 * point at each other, so each destructor clears the other's side and either may go first. A press
 * goes through SetIsOn, which changes the state, has the group switch its others off and raises
 * the event last.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace vornik::ui {

Toggle::~Toggle() {
  if (group_ != nullptr) group_->Unregister(*this);
}

void Toggle::SetIsOnWithoutNotify(bool on) { Change(isOn_, on); }

void Toggle::SetIsOn(bool on) {
  if (!Change(isOn_, on)) return;
  // isOn_ is already true here, so handlers of the toggles going off see this one as on.
  if (on && group_ != nullptr) group_->SwitchOthersOff(*this);
  OnValueChanged.Raise(on);
}

void Toggle::SetInteractable(bool interactable) { Change(interactable_, interactable); }

void Toggle::SetGroup(ToggleGroup* group) {
  if (group_ == group) return;
  if (group_ != nullptr) group_->Unregister(*this);
  group_ = group;
  if (group_ != nullptr) {
    group_->Register(*this);
    if (isOn_) group_->SwitchOthersOff(*this);
  }
}

void Toggle::Press() {
  if (isOn_ && group_ != nullptr && !group_->AllowSwitchOff()) return;
  SetIsOn(!isOn_);
}

ToggleGroup::~ToggleGroup() {
  for (Toggle* t : toggles_) t->group_ = nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_) {
    if (t->IsOn()) return t;
  }
  return nullptr;
}

void ToggleGroup::Register(Toggle& toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(toggles_, &toggle); }

void ToggleGroup::SwitchOthersOff(Toggle& on) {
  // A copy: the notifications may add or remove toggles of this group.
  auto toggles = toggles_;
  for (Toggle* t : toggles) {
    if (t != &on && t->IsOn() && std::find(toggles_.begin(), toggles_.end(), t) != toggles_.end()) {
      // Switching off does not lead back into SwitchOthersOff.
      t->SetIsOn(false);
    }
  }
}

}  // namespace vornik::ui
