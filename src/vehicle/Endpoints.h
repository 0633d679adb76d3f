#pragma once

#include <string>

namespace vornik::vehicle {

// Base URLs of the car's and the fuel services, from the app's settings.
struct Endpoints {
  std::string carData;     // serves "/zelvana"
  std::string fuelSite;    // serves "/tankstelle_liste"
  std::string mapService;  // place URLs "/maps/place/+..."
};

}  // namespace vornik::vehicle
