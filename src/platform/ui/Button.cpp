/*
 * Keeps a button's actions in the order added and runs them on a click.
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace vornik::ui {

Button::Id Button::AddAction(Action action) {
  Id id = nextId_++;
  actions_.push_back({id, std::move(action)});
  return id;
}

void Button::RemoveAction(Id id) {
  std::erase_if(actions_, [id](const Entry& e) { return e.id == id; });
}

void Button::RemoveAllActions() { actions_.clear(); }

void Button::Click() {
  // A copy: an action may rewire this very button.
  auto actions = actions_;
  // An action removed during the click still runs this time; one added waits for the next click.
  for (auto& entry : actions) entry.action();
}

void Button::SetInteractable(bool interactable) {
  if (Change(interactable_, interactable)) OnInteractableChanged.Raise(interactable);
}

}  // namespace vornik::ui
