#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Component.h"

namespace vornik::ui {
class PartFinder;
class Text;
}  // namespace vornik::ui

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
// "row0" … "row9" below its element, top to bottom, and the text "status" above them
// says what the last press of a leaderboard button came to (screens/parts/ScorePanelParts.h). Show fills one row per entry
// and empties the rest; entries past the last row are not shown.
//
//   outcome                  | status (also announced)
//   -------------------------|--------------------------------------------------
//   read, entries            | (empty)
//   read, no entry           | EmptyText
//   read failed              | ReadFailedText
//   score posted             | PostedText
//   post failed              | PostFailedText
class Leaderboard : public ui::Component {
 public:
  static constexpr int RowCount = 10;
  static constexpr const char* EmptyText = "Noch keine Eintr\xc3\xa4ge";
  static constexpr const char* ReadFailedText = "Bestenliste nicht geladen. Bitte erneut versuchen.";
  static constexpr const char* PostedText = "Punkte gesendet";
  static constexpr const char* PostFailedText = "Punkte nicht gesendet. Bitte erneut versuchen.";

  struct Parts {
    ui::Text* status = nullptr;
    std::vector<ui::Text*> rows;  // RowCount of them, top to bottom
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit Leaderboard(Parts parts) : parts_(std::move(parts)) {}

  void Show(const std::vector<LeaderboardRow>& rows);
  const std::vector<LeaderboardRow>& Shown() const { return shown_; }
  // Shows `text` as the status and announces it (an empty text only clears).
  void Tell(const std::string& text);

 private:
  Parts parts_;
  std::vector<LeaderboardRow> shown_;
};

}  // namespace vornik::score
