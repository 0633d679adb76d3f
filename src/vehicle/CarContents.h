#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
class Image;
class PartFinder;
class Text;
}  // namespace vornik::ui

namespace vornik::vehicle {

// One row of the car panel's service history: a date, a title and an icon, elements
// named "date", "title" and "mainIcon" below the row (screens/parts/CarPanelsParts.h).
class CarContents : public ui::Component {
 public:
  struct Parts {
    ui::Text* date = nullptr;
    ui::Text* title = nullptr;
    ui::Image* mainIcon = nullptr;
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit CarContents(Parts parts) : parts_(parts) {}

  ui::Text* Date() const { return parts_.date; }
  ui::Text* Title() const { return parts_.title; }
  ui::Image* MainIcon() const { return parts_.mainIcon; }

 private:
  Parts parts_;
};

}  // namespace vornik::vehicle
