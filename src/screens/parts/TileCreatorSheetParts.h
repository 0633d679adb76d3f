#pragma once

// The element names of a page's tile creator sheet (screens::BuildTileCreatorSheet), used
// by the screen, the dashboard (dashboard::BoxManager) and their tests. Scripts name the
// same elements by these strings.
namespace vornik::screens::sheet_parts {

inline constexpr char Sheet[] = "boxCreator";
inline constexpr char Title[] = "title";
inline constexpr char CloseSheetButton[] = "closeSheetButton";
// A ready-made tile's button ("premadeButton_0" …) with its preview tile and caption.
inline constexpr char PremadeButtonPrefix[] = "premadeButton_";
inline constexpr char Preview[] = "preview";
inline constexpr char PreviewTile[] = "tile";
inline constexpr char HiddenOverlay[] = "hiddenOverlay";
inline constexpr char Caption[] = "caption";
inline constexpr char CustomButton[] = "customButton";
inline constexpr char RandomButton[] = "randomButton";
inline constexpr char TileLimitInfo[] = "tileLimitInfo";

}  // namespace vornik::screens::sheet_parts
