#pragma once

#include <string>
#include <string_view>

namespace vornik::ui {

class Element;

// What an element is to someone who cannot see it: the role says how it behaves, the
// name what it is, the state how it stands now. Every element can carry an explicit
// name and role; where none is set they follow from its facets, so a screen only names
// what has no text of its own (icon-only controls, page dots, tiles). A bridge to a
// desktop screen reader reads these three and the runtime's announcements; nothing here
// depends on one.
enum class Role {
  None,  // decoration or layout only; not presented
  Button,
  Toggle,  // a check box or switch
  TextInput,
  Slider,
  Text,           // static text
  Image,          // a picture that means something (it has a name)
  Tile,           // one dashboard tile
  PageIndicator,  // one dot of the page indicator row
  Dialog,         // a panel that slides over the screen
};

const char* RoleName(Role role);

// The state flags of an element, as they stand now.
struct AccessibleState {
  bool hidden = false;     // inactive, or under a fade group at alpha 0
  bool offscreen = false;  // shown, but wholly outside the screen: another page of the
                           // strip, a panel moved away below it
  bool disabled = false;   // a control that does not take input now
  bool checkable = false;
  bool checked = false;  // a toggle that is on, the current page's dot
  bool focused = false;  // the control with the keyboard focus
};

// The explicit metadata an element carries (empty name and Role::None: not set).
struct AccessibleInfo {
  std::string name;
  Role role = Role::None;
  // A current dot, a selected tab: set by the component that owns the element.
  bool selected = false;
};

// The words of a rich text as a reader says them, from the markup the renderer draws:
// the bold tags left out, a line break ("<br>", "<br/>", "<br />", a newline) and every
// run of blanks made one blank, none at either end. "<b>Vornik</b><br>Willkommen" gives
// "Vornik Willkommen"; any other "<...>" is shown on screen, so it stays.
std::string PlainText(std::string_view rich);

// The role: the explicit one, else the role of its control or text facet.
Role AccessibleRole(const Element& element);
// The name: the explicit one (as set), else its own text (or an input's placeholder),
// else, for a control, the first text in its subtree; a name taken from a text is its
// plain words (PlainText).
std::string AccessibleName(const Element& element);
AccessibleState StateOf(const Element& element);
// The state flags as words, blank-separated, in a fixed order ("" when none is set):
// "hidden offscreen disabled checked focused"; a checkable element that is off says
// "unchecked".
std::string StateWords(const AccessibleState& state);

// Whether the element and every ancestor is active and no fade group above has alpha 0.
bool IsShown(const Element& element);

}  // namespace vornik::ui
