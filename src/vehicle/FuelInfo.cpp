#include "vehicle/FuelInfo.h"

#include "platform/Services.h"
#include "platform/browser/Browser.h"
#include "platform/log/Log.h"
#include "platform/ui/Accessible.h"
#include "platform/ui/Element.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "vehicle/Endpoints.h"
#include "vehicle/StationAddress.h"

namespace vornik::vehicle {
namespace {

std::string Read(const ui::Text* text) { return text != nullptr ? text->GetText() : std::string(); }

void Write(ui::Text* text, std::string value) {
  if (text != nullptr) text->SetText(std::move(value));
}

}  // namespace

FuelInfo::Parts FuelInfo::FindParts(const ui::Element& row) {
  Parts found;
  found.price = ui::FindPart<ui::Text>(row, "price");
  found.serviceName = ui::FindPart<ui::Text>(row, "serviceName");
  found.km = ui::FindPart<ui::Text>(row, "km");
  found.street = ui::FindPart<ui::Text>(row, "street");
  found.city = ui::FindPart<ui::Text>(row, "city");
  return found;
}

void FuelInfo::SetMapButton(ui::Element* button) {
  mapButton_ = button;
  NameMapButton();
}

void FuelInfo::NameMapButton() {
  if (mapButton_ == nullptr) return;
  std::string name = "Karte";
  const char* separator = ": ";
  for (const ui::Text* text : {parts_.serviceName, parts_.street, parts_.city}) {
    std::string words = ui::PlainText(Read(text));
    if (words.empty()) continue;
    name += separator + words;
    separator = ", ";
  }
  mapButton_->SetAccessibleName(std::move(name));
}

std::string FuelInfo::Price() const { return Read(parts_.price); }
void FuelInfo::SetPrice(std::string value) { Write(parts_.price, std::move(value)); }
std::string FuelInfo::ServiceName() const { return Read(parts_.serviceName); }
void FuelInfo::SetServiceName(std::string value) {
  Write(parts_.serviceName, std::move(value));
  NameMapButton();
}
std::string FuelInfo::Km() const { return Read(parts_.km); }
void FuelInfo::SetKm(std::string value) { Write(parts_.km, std::move(value)); }
std::string FuelInfo::Street() const { return Read(parts_.street); }
void FuelInfo::SetStreet(std::string value) {
  Write(parts_.street, std::move(value));
  NameMapButton();
}
std::string FuelInfo::City() const { return Read(parts_.city); }
void FuelInfo::SetCity(std::string value) {
  Write(parts_.city, std::move(value));
  NameMapButton();
}

bool FuelInfo::GetSeperateValues() {
  const AddressSplit split = SplitStationAddress(Street(), City());
  if (split.streetNumber) streetNumber = *split.streetNumber;
  if (split.streetOnly) streetOnly = *split.streetOnly;
  if (split.plz) plz = *split.plz;
  if (split.cityOnly) cityOnly = *split.cityOnly;
  if (!split.complete) return false;
  Log::Write("Street " + streetOnly + " : " + streetNumber);
  Log::Write("City " + plz + " : " + cityOnly);
  return true;
}

// The address parts are escaped one by one, so an address holding "&", "#", "/" or "?"
// cannot change what the place URL means.
void FuelInfo::OpenInMaps() {
  if (!GetSeperateValues()) return;
  const Services& services = GetRuntime().GetServices();
  const std::string url =
      PlaceUrl(services.settings.Get<Endpoints>().mapService, {streetNumber, streetOnly, plz, cityOnly, true});
  if (services.browser == nullptr) {
    Log::Write("No browser; cannot open " + url);
    return;
  }
  services.browser->OpenUrl(url);
}

}  // namespace vornik::vehicle
