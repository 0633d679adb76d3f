#pragma once

// The element names of the score panel (screens::ScorePanel), used by the screen, its
// controllers (score::Test, score::Leaderboard, and the dashboard that opens it) and
// their tests. Scripts name the same elements by these strings.
namespace vornik::screens::score_parts {

// The app's one score panel, beside the main screen.
inline constexpr char Panel[] = "scorePanel";

inline constexpr char Title[] = "title";
inline constexpr char CloseButton[] = "closeButton";
// The element of the score driver.
inline constexpr char Driver[] = "Test";

// The radar chart over its grid of rings ("ring0" … from the outside in).
inline constexpr char RadarGrid[] = "radarGrid";
inline constexpr char RingPrefix[] = "ring";
inline constexpr char RadarChart[] = "radarChart";
inline constexpr char StatMinusButton[] = "statMinusButton";
inline constexpr char StatPlusButton[] = "statPlusButton";
inline constexpr char RandomStatButton[] = "randomStatButton";

// The total and the five bars ("bar0" … under both the tracks and the fills).
inline constexpr char ScoreBars[] = "scoreBars";
inline constexpr char ScoreText[] = "scoreText";
inline constexpr char ScoreLabels[] = "scoreLabels";
inline constexpr char ScoreTracks[] = "scoreTracks";
inline constexpr char ScoreSlider[] = "scoreSlider";
inline constexpr char BarPrefix[] = "bar";

// The leaderboard: its two buttons, and the list with its status line over the rows
// ("row0" … "row9").
inline constexpr char LeaderboardButton[] = "leaderboardButton";
inline constexpr char PostScoreButton[] = "postScoreButton";
inline constexpr char Leaderboard[] = "leaderboard";
inline constexpr char Status[] = "status";
inline constexpr char RowPrefix[] = "row";

}  // namespace vornik::screens::score_parts
