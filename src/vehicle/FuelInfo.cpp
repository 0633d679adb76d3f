/*
 * Ties one station row's texts to the spoken name of its map button and to the place URL that the
 * button opens. The text elements themselves hold the values: getters and setters go straight to
 * them, and the setters whose text is part of the button's name rebuild that name at once. A press
 * splits the street and city shown at that moment, builds the URL from the parts and hands it to
 * the browser. An address that cannot be split opens nothing.
 */
#include "vehicle/FuelInfo.h"

#include "platform/browser/Browser.h"
#include "platform/log/Log.h"
#include "platform/Services.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "screens/parts/CarPanelsParts.h"
#include "vehicle/Endpoints.h"
#include "vehicle/StationAddress.h"

namespace vornik::vehicle {

FuelInfo::Parts FuelInfo::FindParts(ui::PartFinder& find) {
  namespace names = screens::car_panel_parts;
  Parts found;
  found.price = find.Find<ui::Text>(names::Price);
  found.serviceName = find.Find<ui::Text>(names::ServiceName);
  found.km = find.Find<ui::Text>(names::Km);
  found.street = find.Find<ui::Text>(names::Street);
  found.city = find.Find<ui::Text>(names::City);
  found.mapButton = find.Find<ui::Element>(names::MapButton);
  found.mapAction = find.Find<ui::Button>(names::MapButton);
  return found;
}

FuelInfo::FuelInfo(Parts parts) : parts_(parts) {
  // The action holds a bare `this`, so the row object must outlive every press of the button.
  parts_.mapAction->AddAction([this] { OpenInMaps(); });
  NameMapButton();
}

void FuelInfo::NameMapButton() {
  std::string name = "Karte";
  // The first word found gets ": " and later ones ", ", so an empty text leaves no stray
  // separator: without a street the name is "Karte: Aral, 85101 Lenting", and with all three empty
  // just "Karte".
  const char* separator = ": ";
  for (const ui::Text* text : {parts_.serviceName, parts_.street, parts_.city}) {
    std::string words = ui::PlainText(text->GetText());
    if (words.empty()) continue;
    name += separator + words;
    separator = ", ";
  }
  parts_.mapButton->SetAccessibleName(std::move(name));
}

std::string FuelInfo::Price() const { return parts_.price->GetText(); }
void FuelInfo::SetPrice(std::string value) { parts_.price->SetText(std::move(value)); }
std::string FuelInfo::ServiceName() const { return parts_.serviceName->GetText(); }
void FuelInfo::SetServiceName(std::string value) {
  parts_.serviceName->SetText(std::move(value));
  NameMapButton();
}
std::string FuelInfo::Km() const { return parts_.km->GetText(); }
void FuelInfo::SetKm(std::string value) { parts_.km->SetText(std::move(value)); }
std::string FuelInfo::Street() const { return parts_.street->GetText(); }
void FuelInfo::SetStreet(std::string value) {
  parts_.street->SetText(std::move(value));
  NameMapButton();
}
std::string FuelInfo::City() const { return parts_.city->GetText(); }
void FuelInfo::SetCity(std::string value) {
  parts_.city->SetText(std::move(value));
  NameMapButton();
}

bool FuelInfo::GetSeperateValues() {
  const AddressSplit split = SplitStationAddress(Street(), City());
  // Only parts the split reached are copied. Street "Am Markt 3" with city "Lenting" stores
  // "Markt", "Am  3" and "Lenting" as plz, keeps the old cityOnly and returns false.
  if (split.streetNumber) address_.streetNumber = *split.streetNumber;
  if (split.streetOnly) address_.streetOnly = *split.streetOnly;
  if (split.plz) address_.plz = *split.plz;
  if (split.cityOnly) address_.cityOnly = *split.cityOnly;
  if (!split.complete) return false;
  Log::Write("Street " + address_.streetOnly + " : " + address_.streetNumber);
  Log::Write("City " + address_.plz + " : " + address_.cityOnly);
  return true;
}

// The address parts are escaped one by one, so an address holding "&", "#", "/" or "?"
// cannot change what the place URL means.
void FuelInfo::OpenInMaps() {
  if (!GetSeperateValues()) return;
  const Services& services = GetRuntime().GetServices();
  const std::string url = PlaceUrl(services.settings.Get<Endpoints>().mapService,
                                   {address_.streetNumber, address_.streetOnly, address_.plz, address_.cityOnly, true});
  // Checked after the URL is built, so that the log line can name it.
  if (services.browser == nullptr) {
    Log::Write("No browser; cannot open " + url);
    return;
  }
  services.browser->OpenUrl(url);
}

}  // namespace vornik::vehicle
