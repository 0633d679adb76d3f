#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vornik::pages {

// The layout documents of the pages that the backend has not confirmed yet, one per page
// (the newest), with the one request of the page in flight and the pause before a failed
// one is sent again. One store per page travels at a time, so that each is based on the
// version the one before it made. Frame-driven: time passes only through Due.
//
//   event                                 | the page's document
//   --------------------------------------|----------------------------------------------
//   Want (a new document of the page)     | replaces the older one; sent at once when
//                                         | nothing of the page is in flight or held
//   Stored with the text in flight        | gone when it is the newest; else the newest
//                                         | goes at once (on the version just made)
//   Failed with the text in flight        | waits: 5 s after the first failure, then 10,
//                                         | 20, 40 and 60 s (at most) after each further one
//   Due once its wait is over             | returned for another try, in flight again
//   RetryNow                              | its wait is over at the next Due
//   Want with hold                        | replaces the older one, held (below)
//   Refused with the text in flight       | held: the backend has moved on (a conflict)
//   Hold (a conflict, a delete in flight) | kept, never sent, its wait as it was; an
//                                         | answer of the request in flight still counts
//   Release                               | sent again as it would have been
//   Forget (the page is deleted)          | gone, and no further try
class PendingSaves {
 public:
  static constexpr float FirstPauseSeconds = 5;
  static constexpr float LongestPauseSeconds = 60;

  struct Document {
    std::string entityId;  // whose document it is
    std::string name;      // the page's serial number, the object's name
    std::string data;      // the layout document's text
    // The version it is based on, kept with a document left unsent at quit.
    std::optional<std::int64_t> baseVersion = std::nullopt;
    bool operator==(const Document&) const = default;
  };

  // Answers whether the document goes now (it is then in flight); with `hold` it is kept
  // held instead.
  bool Want(Document document, bool hold = false);
  // The answer to the page's request in flight with `data`; the newer document that goes
  // now, if one waited behind it.
  std::optional<Document> Stored(const std::string& name, const std::string& data);
  void Failed(const std::string& name, const std::string& data);
  void Refused(const std::string& name, const std::string& data);
  void RetryNow(const std::string& name);
  void Hold(const std::string& name);
  void Release(const std::string& name);
  void Forget(const std::string& name);
  // Advances the waits by the frame time; the documents whose wait is over, in name order.
  std::vector<Document> Due(float deltaTime);

  // Every document not confirmed yet (in flight, waiting or held), in name order.
  std::vector<Document> Unconfirmed() const;
  std::optional<Document> Of(const std::string& name) const;
  bool Empty() const { return entries_.empty(); }
  bool InFlight(const std::string& name) const;
  // The pause the page's document waits after its last failure; 0 while it is in flight,
  // has not failed or is unknown.
  float PauseOf(const std::string& name) const;
  // Seconds until its next try; 0 while in flight, held, or not failed.
  float WaitLeftOf(const std::string& name) const;
  // Failed at least once and not stored since.
  bool Failing(const std::string& name) const;

  // The pause after the n-th failure in a row (n >= 1).
  static float PauseAfter(int failures);

 private:
  struct Entry {
    Document document;
    std::optional<std::string> inFlight;  // the text of the request on its way
    bool held = false;
    int failures = 0;
    float waitLeft = 0;
    float pause = 0;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace vornik::pages
