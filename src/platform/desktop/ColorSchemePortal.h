#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vornik::desktop {

// The desktop's colour-scheme preference as the XDG desktop portal tells it
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key
// "color-scheme": 0 no preference, 1 dark, 2 light).
enum class ColorScheme { NoPreference, Dark, Light };

struct ColorSchemePortalOptions {
  std::string busAddress;  // empty: the session bus
  int timeoutMs = 2000;    // how long the first read may take before it counts as unanswered
};

// Reads the preference once, asynchronously, and follows its SettingChanged signal. Every
// call is begun in a GLib context of its own that Poll iterates without waiting, on the
// thread that polls (the UI thread), so no answer arrives anywhere else:
//
//   situation                                           | Scheme()        | Answered()
//   ----------------------------------------------------|-----------------|-----------
//   before the first answer                             | NoPreference    | false
//   the read answers 0 / 1 / 2                          | that value      | true
//   no bus, no portal, an error, no answer in timeoutMs | NoPreference    | true
//   SettingChanged for the key (any time after the bus) | the new value   | true
//   a value outside 0..2, of another type               | NoPreference    | true
//
// onChange is called from Poll whenever Scheme() changes.
class ColorSchemePortal {
 public:
  explicit ColorSchemePortal(ColorSchemePortalOptions options = {});
  ~ColorSchemePortal();
  ColorSchemePortal(const ColorSchemePortal&) = delete;
  ColorSchemePortal& operator=(const ColorSchemePortal&) = delete;

  void Poll();
  bool Answered() const;
  ColorScheme Scheme() const;
  std::function<void(ColorScheme)> onChange;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The scheme a portal value stands for (NoPreference for anything but 1 and 2).
ColorScheme ColorSchemeFromPortal(long long value);

}  // namespace vornik::desktop
