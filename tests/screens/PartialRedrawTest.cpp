// The real screens redrawn frame by frame as the window redraws them, only what changed,
// hold the same pixels as a full redraw of each frame: the tile creator sheet, whose
// ready-made tiles are the real tile template at 0.3, as it slides open, while a panel
// opens and closes over it and after it closes.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MainScreenStates.h"

namespace vornik::screens::testing {
namespace {

// The pixels in which the two surfaces differ, and the first of them.
std::string Difference(const SDL_Surface& a, const SDL_Surface& b) {
  long long differing = 0;
  std::string first;
  for (int y = 0; y < a.h; ++y) {
    const auto* ra = static_cast<const std::uint8_t*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch;
    const auto* rb = static_cast<const std::uint8_t*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch;
    if (std::memcmp(ra, rb, static_cast<std::size_t>(a.w) * 4) == 0) continue;
    for (int x = 0; x < a.w; ++x) {
      if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) == 0) continue;
      if (first.empty()) first = " first at " + std::to_string(x) + "," + std::to_string(y);
      ++differing;
    }
  }
  return differing == 0 ? std::string{} : std::to_string(differing) + " pixels differ" + first;
}

class PartialRedraw : public MainScreenStates {
 protected:
  // Steps the given frames, drawing each one both ways and comparing them.
  void FramesCompared(int count, const char* during) {
    for (int frame = 0; frame < count; ++frame) {
      Frames(1);
      partial->Render(runtime->Root());
      full->RenderFull(runtime->Root());
      const std::string difference = Difference(*partial->Surface(), *full->Surface());
      ASSERT_EQ(difference, "") << during << ", frame " << frame;
      if (partial->LastDrawnPixels() > 0 && partial->LastDrawnPixels() < everything) ++partialFrames;
    }
  }

  std::unique_ptr<render::OffscreenRenderer> partial;
  std::unique_ptr<render::OffscreenRenderer> full;
  long long everything = 0;
  int partialFrames = 0;
};

// At the window's default width (432 of 1080: 0.4) and near it: the previews' texts come
// out at sizes between whole pixels.
TEST_F(PartialRedraw, TheTileCreatorSheetOpenedAndChangedShowsTheFullRedrawsPixels) {
  for (float pixelScale : {0.4f, 0.45f}) {
    SCOPED_TRACE(pixelScale);
    BuildWithPictures();
    AddProduct("VX1001");
    partial = std::make_unique<render::OffscreenRenderer>(screenHeight, pixelScale);
    full = std::make_unique<render::OffscreenRenderer>(screenHeight, pixelScale);
    everything = static_cast<long long>(partial->Width()) * partial->Height();
    partialFrames = 0;
    partial->Render(runtime->Root());
    Dashboard().BoxCreator();
    FramesCompared(45, "the sheet opens");
    if (HasFatalFailure()) return;
    Tap(*Page(0).Find("boxCreator/bodyScroll/body/customButton"));
    FramesCompared(45, "the custom tile creator opens over the sheet");
    if (HasFatalFailure()) return;
    Tap(*Page(0).Find("customBoxCreatorPanel/closeCreatorButton"));
    FramesCompared(45, "it closes again");
    if (HasFatalFailure()) return;
    EXPECT_GT(partialFrames, 0) << "some frames redrew only a part";
    partial.reset();
    full.reset();
  }
}

// A finger drags the dashboard's tiles up and down, by whole pixels and by fractions of
// one, past the top, while the car's values change on the tiles, the sync overlay fades
// in over them and the header band, the car header and the page indicators stay or move
// as they do: each frame drawn by moving the last frame's pixels (where it can) and
// drawing what changed holds the pixels of a full redraw. At the offscreen's size (one
// pixel a unit), at half of it, and at the window's default 0.4, where 2.5 units make a
// whole pixel.
TEST_F(PartialRedraw, AScrolledDashboardMovedByCopyShowsTheFullRedrawsPixels) {
  struct Move {
    float by;  // units the finger moves (positive: up, the content follows)
    const char* what;
    std::function<void()> also;
  };
  const auto values = [this](const char* speed) {
    return [this, speed] {
      Dashboard().SetCarDataFromRequest(std::string("FuelAmount#01:450CurrentSpeed#02:") + speed +
                                        "GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033AverageSpeeed#06:64");
    };
  };
  const std::vector<Move> moves = {
      {12, "up 12", {}},
      {30, "up 30", {}},
      {5, "up 5", {}},
      {2.5f, "up 2.5", {}},
      {1, "up 1", {}},
      {0.75f, "up 0.75", {}},
      {-20, "down 20", {}},
      {40, "up 40 while the values change", values("87")},
      {-60, "down 60 while they change again", values("112")},
      {250, "up 250", {}},
      {-7.5f, "down 7.5", {}},
      {24, "up 24 while the sync overlay fades in", [this] { Dashboard().ShowSync(); }},
      {-24, "down 24 under the overlay, faded in", [this] { Seconds(0.5f); }},
      {36, "up 36 under it", {}},
      {-600, "down past the top", {}},
      {10, "up 10 from beyond the top", {}},
  };
  // The moves by whole pixels, inside the page's ends and with nothing fading over the
  // whole page, are copies: at 1 all but the fractions; at half also not the 5 and 1 units
  // (from half a pixel off) nor the 7.5; at 0.4 those of 2.5 units and their multiples.
  struct Scale {
    float pixelScale;
    int copies;
  };
  for (const Scale scale : {Scale{1.0f, 9}, Scale{0.5f, 7}, Scale{0.4f, 8}}) {
    const float pixelScale = scale.pixelScale;
    SCOPED_TRACE(pixelScale);
    BuildWithPictures();
    AddProduct("VX1001");
    values("64")();
    ui::ScrollView& view = *Page(0).Find("pageScroll")->GetScrollView();
    ASSERT_GT(view.Range(), 400) << "the page scrolls";
    ScrollTo(1 - 300 / view.Range());
    Settle();
    partial = std::make_unique<render::OffscreenRenderer>(screenHeight, pixelScale);
    full = std::make_unique<render::OffscreenRenderer>(screenHeight, pixelScale);
    partial->Render(runtime->Root());
    float y = 1200;
    view.BeginDrag({540, y});
    int moved = 0;
    for (const Move& move : moves) {
      if (move.also) move.also();
      y += move.by;
      view.Drag({540, y});
      Frames(1);
      partial->Render(runtime->Root());
      full->RenderFull(runtime->Root());
      ASSERT_EQ(Difference(*partial->Surface(), *full->Surface()), "") << move.what;
      if (partial->LastMovedPixels() > 0) ++moved;
    }
    view.EndDrag({540, y});
    EXPECT_EQ(moved, scale.copies) << "frames moved by copy";
    partial.reset();
    full.reset();
  }
}

}  // namespace
}  // namespace vornik::screens::testing
