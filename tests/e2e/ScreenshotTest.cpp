// Runs the real app headless against the demo car, saves a screenshot of a new product's
// dashboard and checks the picture: the logical screen's size, and tiles drawn where the
// layout puts them (no pixel-exact golden image), written as RGB (the screen is opaque).
#include <SDL_image.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

struct Region {
  const char* name;
  int top;  // from the top of the screen
  int height;
};

// Distinct colours in a horizontal band of the picture, sampled every 4 pixels.
std::size_t DistinctColours(SDL_Surface* s, int top, int height) {
  std::set<Uint32> colours;
  SDL_LockSurface(s);
  for (int y = top; y < top + height && y < s->h; y += 4) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; x += 4) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
      colours.insert(pixel);
    }
  }
  SDL_UnlockSurface(s);
  return colours.size();
}

TEST(Screenshot, TheDashboardIsDrawnAtTheLogicalScreenSize) {
  auto shot = std::filesystem::temp_directory_path() / ("vornik-shot-" + std::to_string(::getpid()) + ".png");
  std::string command = std::string("bash ") + VORNIK_E2E_RUNNER + " " + VORNIK_APP + " " + VORNIK_SIM + " " +
                        VORNIK_E2E_DIR + "/fixtures/dashboard.vs --screenshot " + shot.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // The colour type, byte 25 of the file (in IHDR): 2 is RGB, 6 RGBA.
  std::ifstream file(shot, std::ios::binary);
  char header[26] = {};
  file.read(header, sizeof header);
  EXPECT_EQ(static_cast<int>(header[25]), 2) << "an opaque screen is written without alpha";

  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 1080);
  EXPECT_EQ(s->h, 2400);
  // The first three tiles of the standard layout: 680..1080, 1130..1330, 1380..1780.
  const Region tiles[] = {{"large fuel tile", 700, 360}, {"static tile", 1150, 160}, {"data tile", 1400, 360}};
  for (const auto& tile : tiles) {
    EXPECT_GT(DistinctColours(s, tile.top, tile.height), 8u) << tile.name << " looks empty";
  }
  SDL_FreeSurface(s);
  std::filesystem::remove(shot);
}

}  // namespace
