#pragma once

// The element names of a page's car, fuel and e-fuel panels (screens::BuildCarPanels),
// used by the screens, their controllers (dashboard::BoxManager, vehicle::CarContents,
// vehicle::FuelInfo, vehicle::CarStatus) and their tests. Scripts name the same elements
// by these strings.
namespace vornik::screens::car_panel_parts {

// A service history row of the car panel ("contentHolders/row0" …).
inline constexpr char HistoryRows[] = "contentHolders";
inline constexpr char HistoryRowPrefix[] = "row";
inline constexpr char Date[] = "date";
inline constexpr char Title[] = "title";
inline constexpr char MainIcon[] = "mainIcon";

// A station row of the fuel and e-fuel panels ("station0" …).
inline constexpr char StationPrefix[] = "station";
inline constexpr char Price[] = "price";
inline constexpr char ServiceName[] = "serviceName";
inline constexpr char Km[] = "km";
inline constexpr char Street[] = "street";
inline constexpr char City[] = "city";
inline constexpr char Unit[] = "unit";
inline constexpr char MapButton[] = "mapButton";

}  // namespace vornik::screens::car_panel_parts
