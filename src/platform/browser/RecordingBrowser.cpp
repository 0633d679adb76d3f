/*
 * Appends each URL that passes IsOpenableUrl to an in-memory list and refuses the others
 * unrecorded.
 */
#include "platform/browser/RecordingBrowser.h"

#include "platform/browser/DesktopBrowser.h"

namespace vornik::browser {

bool RecordingBrowser::OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  urls_.push_back(url);
  return true;
}

}  // namespace vornik::browser
