/*
 * Works out what an element is to assistive tools: its role, its name and its state, as values and
 * as words. What is set in the element's accessible info comes first, and the rest is derived from
 * the components it carries, its subtree and its ancestors. The name depends on the role, since
 * only controls borrow words from other elements. Nothing is cached, so each answer reflects the
 * tree at the time of the call.
 */
#include "platform/ui/Accessible.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::ui {

namespace {

// Roles whose element may take its name from the texts inside it; for other roles AccessibleName
// does not search the subtree.
bool IsControl(Role role) {
  return role == Role::Button || role == Role::Toggle || role == Role::TextInput || role == Role::Slider ||
         role == Role::Tile || role == Role::PageIndicator;
}

// The first non-blank text of the subtree, depth-first, shown elements only.
std::string FirstText(const Element& element) {
  // Only spaces count as blank here. The text is returned with its markup, so callers pass it
  // through PlainText.
  if (const Text* t = element.GetText(); t != nullptr && t->GetText().find_first_not_of(' ') != std::string::npos) {
    return t->GetText();
  }
  for (std::size_t i = 0; i < element.ChildCount(); ++i) {
    const Element& child = element.Child(i);
    // An inactive child is skipped with its whole subtree; the element the search starts from is
    // not tested.
    if (!child.ActiveSelf()) continue;
    if (std::string found = FirstText(child); !found.empty()) return found;
  }
  return {};
}

}  // namespace

// The markup the renderer knows (render/RichText.h): line breaks and bold tags; any other
// "<...>" is shown as it is and so is said as it is.
std::string PlainText(std::string_view rich) {
  constexpr std::string_view breaks[] = {"<br>", "<br/>", "<br />", "\n"};
  constexpr std::string_view bold[] = {"<b>", "</b>"};
  std::string words;
  bool blank = false;  // a blank is due before the next character
  std::size_t i = 0;
  while (i < rich.size()) {
    const std::string_view rest = rich.substr(i);
    std::size_t skip = 0;
    for (std::string_view tag : breaks) {
      if (rest.starts_with(tag)) {
        skip = tag.size();
        blank = true;
      }
    }
    for (std::string_view tag : bold) {
      // Bold tags leave `blank` alone, so "<b>A</b>B" becomes "AB", while "A<br>B" becomes "A B".
      // No tag in either list is the start of another, so at most one matches.
      if (rest.starts_with(tag)) skip = tag.size();
    }
    if (skip > 0) {
      i += skip;
      continue;
    }
    const char c = rich[i++];
    if (c == ' ' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    // The blank is written only when a character follows, which drops leading and trailing blanks
    // and joins runs: " <b>Fuel</b><br>  42 " gives "Fuel 42".
    if (blank && !words.empty()) words += ' ';
    blank = false;
    words += c;
  }
  return words;
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::None:
      return "none";
    case Role::Button:
      return "button";
    case Role::Toggle:
      return "toggle";
    case Role::TextInput:
      return "text-input";
    case Role::Slider:
      return "slider";
    case Role::Text:
      return "text";
    case Role::Image:
      return "image";
    case Role::Tile:
      return "tile";
    case Role::PageIndicator:
      return "page-indicator";
    case Role::Dialog:
      return "dialog";
  }
  // Reached only by a value outside the enumerators.
  return "none";
}

// The order decides when an element carries several components: one with both a toggle and a
// button is a toggle. An image without a given name gets no role.
Role AccessibleRole(const Element& element) {
  const AccessibleInfo& info = element.Accessible();
  if (info.role != Role::None) return info.role;
  if (element.GetToggle() != nullptr) return Role::Toggle;
  if (element.GetTextInput() != nullptr) return Role::TextInput;
  if (element.GetSlider() != nullptr) return Role::Slider;
  if (element.GetButton() != nullptr) return Role::Button;
  if (element.GetText() != nullptr) return Role::Text;
  if (element.GetImage() != nullptr && !info.name.empty()) return Role::Image;
  return Role::None;
}

// The first source that applies wins: the given name as it stands, the element's own text, the
// placeholder, then for controls the first text inside. An own text ends the search even if it
// comes out empty.
std::string AccessibleName(const Element& element) {
  const AccessibleInfo& info = element.Accessible();
  if (!info.name.empty()) return info.name;
  if (const Text* t = element.GetText()) return PlainText(t->GetText());
  if (const TextInput* in = element.GetTextInput()) return in->Placeholder();
  if (!IsControl(AccessibleRole(element))) return {};
  if (std::string found = FirstText(element); !found.empty()) return PlainText(found);
  // A control without words of its own inside a tile (the tile-wide button) is the tile.
  for (const Element* up = element.Parent(); up != nullptr; up = up->Parent()) {
    // The tile searches its whole subtree, so it also finds words that lie beside the button. Each
    // recursion starts higher up the tree, so it ends at the root at the latest.
    if (up->Accessible().role == Role::Tile) return AccessibleName(*up);
  }
  return {};
}

bool IsShown(const Element& element) {
  if (!element.ActiveInHierarchy()) return false;
  for (const Element* e = &element; e != nullptr; e = e->Parent()) {
    // One fully faded group on the way up hides everything below it; any alpha above 0 counts as
    // shown.
    if (const FadeGroup* fade = e->GetFadeGroup(); fade != nullptr && fade->Alpha() <= 0) return false;
  }
  return true;
}

namespace {

// Whether some of the element lies on the screen; an element of no size (a container)
// counts by the point where it stands.
bool OnScreen(const Element& element) {
  const Rect bounds = element.WorldBounds();
  // The minimum lets an empty box pass the strict comparisons: at x = 0 with width 0, 0 + 0.001 >
  // 0 holds, where 0 + 0 > 0 would not. A box 50 wide at x = -50 only touches the edge and is off
  // the screen.
  const float width = std::max(bounds.width, 1e-3f);
  const float height = std::max(bounds.height, 1e-3f);
  const auto screenHeight = static_cast<float>(element.GetRuntime().ScreenHeight());
  return bounds.x < Runtime::ScreenWidth && bounds.x + width > 0 && bounds.y < screenHeight && bounds.y + height > 0;
}

}  // namespace

AccessibleState StateOf(const Element& element) {
  AccessibleState state;
  state.hidden = !IsShown(element);
  // Hidden takes precedence, so the two are never set together.
  state.offscreen = !state.hidden && !OnScreen(element);
  if (const Button* b = element.GetButton()) state.disabled = !b->Interactable();
  // Later components overwrite `disabled`: a text input's answer replaces the button's, and a
  // toggle's replaces both.
  if (const TextInput* in = element.GetTextInput()) {
    state.disabled = !in->Interactable();
    state.focused = in->Focused();
  }
  if (const Toggle* t = element.GetToggle()) {
    state.disabled = !t->Interactable();
    state.checkable = true;
    state.checked = t->IsOn();
  }
  // Sets `checked` without `checkable`, so a selected element reads "checked" but an unselected
  // one says nothing, not "unchecked".
  if (element.Accessible().selected) state.checked = true;
  if (element.GetRuntime().Input().FocusedControl() == &element) state.focused = true;
  return state;
}

// Words come in a fixed order, separated by single spaces: a disabled toggle that is off gives
// "disabled unchecked". With nothing to report the string is empty.
std::string StateWords(const AccessibleState& state) {
  std::string words;
  auto add = [&words](const char* word) {
    if (!words.empty()) words += ' ';
    words += word;
  };
  if (state.hidden) add("hidden");
  if (state.offscreen) add("offscreen");
  if (state.disabled) add("disabled");
  if (state.checked) add("checked");
  else if (state.checkable) add("unchecked");
  if (state.focused) add("focused");
  return words;
}

}  // namespace vornik::ui
