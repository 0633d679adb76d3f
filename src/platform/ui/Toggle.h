#pragma once

#include "platform/ui/Facet.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

class ToggleGroup;

// An on/off control. It notifies only when its state really changes:
//
//   call                               | state before | OnValueChanged
//   -----------------------------------|--------------|----------------------------------
//   SetIsOn(true)                      | off          | raised with true
//   SetIsOn(true)                      | on           | not raised
//   SetIsOn(false)                     | on           | raised with false
//   SetIsOn(false)                     | off          | not raised
//   SetIsOnWithoutNotify(v)            | any          | never raised
//   SetIsOn(true) in a group           | off          | the group's other toggles that are on
//                                      |              | switch off first (each raises false),
//                                      |              | then this one raises true
//   pointer press                      | any          | flips it, except that an on toggle of
//                                      |              | a group that allows no "all off" stays on
class Toggle : public Facet {
 public:
  using Facet::Facet;
  ~Toggle() override;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  ToggleGroup* Group() const { return group_; }
  void SetGroup(ToggleGroup* group);
  // What a pointer press does.
  void Press();

  HandlerList<bool> OnValueChanged;

 private:
  friend class ToggleGroup;
  bool isOn_ = false;
  bool interactable_ = true;
  ToggleGroup* group_ = nullptr;
};

// Makes its toggles exclusive: at most one of them is on.
class ToggleGroup : public Facet {
 public:
  using Facet::Facet;
  ~ToggleGroup() override;

  bool AllowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }
  const std::vector<Toggle*>& Toggles() const { return toggles_; }
  Toggle* ActiveToggle() const;

 private:
  friend class Toggle;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  void SwitchOthersOff(Toggle& on);

  std::vector<Toggle*> toggles_;
  bool allowSwitchOff_ = false;
};

}  // namespace vornik::ui
