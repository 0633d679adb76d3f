#pragma once

#include <map>
#include <string>
#include <vector>

namespace vornik::pages {

// The layout documents handed to the backend and not yet confirmed, one per page (the
// newest), with the pause before a failed one is sent again. Frame-driven: time passes
// only through Due.
//
//   event                                 | the page's document
//   --------------------------------------|----------------------------------------------
//   Sent (a new document of the page)     | replaces the older one, in flight, no failures
//   Stored with the same text             | gone: the backend has it
//   Stored with an older text             | stays (the newer one is still unconfirmed)
//   Failed with the same text             | waits: 5 s after the first failure, then 10,
//                                         | 20, 40 and 60 s (at most) after each further one
//   Failed with an older text             | nothing (the newer one has a request of its own)
//   Due once its wait is over             | returned for another try, in flight again
//   Forget (the page is deleted)          | gone, and no further try
class PendingSaves {
 public:
  static constexpr float FirstPauseSeconds = 5;
  static constexpr float LongestPauseSeconds = 60;

  struct Document {
    std::string entityId;  // whose document it is
    std::string name;      // the page's serial number, the object's name
    std::string data;      // the layout document's text
    bool operator==(const Document&) const = default;
  };

  void Sent(Document document);
  void Stored(const std::string& name, const std::string& data);
  void Failed(const std::string& name, const std::string& data);
  void Forget(const std::string& name);
  // Advances the waits by the frame time; the documents whose wait is over, in name order.
  std::vector<Document> Due(float deltaTime);

  // Every document not confirmed yet (in flight or waiting), in name order.
  std::vector<Document> Unconfirmed() const;
  bool Empty() const { return entries_.empty(); }
  // The pause the page's document waits now; 0 while it is in flight or unknown.
  float PauseOf(const std::string& name) const;

  // The pause after the n-th failure in a row (n >= 1).
  static float PauseAfter(int failures);

 private:
  struct Entry {
    Document document;
    bool inFlight = true;
    int failures = 0;
    float waitLeft = 0;
    float pause = 0;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace vornik::pages
