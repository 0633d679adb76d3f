#pragma once

#include <string>

namespace vornik::browser {

// Opening a URL in the system browser.
class Browser {
 public:
  virtual ~Browser() = default;
  // Hands the URL over; returns false when it was refused or could not be handed over.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Advances the browser's own work; the app calls it once per frame with the I/O.
  virtual void Poll() {}
};

}  // namespace vornik::browser
