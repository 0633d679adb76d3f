#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility/AccessibleTree.h"
#include "platform/accessibility/AtSpiInterfaces.h"

typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace vornik::ui {
class Runtime;
}

namespace vornik::accessibility {

// The objects a screen reader reaches: the runtime's tree of this frame (AccessibleTree)
// behind the AT-SPI2 interfaces. Every call runs on the UI thread, inside the frame's I/O
// step, and reads a tree made for this frame on its first call; an action or an edit goes
// through the same path as a tap or the keyboard and makes the next call read a new tree.
//
//   object           | path                                  | interfaces
//   -----------------|---------------------------------------|---------------------------
//   the application  | /org/a11y/atspi/accessible/root       | Accessible, Application
//   its window       | /org/a11y/atspi/accessible/window     | Accessible, Component
//   an element       | /org/a11y/atspi/accessible/<serial>   | Accessible, Component; Action
//                    |                                       | (buttons, toggles, page dots);
//                    |                                       | Text (inputs, labels);
//                    |                                       | EditableText (inputs); Value
//                    |                                       | (sliders)
class AtSpiObjects {
 public:
  AtSpiObjects(ui::Runtime& runtime, std::function<WindowGeometry()> geometry);

  static constexpr const char* Prefix = "/org/a11y/atspi/accessible";
  static std::string PathOf(std::uint64_t id);
  static std::optional<std::uint64_t> IdOf(const std::string& path);

  // Our own name on the accessibility bus and the registry's desktop (our root's parent).
  void SetBusName(std::string name) { busName_ = std::move(name); }
  void SetDesktop(std::string name, std::string path);

  const AccessibleTree& Tree();
  // A tree of the runtime as it stands now, made anew (for comparing frames).
  AccessibleTree TreeNow() const;
  // The tree is read anew at the next call (a new frame, or a change made by a call).
  void Invalidate() { tree_.reset(); }

  std::vector<Interface> InterfacesOf(const AccessibleNode& node) const;
  // Answers a method call (the invocation is always answered); a property read (null
  // when the object or property is unknown) or write.
  void Call(const std::string& path, const std::string& interface, const std::string& method, GVariant* parameters,
            GDBusMethodInvocation* invocation);
  GVariant* Property(const std::string& path, const std::string& interface, const std::string& property);
  bool SetProperty(const std::string& path, const std::string& interface, const std::string& property, GVariant* value);
  // The Cache interface's GetItems: every node, each after its parent.
  GVariant* CacheItems();
  // (so) of a node, for calls and events.
  GVariant* Reference(std::uint64_t id) const;

 private:
  GVariant* AccessibleCall(const AccessibleNode& node, const std::string& method, GVariant* parameters);
  GVariant* ComponentCall(const AccessibleNode& node, const std::string& method, GVariant* parameters);
  GVariant* ActionCall(const AccessibleNode& node, const std::string& method, GVariant* parameters);
  GVariant* TextCall(const AccessibleNode& node, const std::string& method, GVariant* parameters);
  GVariant* EditCall(const AccessibleNode& node, const std::string& method, GVariant* parameters);
  GVariant* States(const AccessibleNode& node) const;
  GVariant* InterfaceNames(const AccessibleNode& node) const;
  Extents ExtentsOf(const AccessibleNode& node, std::uint32_t coordType);
  bool Reachable(const AccessibleNode& node);
  // A tap where one reaches the control now (its centre or the middle of a quarter), so
  // nothing is pressed blind under an open panel or on another page; false when none does.
  bool Tap(const AccessibleNode& node);
  std::string TextOf(const AccessibleNode& node) const;

  ui::Runtime& runtime_;
  std::function<WindowGeometry()> geometry_;
  std::optional<AccessibleTree> tree_;
  long long treeFrame_ = -1;
  std::string busName_;
  std::string desktopName_;
  std::string desktopPath_ = "/org/a11y/atspi/null";
  int applicationId_ = 0;
};

// A D-Bus string of the text; D-Bus strings must be UTF-8 and outside text (a station's
// name) may not be, so a byte that is not is given as U+FFFD.
GVariant* Utf8String(const std::string& text);

// Character offsets of the AT-SPI2 text interface over UTF-8 bytes (a character is a
// lead byte with its continuation bytes; an offset past the end is the end).
std::size_t ByteOffset(const std::string& text, long characters);
long CharacterCount(const std::string& text);
// The text with [start, end) characters replaced by `insert`; an end below 0 or past the
// text is its end.
std::string ReplaceCharacters(const std::string& text, long start, long end, const std::string& insert);

}  // namespace vornik::accessibility
