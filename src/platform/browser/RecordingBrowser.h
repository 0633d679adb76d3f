#pragma once

#include <string>
#include <vector>

#include "platform/browser/Browser.h"

namespace vornik::browser {

// Keeps the URLs instead of opening them: for headless runs and tests.
class RecordingBrowser final : public Browser {
 public:
  bool OpenUrl(const std::string& url) override;
  const std::vector<std::string>& Urls() const { return urls_; }

 private:
  std::vector<std::string> urls_;
};

}  // namespace vornik::browser
