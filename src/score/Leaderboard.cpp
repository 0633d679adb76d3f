#include "score/Leaderboard.h"

#include <algorithm>

#include "platform/ui/Element.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Text.h"

namespace vornik::score {

std::string LeaderboardRowText(const LeaderboardRow& row) {
  return std::to_string(row.position + 1) + ".  " + std::to_string(row.value);
}

void Leaderboard::Show(const std::vector<LeaderboardRow>& rows) {
  shown_.assign(rows.begin(), rows.begin() + std::min<std::size_t>(rows.size(), RowCount));
  for (int i = 0; i < RowCount; ++i) {
    ui::Element* row = GetElement().FindDescendant("row" + std::to_string(i));
    ui::Text* text = row != nullptr ? row->GetText() : nullptr;
    if (text == nullptr) continue;
    const auto index = static_cast<std::size_t>(i);
    text->SetText(index < shown_.size() ? LeaderboardRowText(shown_[index]) : "");
  }
  Tell(shown_.empty() ? EmptyText : "");
}

void Leaderboard::Tell(const std::string& text) {
  ui::Element* status = GetElement().FindDescendant("status");
  if (status != nullptr && status->GetText() != nullptr) status->GetText()->SetText(text);
  if (!text.empty()) GetRuntime().Announce(text);
}

}  // namespace vornik::score
