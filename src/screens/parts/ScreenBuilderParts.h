#pragma once

// The names of the elements the screen builder's words make (screens/ScreenBuilder.h),
// the same in every screen that uses them.
namespace vornik::screens::builder_parts {

inline constexpr char BodyScroll[] = "bodyScroll";  // ScrollingBody's scroll view
inline constexpr char Body[] = "body";              // and its content
inline constexpr char Label[] = "Label";            // TextButton's caption
inline constexpr char ScrimAbove[] = "scrimAbove";
inline constexpr char CheckBoxBox[] = "box";  // CheckBox's outlined box
inline constexpr char CheckMark[] = "check";  // and the mark in it

}  // namespace vornik::screens::builder_parts
