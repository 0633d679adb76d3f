#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
class Image;
class Text;
}  // namespace vornik::ui

namespace vornik::vehicle {

// One row of the car panel's service history: a date, a title and an icon, elements
// named "date", "title" and "mainIcon" below the row.
class CarContents : public ui::Component {
 public:
  struct Parts {
    ui::Text* date = nullptr;
    ui::Text* title = nullptr;
    ui::Image* mainIcon = nullptr;
  };
  static Parts FindParts(const ui::Element& row);

  explicit CarContents(Parts parts) : parts_(parts) {}

  ui::Text* Date() const { return parts_.date; }
  void SetDate(ui::Text* value) { parts_.date = value; }
  ui::Text* Title() const { return parts_.title; }
  void SetTitle(ui::Text* value) { parts_.title = value; }
  ui::Image* MainIcon() const { return parts_.mainIcon; }
  void SetMainIcon(ui::Image* value) { parts_.mainIcon = value; }

 private:
  Parts parts_;
};

}  // namespace vornik::vehicle
