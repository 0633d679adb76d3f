#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/InputDispatcher.h"

namespace vornik::ui {
class Button;
class Element;
}  // namespace vornik::ui

namespace vornik::account {

// Asks "Wirklich abmelden?" before signing out. Every "Abmelden" control opens it; its
// "Abmelden" signs out (LoginManager::SignOut), its "Abbrechen" and the back key close it.
// It sits on an element that stays active and shows `confirm`, the dialog over the main
// screen, only while it asks.
class SignOutDialog : public ui::Component {
 public:
  SignOutDialog(ui::Element& confirm, ui::Button& signOut, ui::Button& cancel)
      : confirm_(confirm), signOut_(signOut), cancel_(cancel) {}

  void Start() override;
  void OnDestroy() override;

  void Open();
  void Close();
  bool IsOpen() const;

 private:
  void Confirm();

  ui::Element& confirm_;
  ui::Button& signOut_;
  ui::Button& cancel_;
  ui::InputDispatcher::BackHandlerId backHandler_ = 0;
  bool hasBackHandler_ = false;
};

}  // namespace vornik::account
