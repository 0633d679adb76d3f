// The real screens redrawn frame by frame as the window redraws them, only what changed,
// hold the same pixels as a full redraw of each frame: the tile creator sheet, whose
// ready-made tiles are the real tile template at 0.3, as it slides open, while a panel
// opens and closes over it and after it closes.

#include <cstring>
#include <string>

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

}  // namespace
}  // namespace vornik::screens::testing
