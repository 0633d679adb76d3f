#pragma once

#include <string>

#include "platform/ui/Component.h"

namespace vornik::ui {
class Button;
class Element;
class PartFinder;
class Text;
}  // namespace vornik::ui

namespace vornik::vehicle {

// One station row of the fuel and e-fuel panels. Its five texts are elements named
// "price", "serviceName", "km", "street" and "city" below the row
// (screens/parts/CarPanelsParts.h); the row's button ("mapButton") calls OpenInMaps and
// is named after the station it opens ("Karte: Aral, Hauptstraße 12, 85101 Lenting": the
// name, street and city that the row shows).
class FuelInfo : public ui::Component {
 public:
  struct Parts {
    ui::Text* price = nullptr;
    ui::Text* serviceName = nullptr;
    ui::Text* km = nullptr;
    ui::Text* street = nullptr;
    ui::Text* city = nullptr;
    ui::Element* mapButton = nullptr;
    ui::Button* mapAction = nullptr;  // its button
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit FuelInfo(Parts parts);

  // The texts of the row.
  std::string Price() const;
  void SetPrice(std::string value);
  std::string ServiceName() const;
  void SetServiceName(std::string value);
  std::string Km() const;
  void SetKm(std::string value);
  std::string Street() const;
  void SetStreet(std::string value);
  std::string City() const;
  void SetCity(std::string value);

  // Splits the street and city texts into streetNumber, streetOnly, plz and cityOnly and
  // logs them; returns false when the texts have too few words (the parts set before the
  // failing step keep their new values, nothing is logged).
  bool GetSeperateValues();
  // Opens the station's address in the map service, unless the split fails.
  void OpenInMaps();

  // The address parts of the last split; read-only.
  const std::string& streetNumber() const { return address_.streetNumber; }
  const std::string& streetOnly() const { return address_.streetOnly; }
  const std::string& plz() const { return address_.plz; }
  const std::string& cityOnly() const { return address_.cityOnly; }

 private:
  // The address as GetSeperateValues split it last.
  struct AddressState {
    std::string streetNumber;
    std::string streetOnly;
    std::string plz;
    std::string cityOnly;
  };

  void NameMapButton();
  Parts parts_;
  AddressState address_;
};

}  // namespace vornik::vehicle
