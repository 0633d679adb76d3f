#pragma once

// The element names of a page's notice of another device's change and of its save state
// line (screens::BuildPageNotice, screens::BuildSaveState), used by the screen, by
// pages::PageNotice, which fills them, by the dashboard's back key and by their tests.
// Scripts name the same elements by these strings.
namespace vornik::screens::notice_parts {

inline constexpr char Notice[] = "pageNotice";
inline constexpr char NoticeText[] = "noticeText";
inline constexpr char FirstButton[] = "noticeFirstButton";
inline constexpr char SecondButton[] = "noticeSecondButton";
inline constexpr char CloseButton[] = "closeButton";
// In the page's header row ("headerRow/saveState"), its text on Label.
inline constexpr char SaveState[] = "saveState";
inline constexpr char Label[] = "Label";

}  // namespace vornik::screens::notice_parts
