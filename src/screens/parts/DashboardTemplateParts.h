#pragma once

// The element names of a product page (screens::DashboardTemplate), used by the screen,
// its controller (dashboard::BoxManager) and their tests. Scripts name the same elements
// by these strings. The page's panels, sheets and tiles have headers of their own.
namespace vornik::screens::dashboard_parts {

// The scroller with the car header, the tiles and the band under the page indicators.
inline constexpr char PageScroll[] = "pageScroll";
inline constexpr char MainBoxContainer[] = "mainBoxContainer";
inline constexpr char IndicatorBand[] = "indicatorBand";
// Each tile is a copy of the tile template named Tile, in the container's order.
inline constexpr char Tile[] = "Box";

inline constexpr char CarDataAge[] = "carDataAge";
inline constexpr char SaveSymbolFade[] = "saveSymbolFade";
inline constexpr char SaveSymbol[] = "saveSymbol";
inline constexpr char SyncPage[] = "syncPage";
inline constexpr char SyncLoad[] = "syncLoad";
inline constexpr char SyncText[] = "syncText";
inline constexpr char PanelScrim[] = "panelScrim";

}  // namespace vornik::screens::dashboard_parts
