/*
 * Decides when a page's layout document is sent; the sending itself is the caller's. Want, Stored
 * and Due hand out documents and mark them in flight, and the caller reports the answer through
 * Stored, Failed or Refused with the same text. A held entry keeps its document and its wait but
 * is not handed out until Release.
 */
#include "pages/PendingSaves.h"

#include <algorithm>

namespace vornik::pages {

float PendingSaves::PauseAfter(int failures) {
  float pause = FirstPauseSeconds;
  // Four failures give 5, 10, 20, 40; a fifth doubles to 80, which is cut to 60. The loop stops
  // there, so a large count cannot overflow the pause.
  for (int i = 1; i < failures && pause < LongestPauseSeconds; ++i) pause *= 2;
  return std::min(pause, LongestPauseSeconds);
}

bool PendingSaves::Want(Document document, bool hold) {
  Entry& entry = entries_[document.name];
  entry.document = std::move(document);
  // A hold adds up: a later Want without it does not release the entry, only Release does.
  entry.held = entry.held || hold;
  if (entry.inFlight || entry.held) return false;
  // A new document goes at once, and its own failures count from one.
  entry.inFlight = entry.document.data;
  entry.failures = 0;
  entry.waitLeft = 0;
  entry.pause = 0;
  return true;
}

std::optional<PendingSaves::Document> PendingSaves::Stored(const std::string& name, const std::string& data) {
  auto found = entries_.find(name);
  // The text identifies the request. An empty inFlight differs from any text, so a late or
  // repeated answer is ignored.
  if (found == entries_.end() || found->second.inFlight != data) return std::nullopt;
  Entry& entry = found->second;
  entry.inFlight.reset();
  // A page changed from A to B and back to A while A travels needs no further store.
  if (entry.document.data == data) {
    entries_.erase(found);
    return std::nullopt;
  }
  entry.failures = 0;
  entry.waitLeft = 0;
  entry.pause = 0;
  if (entry.held) return std::nullopt;
  entry.inFlight = entry.document.data;
  return entry.document;
}

void PendingSaves::Failed(const std::string& name, const std::string& data) {
  auto found = entries_.find(name);
  if (found == entries_.end() || found->second.inFlight != data) return;
  Entry& entry = found->second;
  entry.inFlight.reset();
  entry.failures += 1;
  entry.pause = PauseAfter(entry.failures);
  // The wait belongs to the page, not to the text: a newer document that came during the request
  // goes out when this wait ends.
  entry.waitLeft = entry.pause;
}

void PendingSaves::Refused(const std::string& name, const std::string& data) {
  auto found = entries_.find(name);
  if (found == entries_.end() || found->second.inFlight != data) return;
  found->second.inFlight.reset();
  found->second.held = true;
}

void PendingSaves::RetryNow(const std::string& name) {
  if (auto found = entries_.find(name); found != entries_.end()) found->second.waitLeft = 0;
}

void PendingSaves::Hold(const std::string& name) {
  if (auto found = entries_.find(name); found != entries_.end()) found->second.held = true;
}

void PendingSaves::Release(const std::string& name) {
  if (auto found = entries_.find(name); found != entries_.end()) found->second.held = false;
}

void PendingSaves::Forget(const std::string& name) { entries_.erase(name); }

std::vector<PendingSaves::Document> PendingSaves::Due(float deltaTime) {
  std::vector<Document> due;
  for (auto& [name, entry] : entries_) {
    if (entry.inFlight || entry.held) continue;
    // Held entries were skipped above, so their wait stands still. A wait of 5 s with frames of 2
    // s goes 3, 1, -1 and is then due; an entry released with no wait left is due at once.
    entry.waitLeft -= deltaTime;
    if (entry.waitLeft > 0) continue;
    entry.inFlight = entry.document.data;
    entry.waitLeft = 0;
    due.push_back(entry.document);
  }
  return due;
}

std::vector<PendingSaves::Document> PendingSaves::Unconfirmed() const {
  std::vector<Document> documents;
  // Copies are returned, so the caller may change the entries while it walks the result.
  for (const auto& [name, entry] : entries_) documents.push_back(entry.document);
  return documents;
}

std::optional<PendingSaves::Document> PendingSaves::Of(const std::string& name) const {
  auto found = entries_.find(name);
  if (found == entries_.end()) return std::nullopt;
  return found->second.document;
}

bool PendingSaves::InFlight(const std::string& name) const {
  auto found = entries_.find(name);
  return found != entries_.end() && found->second.inFlight.has_value();
}

float PendingSaves::PauseOf(const std::string& name) const {
  auto found = entries_.find(name);
  return found == entries_.end() || found->second.inFlight ? 0 : found->second.pause;
}

float PendingSaves::WaitLeftOf(const std::string& name) const {
  auto found = entries_.find(name);
  if (found == entries_.end() || found->second.inFlight || found->second.held) return 0;
  return found->second.failures > 0 ? std::max(0.0f, found->second.waitLeft) : 0;
}

bool PendingSaves::Failing(const std::string& name) const {
  auto found = entries_.find(name);
  // Stays true while a retry is in flight, since a failure clears inFlight but only a store or a
  // newly sent document resets the count.
  return found != entries_.end() && found->second.failures > 0;
}

}  // namespace vornik::pages
