#pragma once

// The element names of a page's car, fuel and e-fuel panels (screens::BuildCarPanels),
// used by the screens, their controllers (dashboard::BoxManager, vehicle::CarContents,
// vehicle::FuelInfo, vehicle::CarStatus) and their tests. Scripts name the same elements
// by these strings.
namespace vornik::screens::car_panel_parts {

// The panels that slide up over a page, each with its Title and CloseButton.
inline constexpr char AppPanel[] = "app_content_view";
inline constexpr char CarPanel[] = "car_content_view";
inline constexpr char MapPanel[] = "map_content_view";
inline constexpr char MapsPanel[] = "maps_content_view";
inline constexpr char EntPanel[] = "ent_content_view";
inline constexpr char FuelPanel[] = "fuel_content_view";
inline constexpr char EFuelPanel[] = "efuel_content_view";
inline constexpr char Title[] = "title";
inline constexpr char CloseButton[] = "closeButton";
// A simple panel's lines ("line0" …) with their Label; the map panel's picture and place.
inline constexpr char LinePrefix[] = "line";
inline constexpr char Label[] = "label";
inline constexpr char Map[] = "map";
inline constexpr char Place[] = "place";
// The entertainment panel: what plays, and its radio stations ("stations/station0" …).
inline constexpr char NowPlaying[] = "nowPlaying";
inline constexpr char RadioStations[] = "stations";
inline constexpr char RadioStationPrefix[] = "station";

// The car panel: the gauge, the category toggles (named by their category, each with its
// Label and AlertIcon with its Mark), the service history, the status and the button to
// the "Verlauf" panel.
inline constexpr char FuelCaption[] = "fuelCaption";
inline constexpr char ContentFuelSlider[] = "contentFuelSlider";
inline constexpr char FuelAmountContent[] = "fuelAmountContent";
inline constexpr char CarContentToggles[] = "carContentToggles";
inline constexpr char AlertIcon[] = "alertIcon";
inline constexpr char Mark[] = "mark";
inline constexpr char CarDataHeader[] = "carDataHeader";
inline constexpr char Status[] = "status";
inline constexpr char StatusLEDRing[] = "statusLEDRing";
inline constexpr char StatusLED[] = "statusLED";
inline constexpr char StatusText[] = "status_Text";
inline constexpr char StatusHint[] = "status_Hint";
inline constexpr char HistoryButton[] = "historyButton";

// The car header above a page's tiles.
inline constexpr char CarHeader[] = "carHeader";
inline constexpr char MainCarImage[] = "mainCarImage";
inline constexpr char CarName[] = "carName";
inline constexpr char CarKM[] = "carKM";
inline constexpr char CarBJ[] = "carBJ";

// A service history row of the car panel ("contentHolders/row0" …), with its Title.
inline constexpr char HistoryRows[] = "contentHolders";
inline constexpr char HistoryRowPrefix[] = "row";
inline constexpr char Date[] = "date";
inline constexpr char MainIcon[] = "mainIcon";

// A station row of the fuel and e-fuel panels ("stationScroll/allFuelInfos/station0" …).
inline constexpr char StationScroll[] = "stationScroll";
inline constexpr char FuelStations[] = "allFuelInfos";
inline constexpr char EFuelStations[] = "allEFuelInfos";
inline constexpr char StationPrefix[] = "station";
inline constexpr char Price[] = "price";
inline constexpr char ServiceName[] = "serviceName";
inline constexpr char Km[] = "km";
inline constexpr char Street[] = "street";
inline constexpr char City[] = "city";
inline constexpr char Unit[] = "unit";
inline constexpr char MapButton[] = "mapButton";

}  // namespace vornik::screens::car_panel_parts
