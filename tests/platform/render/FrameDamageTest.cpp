// Scrolling by copy, the pure part: which scroll views move their pixels, which rows are
// moved in which order, and what each kind of element inside a moved clip damages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/FrameDamage.h"

namespace vornik::render {
namespace {

// Compares two frames' records to settle which pixels can be copied and which must be drawn again.
// FindShifts matches scroll views by key between the frames and yields a ScrollShift, whose
// Target, Uncovered and MovedParts are then checked as plain rectangles. FindDamage takes such a
// shift along with the drawn records and lists what the copy leaves wrong. The tests use no
// renderer; rectangles are in pixels with y growing downwards, and results are compared as text
// through Show.
constexpr SDL_Rect Screen{0, 0, 1080, 2400};
constexpr SDL_Rect Clip{0, 200, 1080, 2000};

// Gives "[x,y wxh]" for each rectangle with nothing between them, so the expected strings also fix
// the order, and an empty list is the empty string.
std::string Show(const std::vector<SDL_Rect>& rects) {
  std::string out;
  for (const SDL_Rect& r : rects) {
    out += "[" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h) + "]";
  }
  return out;
}

// The -1 flips y, from upward in the element to downward in pixels, so a larger ty puts the
// content lower on the screen.
ui::Affine At(float tx, float ty) { return {1, 0, 0, -1, tx, ty}; }

TEST(FrameDamage, OnlyWholeRowMovesOfAnUnchangedClipAreShifts) {
  struct Case {
    const char* name;
    ui::Affine before;
    ui::Affine now;
    SDL_Rect clipNow;
    std::optional<int> dy;
  };
  // What counts is that the difference is whole, not the positions: 900.5 to 870.5 gives -30. A
  // move of 2000 rows equals the clip's height and leaves no old row to reuse.
  const Case cases[] = {
      {"down by whole rows", At(0, 900), At(0, 912), Clip, 12},
      {"up by whole rows", At(0, 900.5f), At(0, 870.5f), Clip, -30},
      {"by half a row", At(0, 900), At(0, 912.5f), Clip, std::nullopt},
      {"sideways too", At(0, 900), At(4, 912), Clip, std::nullopt},
      {"scaled", At(0, 900), ui::Affine{1.01f, 0, 0, -1, 0, 912}, Clip, std::nullopt},
      {"not at all", At(0, 900), At(0, 900), Clip, std::nullopt},
      {"as far as the clip is high", At(0, 900), At(0, 2900), Clip, std::nullopt},
      {"the clip changed", At(0, 900), At(0, 912), SDL_Rect{0, 210, 1080, 1990}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same key 7 in both frames is what pairs the two records.
    const ScrolledRecords before{{7, Scrolled{Clip, c.before}}};
    const ScrolledRecords now{{7, Scrolled{c.clipNow, c.now}}};
    const std::vector<ScrollShift> shifts = FindShifts(before, now, Screen);
    ASSERT_EQ(shifts.size(), c.dy ? 1u : 0u) << c.name;
    if (c.dy) {
      EXPECT_EQ(shifts[0].dy, *c.dy) << c.name;
    }
  }
  // A clip reaching past the screen moves only what the screen shows, and of two scroll
  // views that overlap only one moves its pixels.
  const ScrolledRecords before{{7, Scrolled{{0, 2000, 1080, 800}, At(0, 900)}},
                               {8, Scrolled{{0, 2300, 500, 400}, At(0, 900)}}};
  // View 7 spans rows 2000 to 2800, cut at the screen's 2400 to leave 400 rows. View 8 starts at
  // row 2300 within the same columns, so the two overlap.
  const ScrolledRecords now{{7, Scrolled{{0, 2000, 1080, 800}, At(0, 905)}},
                            {8, Scrolled{{0, 2300, 500, 400}, At(0, 905)}}};
  const std::vector<ScrollShift> shifts = FindShifts(before, now, Screen);
  ASSERT_EQ(shifts.size(), 1u);
  EXPECT_EQ(Show({shifts[0].copied}), Show({{0, 2000, 1080, 400}}));
}

TEST(FrameDamage, RowsAreMovedAroundTheDamageAcrossTheClipInAnOrderThatKeepsThem) {
  struct Case {
    const char* name;
    int dy;
    std::vector<SDL_Rect> damage;
    std::string target;
    std::string uncovered;
    std::string parts;
  };
  // Bands as wide as the clip split the copy: with dy 10 the target rows 210 to 2200 lose 200 to
  // 300 and 1000 to 1050, leaving 300 to 1000 and 1050 to 2200. Moving down, the lower part goes
  // first, since it reads rows above itself; a band thinner than the shift would otherwise let the
  // upper part overwrite them. Moving up reverses this.
  const Case cases[] = {
      {"down, nothing else", 10, {}, "[0,210 1080x1990]", "[0,200 1080x10]", "[0,210 1080x1990]"},
      {"up, nothing else", -10, {}, "[0,200 1080x1990]", "[0,2190 1080x10]", "[0,200 1080x1990]"},
      {"down, a band across at the top and one in the middle",
       10,
       {{0, 200, 1080, 100}, {0, 1000, 1080, 50}},
       "[0,210 1080x1990]",
       "[0,200 1080x10]",
       "[0,1050 1080x1150][0,300 1080x700]"},
      {"up, the same bands",
       -10,
       {{0, 200, 1080, 100}, {0, 1000, 1080, 50}},
       "[0,200 1080x1990]",
       "[0,2190 1080x10]",
       "[0,300 1080x700][0,1050 1080x1140]"},
      {"a narrower damage cuts nothing",
       10,
       {{20, 500, 1000, 300}},
       "[0,210 1080x1990]",
       "[0,200 1080x10]",
       "[0,210 1080x1990]"},
      {"damage over all of it", -10, {{0, 0, 1080, 2400}}, "[0,200 1080x1990]", "[0,2190 1080x10]", ""},
  };
  for (const Case& c : cases) {
    // Both rectangles are the whole clip, as for a scroll view that lies fully on the screen.
    const ScrollShift shift{7, Clip, Clip, c.dy};
    EXPECT_EQ(Show({shift.Target()}), c.target) << c.name;
    EXPECT_EQ(Show({shift.Uncovered()}), c.uncovered) << c.name;
    EXPECT_EQ(Show(shift.MovedParts(c.damage)), c.parts) << c.name;
  }
}

// Over an opaque background that fills the clip (order 5), with the strip coming into view
// (rows 200..210) always drawn, merged with what touches it.
TEST(FrameDamage, InsideAMovedClipOnlyWhatDidNotMoveWithTheContentIsDrawn) {
  const ScrollShift shift{7, Clip, Clip, 10};
  const SDL_Rect screen{0, 0, 1080, 2400};
  // Elements of scroller 7 are clipped to the scroll view, others to the whole screen. Order 9
  // puts them above the cover's 5.
  auto over = [&screen](std::uint64_t version, ui::Affine m, SDL_Rect area, std::uint64_t scroller = 7) {
    Drawn d{version, m, 1, scroller == 7 ? Clip : screen, area, scroller};
    d.order = 9;
    return d;
  };
  Drawn cover = over(1, At(0, 0), Clip, 0);
  cover.fill = Clip;
  cover.opaque = true;
  cover.order = 5;
  // The copy drags the rect's pixels from 1900 to 1910, so content shows in its top ten rows. Its
  // lower edge meets the clip's end at 2200, so nothing needs repair there.
  Drawn plain = over(1, At(0, 0), {0, 1900, 1080, 300}, 0);
  plain.fill = plain.area;
  Drawn below = over(1, At(0, 0), {100, 500, 300, 300}, 0);
  below.order = 2;
  // Only rows 200 to 300 lie in the clip; their copies reach 310, which makes the expected 110
  // rows.
  const Drawn band = over(1, At(0, 0), {0, 0, 1080, 300}, 0);
  struct Case {
    const char* name;
    std::optional<Drawn> before;
    std::optional<Drawn> now;
    std::string damage;
  };
  const Case cases[] = {
      {"a tile moved with the content", over(1, At(40, 700), {40, 400, 1000, 300}),
       over(1, At(40, 710), {40, 410, 1000, 300}), "[0,200 1080x10]"},
      {"a tile moved by another amount", over(1, At(40, 700), {40, 400, 1000, 300}),
       over(1, At(40, 705), {40, 405, 1000, 300}), "[0,200 1080x10][40,400 1000x310]"},
      {"a tile that changed as it moved", over(1, At(40, 700), {40, 400, 1000, 300}),
       over(2, At(40, 710), {40, 410, 1000, 300}), "[0,200 1080x10][40,400 1000x310]"},
      {"a band that stays: its place and where its pixels went", band, band, "[0,200 1080x110]"},
      {"a plain rect that stays: only its edges", plain, plain, "[0,200 1080x10][0,1900 1080x10]"},
      {"a new tile", std::nullopt, over(1, At(40, 710), {40, 1200, 1000, 300}), "[0,200 1080x10][40,1200 1000x300]"},
      {"a tile gone: where it was and where its pixels went", over(1, At(40, 700), {40, 1200, 1000, 300}), std::nullopt,
       "[0,200 1080x10][40,1200 1000x310]"},
      {"what lies below the opaque background", below, below, "[0,200 1080x10]"},
  };
  for (const Case& c : cases) {
    // The cover is the same in both frames, so the damage comes from the shift and the element
    // under key 1. A missing optional leaves that key out, which makes the element new or gone.
    DrawnRecords before{{5, cover}};
    DrawnRecords now{{5, cover}};
    if (c.before) before[1] = *c.before;
    if (c.now) now[1] = *c.now;
    std::vector<SDL_Rect> damage;
    FindDamage(before, now, std::vector<ScrollShift>{shift}, damage);
    // Sorted by row, then column, so the expected text doesn't depend on the order in which damage
    // is found.
    std::sort(damage.begin(), damage.end(),
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    EXPECT_EQ(Show(damage), c.damage) << c.name;
  }
}

}  // namespace
}  // namespace vornik::render
