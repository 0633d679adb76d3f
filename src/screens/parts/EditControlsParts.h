#pragma once

// The element names of a page's edit controls (screens::BuildEditControls), used by the
// screen, the dashboard (dashboard::BoxManager) and their tests. Scripts name the same
// elements by these strings.
namespace vornik::screens::edit_parts {

inline constexpr char HeaderRow[] = "headerRow";
inline constexpr char EditButton[] = "editButton";
inline constexpr char EditControls[] = "editControls";
inline constexpr char Ground[] = "ground";
inline constexpr char DeleteButton[] = "deleteButton";
inline constexpr char AddButton[] = "addButton";
inline constexpr char DoneButton[] = "doneButton";
inline constexpr char UndoButton[] = "undoButton";

// The delete confirmation over the page: a card with the serial number and the question.
inline constexpr char DeleteConfirm[] = "deleteConfirm";
inline constexpr char Card[] = "card";
inline constexpr char DeleteConfirmSerial[] = "deleteConfirmSerial";
inline constexpr char Question[] = "question";
inline constexpr char Note[] = "note";
inline constexpr char ConfirmDeleteButton[] = "confirmDeleteButton";
inline constexpr char CancelDeleteButton[] = "cancelDeleteButton";

}  // namespace vornik::screens::edit_parts
