#pragma once

// The element names of the main screen (screens::MainScreen), used by the screen, its
// controller (pages::PageManager) and their tests. Scripts name the same elements by
// these strings.
namespace vornik::screens::main_parts {

// The elements that carry the page controller and cloud storage.
inline constexpr char PageManager[] = "PageManager";
inline constexpr char SaveCloudManager[] = "SaveCloudManager";

// The add slide.
inline constexpr char AddSlide[] = "addSlide";
inline constexpr char AddPageButton[] = "addPageButton";
inline constexpr char PageMaxInfo[] = "pageMaxInfo";

// The page strip: one page view a product, named PagePrefix + its serial number.
inline constexpr char PageParent[] = "pageParent";
inline constexpr char PagePrefix[] = "Page_";

// The indicator row: a page's indicator is a PageIndicator below toggleParent, the add
// slide's is addPage_Toggle; each draws its Dot.
inline constexpr char ToggleGroup[] = "toggleGroup";
inline constexpr char ToggleParent[] = "toggleParent";
inline constexpr char AddPageToggle[] = "addPage_Toggle";
inline constexpr char PageIndicator[] = "PageIndicator";
inline constexpr char Dot[] = "dot";

// The add-product panel.
inline constexpr char PageCreatorPanel[] = "pageCreatorPanel";
inline constexpr char Title[] = "title";
inline constexpr char CloseButton[] = "closeButton";
inline constexpr char SerialInput[] = "serialInput";
inline constexpr char CheckButton[] = "checkButton";
inline constexpr char CheckImage[] = "checkImage";
inline constexpr char CheckImageInner[] = "checkImageInner";
inline constexpr char Terms[] = "terms";
inline constexpr char AgbToggle[] = "agbToggle";
inline constexpr char AgbLabel[] = "agbLabel";
inline constexpr char AgbText[] = "agbText";
inline constexpr char CreateButton[] = "createButton";
inline constexpr char CreateHint[] = "createHint";
inline constexpr char CheckFeedback[] = "check_feedback";

}  // namespace vornik::screens::main_parts
