/*
 * Tracks, per page name, the newest layout text that still lacks a confirmation, and decides when
 * a failed one is due again. A reply counts only if its text equals the entry's, so a late answer
 * to an older save changes nothing. The failure count survives a retry and starts over with Sent.
 */
#include "pages/PendingSaves.h"

#include <algorithm>

namespace vornik::pages {

float PendingSaves::PauseAfter(int failures) {
  float pause = FirstPauseSeconds;
  // Four failures double 5 three times to 40; a fifth gives 80, which the min below cuts to 60.
  for (int i = 1; i < failures && pause < LongestPauseSeconds; ++i) pause *= 2;
  return std::min(pause, LongestPauseSeconds);
}

void PendingSaves::Sent(Document document) {
  std::string name = document.name;
  entries_.insert_or_assign(std::move(name), Entry{std::move(document)});
}

void PendingSaves::Stored(const std::string& name, const std::string& data) {
  auto found = entries_.find(name);
  if (found != entries_.end() && found->second.document.data == data) entries_.erase(found);
}

void PendingSaves::Failed(const std::string& name, const std::string& data) {
  auto found = entries_.find(name);
  if (found == entries_.end() || found->second.document.data != data) return;
  Entry& entry = found->second;
  entry.inFlight = false;
  entry.failures += 1;
  entry.pause = PauseAfter(entry.failures);
  entry.waitLeft = entry.pause;
}

void PendingSaves::Forget(const std::string& name) { entries_.erase(name); }

std::vector<PendingSaves::Document> PendingSaves::Due(float deltaTime) {
  std::vector<Document> due;
  for (auto& [name, entry] : entries_) {
    if (entry.inFlight) continue;
    entry.waitLeft -= deltaTime;
    if (entry.waitLeft > 0) continue;
    entry.inFlight = true;
    entry.waitLeft = 0;
    due.push_back(entry.document);
  }
  return due;
}

std::vector<PendingSaves::Document> PendingSaves::Unconfirmed() const {
  std::vector<Document> documents;
  for (const auto& [name, entry] : entries_) documents.push_back(entry.document);
  return documents;
}

float PendingSaves::PauseOf(const std::string& name) const {
  auto found = entries_.find(name);
  // The pause field keeps its old value during a retry, hence the test of inFlight.
  return found == entries_.end() || found->second.inFlight ? 0 : found->second.pause;
}

}  // namespace vornik::pages
