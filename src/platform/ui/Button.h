#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/Facet.h"
#include "platform/ui/HandlerList.h"

namespace vornik::ui {

// A pressable control whose actions are added and removed at run time. A press by the
// pointer runs the actions only while the button is interactable; Click() runs them
// regardless, as the program's own invocation.
class Button : public Facet {
 public:
  using Action = std::function<void()>;
  using Id = std::uint64_t;

  using Facet::Facet;

  Id AddAction(Action action);
  void RemoveAction(Id id);
  void RemoveAllActions();
  std::size_t ActionCount() const { return actions_.size(); }
  void Click();

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Raised with the new value when the interactable state really changes.
  HandlerList<bool> OnInteractableChanged;

 private:
  struct Entry {
    Id id;
    Action action;
  };
  std::vector<Entry> actions_;
  Id nextId_ = 1;
  bool interactable_ = true;
};

}  // namespace vornik::ui
