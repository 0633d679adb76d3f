#pragma once

#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace vornik::score {

// One entry of a leaderboard as the score panel shows it.
struct LeaderboardRow {
  int position = 0;  // 0-based place in the whole leaderboard
  int value = 0;
  bool operator==(const LeaderboardRow&) const = default;
};

// What the leaderboard's buttons reach: the read of the first entries and the post of a
// score. Cloud storage, which talks to the backend, implements it; the score panel finds
// it in the scene when a button is pressed, so the score folder needs nothing above it.
class LeaderboardRequests {
 public:
  virtual ~LeaderboardRequests() = default;
  virtual void GetLeaderboard() = 0;
  virtual void SetLeaderboard() = 0;
};

// The text of a row: "1.  120" for the first place (the place counted from 1).
std::string LeaderboardRowText(const LeaderboardRow& row);

// The score panel's list of the last leaderboard read: its rows are the texts named
// "row0" … "row9" below its element, top to bottom. Show fills one row per entry and
// empties the rest; entries past the last row are not shown.
class Leaderboard : public ui::Component {
 public:
  static constexpr int RowCount = 10;

  void Show(const std::vector<LeaderboardRow>& rows);
  const std::vector<LeaderboardRow>& Shown() const { return shown_; }

 private:
  std::vector<LeaderboardRow> shown_;
};

}  // namespace vornik::score
