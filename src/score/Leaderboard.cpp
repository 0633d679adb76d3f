/*
 * Writes leaderboard entries into a fixed list of texts and outcomes into one status text.
 * FindParts collects the texts by name, and Show and Tell write through those pointers.
 */
#include "score/Leaderboard.h"

#include <algorithm>

#include "platform/ui/Element.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"
#include "screens/parts/ScorePanelParts.h"

namespace vornik::score {

std::string LeaderboardRowText(const LeaderboardRow& row) {
  return std::to_string(row.position + 1) + ".  " + std::to_string(row.value);
}

Leaderboard::Parts Leaderboard::FindParts(ui::PartFinder& find) {
  namespace names = screens::score_parts;
  Parts parts;
  parts.status = find.Find<ui::Text>(names::Status);
  for (int i = 0; i < RowCount; ++i) parts.rows.push_back(find.Find<ui::Text>(names::RowPrefix + std::to_string(i)));
  return parts;
}

void Leaderboard::Show(const std::vector<LeaderboardRow>& rows) {
  // Copies at most RowCount entries: 12 entries keep the first 10, while 3 entries leave seven
  // rows set to the empty string, which clears what an earlier, longer read had put there.
  shown_.assign(rows.begin(), rows.begin() + std::min<std::size_t>(rows.size(), RowCount));
  for (std::size_t i = 0; i < parts_.rows.size(); ++i) {
    parts_.rows[i]->SetText(i < shown_.size() ? LeaderboardRowText(shown_[i]) : "");
  }
  Tell(shown_.empty() ? EmptyText : "");
}

void Leaderboard::Tell(const std::string& text) {
  parts_.status->SetText(text);
  if (!text.empty()) GetRuntime().Announce(text);
}

}  // namespace vornik::score
