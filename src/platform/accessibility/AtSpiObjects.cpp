/*
 * Answers AT-SPI2 calls, property reads and writes, and cache queries for the user interface. A
 * D-Bus path is turned into an id, the id is looked up in a tree cached for the current frame, and
 * the interface name picks the handler that reads the node. Handlers that press, focus, type or
 * set a value act on the live element and then drop the cached tree, so the next lookup builds a
 * fresh one. Node references point into that tree and must not be used after Invalidate. The bus
 * name and the desktop have to be set before references that carry them are handed out.
 */
#include "platform/accessibility/AtSpiObjects.h"

#include <gio/gio.h>

#include <algorithm>
#include <charconv>

#include "platform/ui/Element.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"

namespace vornik::accessibility {

namespace {

// Sent together with our own bus name when there is no object to give, such as a child index out
// of range or a point outside the node, so the caller gets a well-formed reference instead of an
// error.
constexpr const char* NullPath = "/org/a11y/atspi/null";
constexpr const char* Locale = "de_DE.UTF-8";
// Text boundary and granularity numbers of the Text interface.
constexpr std::uint32_t Character = 0;
constexpr std::uint32_t WordStart = 1;
constexpr std::uint32_t WordEnd = 2;

GVariant* Str(const std::string& text) { return Utf8String(text); }

// An empty array has no child to take its type from, so the element type is passed explicitly; the
// dictionary entry type {ss} makes the result an a{ss}.
GVariant* EmptyAttributes() { return g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0); }

// Continuation bytes have the bit pattern 10xxxxxx. The letter ä is C3 A4: A4 masked with C0 gives
// 80 and continues a character, C3 gives C0 and starts one. The cast keeps the test independent of
// whether char is signed.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// [first, last) characters of the word around `offset` (blank-separated); a blank gives
// the blank alone.
std::pair<long, long> WordAround(const std::string& text, long offset) {
  // One flag per character, not per byte, so the indexes below are character offsets like those
  // the caller passes.
  std::vector<bool> blank;
  for (char c : text) {
    if (!IsContinuation(c)) blank.push_back(c == ' ');
  }
  const long count = static_cast<long>(blank.size());
  offset = std::clamp(offset, 0L, count);
  // At the end of the text this gives the empty range {count, count}. For "ab cd" offset 2 is the
  // blank and gives {2, 3}, while offset 3 runs on to the loops below and gives {3, 5}.
  if (offset == count || blank[static_cast<std::size_t>(offset)]) return {offset, std::min(offset + 1, count)};
  long first = offset;
  while (first > 0 && !blank[static_cast<std::size_t>(first - 1)]) --first;
  long last = offset;
  while (last < count && !blank[static_cast<std::size_t>(last)]) ++last;
  return {first, last};
}

// The answer shared by the text-at-offset calls: the characters [first, last) followed by the two
// offsets. The offsets are in characters, so they are converted to bytes before the cut.
GVariant* Piece(const std::string& text, long first, long last) {
  const std::size_t from = ByteOffset(text, first);
  const std::size_t to = ByteOffset(text, last);
  return g_variant_new("(@sii)", Str(text.substr(from, to - from)), static_cast<gint32>(first),
                       static_cast<gint32>(last));
}

// The UTF-8 text cut to at most `bytes` bytes without splitting a character.
std::string CutToBytes(std::string text, long bytes) {
  // A negative length, or one that reaches the end of the text, keeps all of it.
  if (bytes < 0 || static_cast<std::size_t>(bytes) >= text.size()) return text;
  // The first byte dropped must start a character, so the cut moves back while it would fall on a
  // continuation byte. "aä" has 3 bytes; cut to 2 it would split the ä, so the end moves to 1 and
  // "a" is left.
  std::size_t end = static_cast<std::size_t>(bytes);
  while (end > 0 && IsContinuation(text[end])) --end;
  text.resize(end);
  return text;
}

// Checks a complete new text before it replaces the old one. A limit of 0 or less means no limit,
// and the two limits count differently: "ä" is 1 towards the character limit and 2 towards the
// byte limit.
bool FitsLimits(const ui::TextInput& input, const std::string& text) {
  if (input.CharacterLimit() > 0 && CharacterCount(text) > input.CharacterLimit()) return false;
  return input.ByteLimit() <= 0 || static_cast<long>(text.size()) <= input.ByteLimit();
}

// Multiplies the alpha of the fade groups on the element itself and on its ancestors, since nested
// fades add up: a group at 0.5 inside another at 0.5 gives 0.25.
float DrawnAlpha(const ui::Element& element) {
  float alpha = 1;
  for (const ui::Element* e = &element; e != nullptr; e = e->Parent()) {
    if (const ui::FadeGroup* fade = e->GetFadeGroup()) alpha *= fade->Alpha();
  }
  return alpha;
}

}  // namespace

GVariant* Utf8String(const std::string& text) {
  // g_variant_new_string requires valid UTF-8. With an explicit length the check also rejects an
  // embedded zero byte, so passing c_str() on the valid branch cannot cut the text short.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return g_variant_new_string(text.c_str());
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  GVariant* v = g_variant_new_string(valid);
  // The variant holds its own copy of the string, so the repaired buffer is freed here.
  g_free(valid);
  return v;
}

std::size_t ByteOffset(const std::string& text, long characters) {
  if (characters <= 0) return 0;
  long seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The counter moves on at lead bytes only, because the left test fails first for continuation
    // bytes. In "aäb" the offset 2 passes a and ä and returns byte 3, where b starts.
    if (!IsContinuation(text[i]) && seen++ == characters) return i;
  }
  return text.size();
}

// Counts the bytes that start a character, the same rule ByteOffset follows, so the count is
// always a valid end offset for it.
long CharacterCount(const std::string& text) {
  return static_cast<long>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string ReplaceCharacters(const std::string& text, long start, long end, const std::string& insert) {
  const long count = CharacterCount(text);
  if (end < 0 || end > count) end = count;
  // The end is settled first because it is the upper bound here. A start beyond the end falls back
  // to the end, which turns the call into an insertion there. Replacing [1, 3) of "abcd" with "X"
  // gives "aXd".
  start = std::clamp(start, 0L, end);
  const std::size_t from = ByteOffset(text, start);
  const std::size_t to = ByteOffset(text, end);
  return text.substr(0, from) + insert + text.substr(to);
}

AtSpiObjects::AtSpiObjects(ui::Runtime& runtime, std::function<WindowGeometry()> geometry)
    : runtime_(runtime), geometry_(std::move(geometry)) {}

// The inverse of IdOf: id 42 becomes "/org/a11y/atspi/accessible/42", while the application and
// the window have fixed names instead of numbers.
std::string AtSpiObjects::PathOf(std::uint64_t id) {
  if (id == AccessibleTree::RootId) return std::string(Prefix) + "/root";
  if (id == AccessibleTree::WindowId) return std::string(Prefix) + "/window";
  return std::string(Prefix) + "/" + std::to_string(id);
}

std::optional<std::uint64_t> AtSpiObjects::IdOf(const std::string& path) {
  const std::string prefix = std::string(Prefix) + "/";
  if (!path.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = std::string_view(path).substr(prefix.size());
  if (rest == "root") return AccessibleTree::RootId;
  if (rest == "window") return AccessibleTree::WindowId;
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
  // The whole rest must be a number, so "12x" and an empty rest are refused. Zero and numbers from
  // WindowId upwards are refused too, which leaves the window reachable by its name alone.
  if (error != std::errc() || end != rest.data() + rest.size() || id == 0 || id >= AccessibleTree::WindowId) {
    return std::nullopt;
  }
  return id;
}

void AtSpiObjects::SetDesktop(std::string name, std::string path) {
  desktopName_ = std::move(name);
  desktopPath_ = std::move(path);
}

// Rebuilds the tree when it was invalidated or the frame count has moved on; otherwise repeated
// calls get the same object. That is why a handler can call Tree() again while it still holds a
// node of it, as long as nothing has invalidated it in between.
const AccessibleTree& AtSpiObjects::Tree() {
  if (!tree_ || treeFrame_ != runtime_.FrameCount()) {
    tree_.emplace(TreeNow());
    treeFrame_ = runtime_.FrameCount();
  }
  return *tree_;
}

AccessibleTree AtSpiObjects::TreeNow() const { return AccessibleTree(runtime_, "Vornik", geometry_().focused); }

// Both strings are copied into the variant, so the temporary path may go away after the call. The
// bus name is the one given to SetBusName.
GVariant* AtSpiObjects::Reference(std::uint64_t id) const {
  return g_variant_new("(so)", busName_.c_str(), PathOf(id).c_str());
}

// Decides what a node offers from the controls on its element. The application has no Component,
// and a node without an element, such as the window, stops at Accessible and Component.
std::vector<Interface> AtSpiObjects::InterfacesOf(const AccessibleNode& node) const {
  if (node.id == AccessibleTree::RootId) return {Interface::Accessible, Interface::Application};
  std::vector<Interface> interfaces{Interface::Accessible, Interface::Component};
  const ui::Element* e = node.element;
  if (e == nullptr) return interfaces;
  if (e->GetButton() != nullptr || e->GetToggle() != nullptr) interfaces.push_back(Interface::Action);
  // An input is tested before the label role, so a node that is both gets Text once, along with
  // EditableText.
  if (e->GetTextInput() != nullptr) {
    interfaces.push_back(Interface::Text);
    interfaces.push_back(Interface::EditableText);
  } else if (node.role == AtSpiRole::Label) {
    interfaces.push_back(Interface::Text);
  }
  if (e->GetSlider() != nullptr) interfaces.push_back(Interface::Value);
  return interfaces;
}

// The 64-bit state set travels as two 32-bit words, the low one first. State number 33 therefore
// ends up as bit 1 of the second word.
GVariant* AtSpiObjects::States(const AccessibleNode& node) const {
  const auto low = static_cast<std::uint32_t>(node.states & 0xFFFFFFFFu);
  const auto high = static_cast<std::uint32_t>(node.states >> 32);
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("au"));
  g_variant_builder_add(&b, "u", low);
  g_variant_builder_add(&b, "u", high);
  return g_variant_builder_end(&b);
}

GVariant* AtSpiObjects::InterfaceNames(const AccessibleNode& node) const {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
  for (Interface i : InterfacesOf(node)) g_variant_builder_add(&b, "s", InterfaceName(i));
  return g_variant_builder_end(&b);
}

// The one source of text for the Text calls and for the CharacterCount and CaretOffset properties,
// so their offsets all refer to the same string.
std::string AtSpiObjects::TextOf(const AccessibleNode& node) const {
  if (node.element != nullptr) {
    // A password is read as the bullets the screen shows, never as its content.
    if (const ui::TextInput* input = node.element->GetTextInput()) return input->DisplayText();
  }
  return node.name;
}

// Gives the bounds in the coordinate system asked for. A number that matches no case leaves the
// switch and is answered relative to the window.
Extents AtSpiObjects::ExtentsOf(const AccessibleNode& node, std::uint32_t coordType) {
  const WindowGeometry g = geometry_();
  switch (static_cast<CoordType>(coordType)) {
    case CoordType::Screen:
      return DesktopExtents(node.bounds, g);
    case CoordType::Parent: {
      Extents e = WindowExtents(node.bounds, g);
      const AccessibleNode* parent = Tree().Find(node.parent);
      // Only a parent with an element has its origin subtracted; directly below the window the
      // result stays relative to the window. A child at x 120 in a parent at x 100 answers 20.
      if (parent != nullptr && parent->element != nullptr) {
        const Extents p = WindowExtents(parent->bounds, g);
        e.x -= p.x;
        e.y -= p.y;
      }
      return e;
    }
    case CoordType::Window:
      break;
  }
  return WindowExtents(node.bounds, g);
}

bool AtSpiObjects::Reachable(const AccessibleNode& node) {
  if (node.element == nullptr) return false;
  // Asks the dispatcher for the current focus order, so a control the keyboard could not reach now
  // cannot be focused from outside either.
  const std::vector<ui::Element*> order = runtime_.Input().FocusOrder();
  return std::find(order.begin(), order.end(), node.element) != order.end();
}

bool AtSpiObjects::Tap(const AccessibleNode& node) {
  if (node.element == nullptr) return false;
  const ui::Rect b = node.bounds;
  // The centre comes first, then the middle of each quarter. A control at the origin, 100 wide and
  // 40 high, is tried at (50, 20), (25, 10), (75, 10), (25, 30) and (75, 30), so one partly
  // covered can still be pressed.
  const ui::Vec2 points[] = {{b.x + b.width / 2, b.y + b.height / 2},
                             {b.x + b.width / 4, b.y + b.height / 4},
                             {b.x + b.width * 3 / 4, b.y + b.height / 4},
                             {b.x + b.width / 4, b.y + b.height * 3 / 4},
                             {b.x + b.width * 3 / 4, b.y + b.height * 3 / 4}};
  ui::InputDispatcher& input = runtime_.Input();
  const auto height = static_cast<float>(runtime_.ScreenHeight());
  for (ui::Vec2 p : points) {
    const bool onScreen = p.x >= 0 && p.x <= static_cast<float>(ui::Runtime::ScreenWidth) && p.y >= 0 && p.y <= height;
    // The dispatcher must name exactly this element as the control at the point; a point off the
    // screen or covered by another control is passed over.
    if (!onScreen || input.ControlAt(p) != node.element) continue;
    // Press and release at the same point make a full tap. The loop ends after it, so one action
    // never presses twice.
    input.PointerDown(p);
    input.PointerUp(p);
    return true;
  }
  return false;
}

void AtSpiObjects::Call(const std::string& path, const std::string& interface, const std::string& method,
                        GVariant* parameters, GDBusMethodInvocation* invocation) {
  const std::optional<std::uint64_t> id = IdOf(path);
  // The node belongs to the cached tree, and the handlers receive it by reference. They must
  // finish reading it before they invalidate the tree.
  const AccessibleNode* node = id ? Tree().Find(*id) : nullptr;
  if (node == nullptr) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject",
                                               "This object is no longer on the screen");
    return;
  }
  GVariant* result = nullptr;
  if (interface == InterfaceName(Interface::Accessible)) result = AccessibleCall(*node, method, parameters);
  else if (interface == InterfaceName(Interface::Component)) result = ComponentCall(*node, method, parameters);
  else if (interface == InterfaceName(Interface::Action)) result = ActionCall(*node, method, parameters);
  else if (interface == InterfaceName(Interface::Text)) result = TextCall(*node, method, parameters);
  else if (interface == InterfaceName(Interface::EditableText)) result = EditCall(*node, method, parameters);
  else if (interface == InterfaceName(Interface::Application)) {
    if (method == "GetLocale") result = g_variant_new("(s)", Locale);
    else if (method == "GetApplicationBusAddress") result = g_variant_new("(s)", "");
  }
  // A handler signals a method it does not know by returning null, and an unknown interface leaves
  // the result null as well. Both end here, so the invocation is answered once on every path.
  if (result == nullptr) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                               ("No " + method + " on this object").c_str());
    return;
  }
  // A D-Bus reply body is a tuple, which is why the handlers wrap even a single value in
  // parentheses, as in "(b)".
  g_dbus_method_invocation_return_value(invocation, result);
}

GVariant* AtSpiObjects::AccessibleCall(const AccessibleNode& node, const std::string& method, GVariant* parameters) {
  if (method == "GetChildAtIndex") {
    gint32 index = 0;
    g_variant_get(parameters, "(i)", &index);
    // The sign is tested first, because a negative index cast to size_t would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= node.children.size()) {
      return g_variant_new("((so))", busName_.c_str(), NullPath);
    }
    return g_variant_new("(@(so))", Reference(node.children[static_cast<std::size_t>(index)]));
  }
  if (method == "GetChildren") {
    GVariantBuilder b;
    // The builder is given the array type up front, so a node without children still yields a
    // valid empty array.
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
    for (std::uint64_t child : node.children) g_variant_builder_add_value(&b, Reference(child));
    return g_variant_new("(@a(so))", g_variant_builder_end(&b));
  }
  // The application has no position among siblings in this tree, so it answers -1.
  if (method == "GetIndexInParent")
    return g_variant_new("(i)", node.id == AccessibleTree::RootId ? -1 : node.indexInParent);
  if (method == "GetRelationSet")
    return g_variant_new("(@a(ua(so)))", g_variant_new_array(G_VARIANT_TYPE("(ua(so))"), nullptr, 0));
  if (method == "GetRole") return g_variant_new("(u)", static_cast<std::uint32_t>(node.role));
  if (method == "GetRoleName" || method == "GetLocalizedRoleName")
    return g_variant_new("(s)", AtSpiRoleName(node.role));
  if (method == "GetState") return g_variant_new("(@au)", States(node));
  if (method == "GetAttributes") {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&b, "{ss}", "toolkit", "Vornik");
    return g_variant_new("(@a{ss})", g_variant_builder_end(&b));
  }
  if (method == "GetApplication") return g_variant_new("(@(so))", Reference(AccessibleTree::RootId));
  if (method == "GetInterfaces") return g_variant_new("(@as)", InterfaceNames(node));
  return nullptr;
}

GVariant* AtSpiObjects::ComponentCall(const AccessibleNode& node, const std::string& method, GVariant* parameters) {
  if (method == "GetExtents" || method == "GetPosition") {
    std::uint32_t coordType = 0;
    g_variant_get(parameters, "(u)", &coordType);
    const Extents e = ExtentsOf(node, coordType);
    if (method == "GetPosition") return g_variant_new("(ii)", e.x, e.y);
    return g_variant_new("((iiii))", e.x, e.y, e.width, e.height);
  }
  if (method == "GetSize") {
    // The method has no coordinate argument; the window system is used because just the width and
    // height are read.
    const Extents e = ExtentsOf(node, static_cast<std::uint32_t>(CoordType::Window));
    return g_variant_new("(ii)", e.width, e.height);
  }
  if (method == "Contains" || method == "GetAccessibleAtPoint") {
    gint32 x = 0;
    gint32 y = 0;
    std::uint32_t coordType = 0;
    g_variant_get(parameters, "(iiu)", &x, &y, &coordType);
    if (static_cast<CoordType>(coordType) == CoordType::Parent) {
      // Relative to the parent: made relative to the window first.
      const AccessibleNode* parent = Tree().Find(node.parent);
      if (parent != nullptr && parent->element != nullptr) {
        const Extents p = WindowExtents(parent->bounds, geometry_());
        x += p.x;
        y += p.y;
      }
    }
    // LogicalPoint takes either desktop or window coordinates, so parent coordinates must already
    // be converted here: x 20 in a parent at x 100 arrives as 120. The result is in the units of
    // the node bounds.
    const ui::Vec2 point = LogicalPoint(x, y, static_cast<CoordType>(coordType) == CoordType::Screen, geometry_());
    if (method == "Contains") return g_variant_new("(b)", static_cast<gboolean>(node.bounds.Contains(point)));
    // The deepest node there, if it lies inside this one.
    for (const AccessibleNode* hit = &Tree().At(point); hit != nullptr; hit = Tree().Find(hit->parent)) {
      // Climbs from the hit towards the root looking for this node. Finding it proves the hit is
      // this node or one of its descendants, and the hit itself is answered, not the ancestor
      // reached.
      if (hit->id == node.id) return g_variant_new("(@(so))", Reference(Tree().At(point).id));
      // The climb ends at the root, whose parent lies outside this tree.
      if (hit->id == AccessibleTree::RootId) break;
    }
    return g_variant_new("((so))", busName_.c_str(), NullPath);
  }
  if (method == "GetLayer") {
    return g_variant_new("(u)", node.element == nullptr ? 7u : 3u);  // the window layer, the widget layer
  }
  if (method == "GetMDIZOrder") return g_variant_new("(n)", static_cast<gint16>(0));
  if (method == "GetAlpha") return g_variant_new("(d)", node.element == nullptr ? 1.0 : DrawnAlpha(*node.element));
  if (method == "GrabFocus") {
    const bool reachable = Reachable(node);
    if (reachable) {
      // The element is read from the node before Invalidate destroys the tree the node lives in.
      // The rebuild is needed because the focus has changed.
      runtime_.Input().FocusControl(node.element, true);
      Invalidate();
    }
    return g_variant_new("(b)", static_cast<gboolean>(reachable));
  }
  return nullptr;
}

GVariant* AtSpiObjects::ActionCall(const AccessibleNode& node, const std::string& method, GVariant* parameters) {
  // A control has a single action, at index 0; a toggle differs from a button in the names alone,
  // as both are carried out by a tap.
  const bool toggle = node.element != nullptr && node.element->GetToggle() != nullptr;
  const char* name = toggle ? "toggle" : "click";
  const char* description = toggle ? "Umschalten" : "Drücken";
  if (method == "GetActions") {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a(sss)"));
    g_variant_builder_add(&b, "(sss)", name, description, "");
    return g_variant_new("(@a(sss))", g_variant_builder_end(&b));
  }
  // The remaining methods of this interface all take an action index, so it is read once for them.
  gint32 index = 0;
  g_variant_get(parameters, "(i)", &index);
  if (method == "DoAction") {
    // The index is checked before the tap, so a wrong one presses nothing. False is also the
    // answer when no point of the control can be reached.
    const bool pressed = index == 0 && Tap(node);
    if (pressed) Invalidate();
    return g_variant_new("(b)", static_cast<gboolean>(pressed));
  }
  const bool known = index == 0;
  if (method == "GetName") return g_variant_new("(s)", known ? name : "");
  if (method == "GetLocalizedName" || method == "GetDescription") return g_variant_new("(s)", known ? description : "");
  if (method == "GetKeyBinding") return g_variant_new("(s)", "");
  return nullptr;
}

GVariant* AtSpiObjects::TextCall(const AccessibleNode& node, const std::string& method, GVariant* parameters) {
  const std::string text = TextOf(node);
  const long count = CharacterCount(text);
  if (method == "GetText") {
    gint32 start = 0;
    gint32 end = 0;
    g_variant_get(parameters, "(ii)", &start, &end);
    // A negative end, or one past the text, means the end of the text. The start is then held
    // within [0, last], so a start beyond the end gives an empty string. For "Größe" the range 1
    // to 4 covers bytes 1 to 6 and answers "röß".
    const long last = end < 0 || end > count ? count : end;
    const long first = std::clamp<long>(start, 0, last);
    const std::size_t from = ByteOffset(text, first);
    return g_variant_new("(@s)", Str(text.substr(from, ByteOffset(text, last) - from)));
  }
  if (method == "SetCaretOffset") {
    // The caret of an input stands after its last character: typing only appends.
    gint32 offset = 0;
    g_variant_get(parameters, "(i)", &offset);
    // Nothing is moved: the call succeeds just when the offset asked for is where the caret
    // already stands.
    return g_variant_new("(b)", static_cast<gboolean>(offset == count));
  }
  if (method == "GetCharacterAtOffset") {
    gint32 offset = 0;
    g_variant_get(parameters, "(i)", &offset);
    // Stays 0 for an offset outside the text, including the one right after the last character.
    gunichar c = 0;
    if (offset >= 0 && offset < count) {
      const std::size_t at = ByteOffset(text, offset);
      c = g_utf8_get_char_validated(text.c_str() + at, static_cast<gssize>(text.size() - at));
      // GLib returns these two values for a malformed or a truncated sequence; the replacement
      // character is sent in their place.
      if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) c = 0xFFFD;
    }
    return g_variant_new("(i)", static_cast<gint32>(c));
  }
  if (method == "GetStringAtOffset" || method == "GetTextAtOffset") {
    gint32 offset = 0;
    std::uint32_t unit = 0;
    g_variant_get(parameters, "(iu)", &offset, &unit);
    const long at = std::clamp<long>(offset, 0, count);
    // At the end of the text both bounds are equal and the piece is empty.
    if (unit == Character) return Piece(text, at, std::min(at + 1, count));
    // The two methods number their units differently. For GetTextAtOffset both 1 and 2 mean a
    // word, while for GetStringAtOffset 2 is already the sentence and must fall through to the
    // whole line.
    const bool word = method == "GetStringAtOffset" ? unit == 1 : (unit == WordStart || unit == WordEnd);
    if (word) {
      auto [first, last] = WordAround(text, at);
      return Piece(text, first, last);
    }
    return Piece(text, 0, count);  // a sentence, a line, a paragraph: the one line
  }
  // One run without attributes covers the whole text, from 0 to its character count.
  if (method == "GetAttributes") return g_variant_new("(@a{ss}ii)", EmptyAttributes(), 0, static_cast<gint32>(count));
  if (method == "GetDefaultAttributes") return g_variant_new("(@a{ss})", EmptyAttributes());
  if (method == "GetNSelections") return g_variant_new("(i)", 0);
  return nullptr;
}

// Works on the real content, not on the displayed bullets. Each method builds the complete text it
// wants, and the end of the function stores it in one step; typing at the end of the text is the
// exception and returns early.
GVariant* AtSpiObjects::EditCall(const AccessibleNode& node, const std::string& method, GVariant* parameters) {
  ui::TextInput* input = node.element != nullptr ? node.element->GetTextInput() : nullptr;
  if (input == nullptr) return nullptr;
  const bool editable = Has(node.states, AtSpiState::Editable);
  std::string wanted;
  if (method == "SetTextContents") {
    const gchar* contents = nullptr;
    // The "&s" format borrows the string from the parameters without copying it; the assignment
    // below makes the copy.
    g_variant_get(parameters, "(&s)", &contents);
    wanted = contents;
  } else if (method == "InsertText") {
    gint32 position = 0;
    const gchar* inserted = nullptr;
    gint32 length = 0;
    g_variant_get(parameters, "(i&si)", &position, &inserted, &length);
    // The length counts bytes, unlike the position, which counts characters.
    const std::string piece = CutToBytes(inserted, length);
    if (editable && position >= CharacterCount(input->GetText())) {
      // At the end it is typing: the same path, limits and handlers as the keyboard's.
      const std::string before = input->GetText();
      input->Type(piece);
      Invalidate();
      // The comparison with the text before tells whether typing had any effect, since the input
      // may take nothing, for instance at its limit.
      return g_variant_new("(b)", static_cast<gboolean>(input->GetText() != before));
    }
    // An insertion is a replacement of an empty range: "X" at position 2 of "abcd" gives "abXcd".
    wanted = ReplaceCharacters(input->GetText(), position, position, piece);
  } else if (method == "DeleteText") {
    gint32 start = 0;
    gint32 end = 0;
    g_variant_get(parameters, "(ii)", &start, &end);
    // Deleting [1, 3) of "abcd" leaves "ad"; a negative end deletes up to the end of the text.
    wanted = ReplaceCharacters(input->GetText(), start, end, "");
  } else {
    return nullptr;
  }
  // An edit that would break a limit is refused whole and the old text stays, so the caller never
  // finds half of its text stored.
  const bool taken = editable && FitsLimits(*input, wanted);
  if (taken) {
    input->SetText(wanted);
    Invalidate();
  }
  return g_variant_new("(b)", static_cast<gboolean>(taken));
}

GVariant* AtSpiObjects::Property(const std::string& path, const std::string& interface, const std::string& property) {
  const std::optional<std::uint64_t> id = IdOf(path);
  const AccessibleNode* node = id ? Tree().Find(*id) : nullptr;
  if (node == nullptr) return nullptr;
  if (interface == InterfaceName(Interface::Accessible)) {
    if (property == "Name") return Str(node->name);
    if (property == "Description") return g_variant_new_string("");
    if (property == "Parent") {
      // The root's parent is not in our tree but is the desktop passed to SetDesktop, under that
      // bus name. Until then the path is the null object.
      if (node->id == AccessibleTree::RootId) return g_variant_new("(so)", desktopName_.c_str(), desktopPath_.c_str());
      return Reference(node->parent);
    }
    if (property == "ChildCount") return g_variant_new_int32(static_cast<gint32>(node->children.size()));
    if (property == "Locale") return g_variant_new_string(Locale);
    if (property == "AccessibleId") return Str(node->element != nullptr ? node->element->Path() : std::string());
  } else if (interface == InterfaceName(Interface::Application)) {
    if (property == "ToolkitName") return g_variant_new_string("Vornik");
    if (property == "Version") return g_variant_new_string("1");
    if (property == "AtspiVersion") return g_variant_new_string("2.1");
    if (property == "Id") return g_variant_new_int32(applicationId_);
  } else if (interface == InterfaceName(Interface::Action)) {
    if (property == "NActions") return g_variant_new_int32(1);
  } else if (interface == InterfaceName(Interface::Text)) {
    // One count answers both properties, because the caret always stands after the last character.
    const long count = CharacterCount(TextOf(*node));
    if (property == "CharacterCount") return g_variant_new_int32(static_cast<gint32>(count));
    if (property == "CaretOffset") return g_variant_new_int32(static_cast<gint32>(count));
  } else if (interface == InterfaceName(Interface::Value)) {
    const ui::Slider* slider = node->element != nullptr ? node->element->GetSlider() : nullptr;
    if (slider == nullptr) return nullptr;
    if (property == "MinimumValue") return g_variant_new_double(slider->MinValue());
    if (property == "MaximumValue") return g_variant_new_double(slider->MaxValue());
    if (property == "MinimumIncrement") return g_variant_new_double(0);
    if (property == "CurrentValue") return g_variant_new_double(slider->Value());
    if (property == "Text") return g_variant_new_string("");
  }
  return nullptr;
}

bool AtSpiObjects::SetProperty(const std::string& path, const std::string& interface, const std::string& property,
                               GVariant* value) {
  const std::optional<std::uint64_t> id = IdOf(path);
  const AccessibleNode* node = id ? Tree().Find(*id) : nullptr;
  if (node == nullptr) return false;
  // The number is just kept and given back when the property is read. The value must be a 32-bit
  // integer.
  if (interface == InterfaceName(Interface::Application) && property == "Id") {
    applicationId_ = g_variant_get_int32(value);
    return true;
  }
  if (interface == InterfaceName(Interface::Value) && property == "CurrentValue" && node->element != nullptr) {
    ui::Slider* slider = node->element->GetSlider();
    // A disabled slider refuses the write, as it would refuse a drag; the state comes from the
    // tree, the value goes to the live control.
    if (slider == nullptr || !Has(node->states, AtSpiState::Enabled)) return false;
    slider->SetValue(static_cast<float>(g_variant_get_double(value)));
    Invalidate();
    return true;
  }
  return false;
}

GVariant* AtSpiObjects::CacheItems() {
  GVariantBuilder b;
  // The fields are the object, its application, its parent, the index in the parent, the child
  // count, the interfaces, the name, the role, the description and the states. The format string
  // in the loop must follow the same order and types.
  g_variant_builder_init(&b, G_VARIANT_TYPE("a((so)(so)(so)iiassusau)"));
  for (const AccessibleNode& node : Tree().Nodes()) {
    GVariant* parent = node.id == AccessibleTree::RootId
                           ? g_variant_new("(so)", desktopName_.c_str(), desktopPath_.c_str())
                           : Reference(node.parent);
    // The "@" entries hand ready-made variants to the builder, which takes over their floating
    // references, so new ones are created for each node and none are freed here.
    g_variant_builder_add(&b, "(@(so)@(so)@(so)ii@as@su@s@au)", Reference(node.id), Reference(AccessibleTree::RootId),
                          parent, node.id == AccessibleTree::RootId ? -1 : node.indexInParent,
                          static_cast<gint32>(node.children.size()), InterfaceNames(node), Str(node.name),
                          static_cast<std::uint32_t>(node.role), g_variant_new_string(""), States(node));
  }
  return g_variant_new("(@a((so)(so)(so)iiassusau))", g_variant_builder_end(&b));
}

}  // namespace vornik::accessibility
