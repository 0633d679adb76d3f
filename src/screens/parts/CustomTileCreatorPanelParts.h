#pragma once

// The element names of a page's custom tile creator (screens::BuildCustomTileCreatorPanel),
// used by the screen, the dashboard (dashboard::BoxManager) and their tests. Scripts name
// the same elements by these strings. Numbered elements carry their number after the
// prefix ("xButton_0", "dataToggle_7").
namespace vornik::screens::creator_parts {

inline constexpr char Panel[] = "customBoxCreatorPanel";
inline constexpr char Title[] = "title";
inline constexpr char CloseCreatorButton[] = "closeCreatorButton";
inline constexpr char CustomBoxPreview[] = "customBoxPreview";
inline constexpr char CustomBoxPreviewImage[] = "customBoxPreviewImage";
inline constexpr char PreviewDataBackgroundPrefix[] = "previewDataBackground_";
inline constexpr char PreviewDataImagePrefix[] = "previewDataImage_";
inline constexpr char CustomBoxNameInputField[] = "customBoxNameInputField";
inline constexpr char WidthLabel[] = "widthLabel";
inline constexpr char XButtonPrefix[] = "xButton_";
inline constexpr char HeightLabel[] = "heightLabel";
inline constexpr char YButtonPrefix[] = "yButton_";
inline constexpr char ColorLabel[] = "colorLabel";
inline constexpr char ColorButtonPrefix[] = "colorButton_";
inline constexpr char IconLabel[] = "iconLabel";
inline constexpr char IconButtonPrefix[] = "iconButton_";
inline constexpr char DataButton[] = "dataButton";
inline constexpr char CreateCustomBoxButton[] = "createCustomBoxButton";
// The data-select panel: one toggle a channel, each with its Icon and Label.
inline constexpr char DataSelectPanel[] = "dataSelectPanel";
inline constexpr char DataTogglePrefix[] = "dataToggle_";
inline constexpr char Icon[] = "icon";
inline constexpr char Label[] = "label";
inline constexpr char DataDoneButton[] = "dataDoneButton";

}  // namespace vornik::screens::creator_parts
